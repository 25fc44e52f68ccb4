#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/gui/GuiStyle.h"
#include "engine/math/Math.h"
#include "engine/render/Screen.h"
#include "foundation/jobs/SimpleIntegerIdGenerator.h"
#include "shell/dpad/DpadUI.h"

class VeltoDebugMenuButton;

// One page of the debug menu: a title, a scrollable grid of buttons whose
// first always leads back, and an information area that shows the text of a
// text function (or a fixed text handed to it), or that a caller draws
// through a delegate. Pages are plain shared objects, not components; the
// debug menu manager keeps the stack of open pages and supplies the layout
// every page reads, so drawing and refreshing do nothing while no manager
// exists. The page takes part in directional-pad navigation with fixed
// answers only: the menu is not navigated by focus.
class VeltoDebugMenu : public VeltoEngine::DpadUI::IScreen {
 public:
  static constexpr const char* NEW_LINE = "\n\r";  // a line feed, then a carriage return
  static constexpr const char* TAB = "\t";
  static constexpr const char* DOUBLE_TAB = "\t\t";
  static constexpr const char* BACK_BUTTON_TEXT = "...";
  static constexpr const char* REFRESH_BUTTON_TEXT = "Refresh Info";

  // A text source; nothing (nullopt) shows no text.
  using DTextFunction = std::function<std::optional<std::string>()>;
  using DDrawInfoAreaGUI = std::function<void(const engine::Rect& infoAreaRect, const engine::gui::GuiStyle& guiStyle)>;

  // Anything drawn as a button of a page.
  class IDpadUIButton {
   public:
    virtual ~IDpadUIButton() = default;
    virtual VeltoDebugMenu* _pMenu() const = 0;
    virtual std::string _pButtonId() const = 0;
    virtual void SetRect(const engine::Rect& rect) = 0;
  };

  explicit VeltoDebugMenu(std::string menuName, bool continuouslyRefreshInfoText = false);
  ~VeltoDebugMenu() override;
  VeltoDebugMenu(const VeltoDebugMenu&) = delete;
  VeltoDebugMenu& operator=(const VeltoDebugMenu&) = delete;

  // Appends a button unless the page holds it already; an open page reads
  // its computed text at once.
  void AddButton(const std::shared_ptr<VeltoDebugMenuButton>& newButton);
  void RemoveButton(const VeltoDebugMenuButton* button);
  // Leaves only a fresh back button, which takes the next id number.
  void RemoveAllButtons();
  std::shared_ptr<VeltoDebugMenuButton> FindButtonByNavigateTo(const VeltoDebugMenu* navigateToMenu) const;
  const std::vector<std::shared_ptr<VeltoDebugMenuButton>>& _pButtons() const { return _debugMenuButtons; }

  // The information text's source; with addTextRefreshButton also a button
  // "Refresh Info" that runs this page's RefreshText.
  void AddInfoTextFunction(DTextFunction textAreaFunction, bool addTextRefreshButton);
  void AddInfoAreaFunction(DDrawInfoAreaGUI drawInfoAreaGUI);

  // Reading runs the text function (nothing without one); writing shows the
  // value until the page's own function is next refreshed.
  std::optional<std::string> _pInfoText() const;
  void _pInfoText(std::optional<std::string> value);
  // The information text last taken, and whether any text was ever defined.
  const std::string& _pDebugText() const { return _debugText; }
  bool _pHasTextDefined() const { return _hasTextDefined; }

  void Show(int menuDepth);
  void Hide();
  bool _pIsShowing() const { return _isShowing; }

  virtual void OnGUI();
  virtual void RecalculateSizes();
  virtual void RefreshText();

  std::string GenerateButtonId();
  const std::string& _pDebugMenuName() const { return _debugMenuName; }
  int _pColumnCount() const;
  int _pRowCount() const;
  bool _pIsSingleColumn() const { return _isSingleColumn; }
  void _pIsSingleColumn(bool value) { _isSingleColumn = value; }
  bool _pContinuouslyRefreshInfoText() const { return _continuouslyRefreshInfoText; }
  void _pContinuouslyRefreshInfoText(bool value) { _continuouslyRefreshInfoText = value; }
  const std::string& _pOverrideBackButtonText() const { return _overrideBackButtonText; }
  void _pOverrideBackButtonText(std::string value) { _overrideBackButtonText = std::move(value); }
  engine::Event<VeltoDebugMenu*>& _onShown() { return _shown; }
  engine::Event<VeltoDebugMenu*>& _onHidden() { return _hidden; }

  const engine::Rect& _pTextContentRect() const { return _textContentRect; }
  const engine::Rect& _pButtonRect() const { return _buttonRect; }
  engine::Vector2 _pInfoScrollPosition() const { return _infoScrollPosition; }
  engine::Vector2 _pButtonScrollPosition() const { return _buttonScrollPosition; }

  void OnRenderDpadUIButton(IDpadUIButton* /*button*/, const engine::Rect& /*buttonRect*/) {}
  void OnRemoveDpadUIButton(IDpadUIButton* /*button*/) {}

  // Directional-pad screen: fixed answers.
  int _pElementCount() const override { return 0; }
  VeltoEngine::DpadUI::IElement* GetElement(int /*i*/) const override { return nullptr; }
  VeltoEngine::DpadUI::IElement* _pInitialFocusElement() const override { return nullptr; }
  int _pDepth() const override { return _menuDepth; }
  bool _pIsBlocking() const override { return true; }
  bool _pIsScrollingHorizontal() const override { return false; }
  bool _pIsScrollingVertical() const override { return true; }
  bool GetBlockingElementDepth(int& depth) const override {
    depth = -1;
    return false;
  }
  void OnElementGainedFocus(VeltoEngine::DpadUI::IElement* /*element*/) override {}
  void OnElementLostFocus(VeltoEngine::DpadUI::IElement* /*element*/) override {}

 protected:
  virtual void OnPreShow() {}
  virtual void OnShown() {}
  virtual void OnHidden() {}
  virtual void DrawButtons();
  virtual void DrawInfoText();

  // The scroll-bar width in pixels plus the text padding, which text and
  // button rectangles leave free; 0 without a manager.
  static float ScrollBarAllowance();

  std::string _debugMenuName;
  std::vector<std::shared_ptr<VeltoDebugMenuButton>> _debugMenuButtons;
  VeltoEngine::SimpleIntegerIdGenerator _buttonIdGenerator;
  DTextFunction _refreshTextAreaFunction;
  DDrawInfoAreaGUI _drawInfoAreaGUI;
  std::string _debugText;
  bool _hasTextDefined = false;
  engine::Vector2 _infoScrollPosition{0, 0};
  engine::Vector2 _buttonScrollPosition{0, 0};
  engine::Rect _textContentRect{};
  engine::Rect _buttonRect{};
  bool _isShowing = false;
  int _menuDepth = -1;

 private:
  void AddBackButton();
  void RefreshButtonRect();

  engine::Event<VeltoDebugMenu*> _shown;
  engine::Event<VeltoDebugMenu*> _hidden;
  bool _isSingleColumn = false;
  bool _continuouslyRefreshInfoText = false;
  std::string _overrideBackButtonText;
  // Counts changes of the button list, so a draw that a press changed stops
  // walking the list it started with.
  uint64_t _buttonListVersion = 0;
};
