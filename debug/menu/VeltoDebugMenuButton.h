#pragma once

#include <functional>
#include <memory>
#include <string>

#include "debug/menu/VeltoDebugMenu.h"

// One button of a debug page: a fixed or computed text, and a press that
// runs an action or else opens another page. A constructor does not add the
// button to its page; the builder calls AddButton. The page owns its
// buttons, so the button's reference to its page is a plain pointer; the
// page it opens is shared.
class VeltoDebugMenuButton : public VeltoDebugMenu::IDpadUIButton, public VeltoEngine::DpadUI::IElement {
 public:
  using DGetText = std::function<std::string()>;
  using DOnPress = std::function<void()>;

  VeltoDebugMenuButton(VeltoDebugMenu* parentMenu, std::string buttonText, DOnPress onPress);
  VeltoDebugMenuButton(VeltoDebugMenu* parentMenu, DGetText getButtonText, DOnPress onPress);
  // Opens the page; the text is the page's name as it is now.
  VeltoDebugMenuButton(VeltoDebugMenu* parentMenu, std::shared_ptr<VeltoDebugMenu> navigateToOnPress);
  ~VeltoDebugMenuButton() override = default;

  // "<id> [VeltoDebugMenuButton]".
  virtual std::string ToString() const;

  VeltoDebugMenu* _pMenu() const override { return _parentMenu; }
  std::string _pButtonId() const override { return _buttonId; }
  void SetRect(const engine::Rect& rect) override { _buttonRect = rect; }

  VeltoEngine::DpadUI::IScreen* _pScreen() const override { return _parentMenu; }
  engine::Rect _pRect() const override { return _buttonRect; }
  int _pDepth() const override { return 0; }
  bool _pIsVisible() const override { return true; }
  void RefreshRect() override {}
  void OnGainedFocus() override {}
  void OnLostFocus() override {}

  virtual void OnShow();
  // Draws the button in its grid cell and handles a press.
  virtual void OnGUI(int buttonIndex);
  void RefreshButtonText();

  const std::string& _pButtonText() const { return _buttonText; }
  const std::shared_ptr<VeltoDebugMenu>& _pNavigateToOnPress() const { return _navigateToOnPress; }

  // A sub-part of a button that takes part in directional-pad navigation.
  class DpadUINestedButton : public VeltoDebugMenu::IDpadUIButton, public VeltoEngine::DpadUI::IElement {
   public:
    DpadUINestedButton(VeltoDebugMenuButton* parentButton, const std::string& nestedButtonId);
    VeltoDebugMenu* _pMenu() const override { return _parentButton->_parentMenu; }
    std::string _pButtonId() const override { return _buttonId; }
    void SetRect(const engine::Rect& rect) override { _rect = rect; }
    VeltoEngine::DpadUI::IScreen* _pScreen() const override { return _parentButton->_parentMenu; }
    engine::Rect _pRect() const override { return _rect; }
    int _pDepth() const override { return 0; }
    bool _pIsVisible() const override { return true; }
    void RefreshRect() override {}
    void OnGainedFocus() override {}
    void OnLostFocus() override {}

   private:
    VeltoDebugMenuButton* _parentButton;
    std::string _buttonId;
    engine::Rect _rect{};
  };

 protected:
  explicit VeltoDebugMenuButton(VeltoDebugMenu* parentMenu);

  VeltoDebugMenu* _parentMenu;
  std::string _buttonId;
  std::string _buttonText;
  DGetText _getButtonText;
  DOnPress _onPress;
  std::shared_ptr<VeltoDebugMenu> _navigateToOnPress;
  engine::Rect _buttonRect{};
};
