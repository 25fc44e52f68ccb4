#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debug/menu/VeltoDebugMenu.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/gui/GuiStyle.h"
#include "engine/gui/GuiSystem.h"
#include "engine/reflect/TypeInfo.h"

// How one of the menu's texts is drawn, as set on the component.
struct VeltoDebugMenuTextStyle {
  ENGINE_STRUCT(VeltoDebugMenuTextStyle)
 public:
  std::string font = "DejaVuSans";
  float fontSize = 20;
  engine::Color textColor = engine::Color::White();
  engine::ui::ETextAnchor alignment = engine::ui::ETextAnchor::UPPER_LEFT;
  bool wordWrap = false;
  bool hasBackground = false;
  engine::Color background = engine::Color(0, 0, 0, 0.6f);

  engine::gui::GuiStyle ToGuiStyle() const;
};

// The scene component behind the debug menu: the static list of root pages
// that any code may register, the stack of open pages, the layout every page
// reads (areas in screen fractions turned into pixels, the button grid, font
// sizes and the scroll-bar width scaled from a 768-pixel-high screen), the
// built-in pages, and opening and closing the menu with the block of the
// game's UI input that goes with it. One manager lives at a time and it
// survives scene loads.
//
// While the menu is open the manager draws the top page in each GUI pass;
// F12 held or exactly three touches open it (when _launchInputsEnabled).
class VeltoDebugMenuManager : public engine::Behaviour, public engine::gui::IGuiHandler {
  ENGINE_TYPE(VeltoDebugMenuManager, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[VeltoDebugMenuManager] ";
  static constexpr float TEXT_AREA_PADDING = 5;
  // The monospace face shipped with the build (operating-system fonts are
  // not opened by name).
  static constexpr const char* MONOSPACE_FONT_NAME = "DejaVuSansMono";
  static constexpr const char* MAIN_MENU_NAME = "MAIN DEBUG MENU";
  static constexpr const char* PROFILER_ON_TEXT = "PROFILER [X]";
  static constexpr const char* PROFILER_OFF_TEXT = "PROFILER [ ]";
  static constexpr float GRAVITY_LAUNCH_Z = 0.866f;

  // The live manager, or none.
  static VeltoDebugMenuManager* _pInstance();

  static void RegisterRootDebugMenu(const std::shared_ptr<VeltoDebugMenu>& newRootMenu);
  static void UnregisterRootDebugMenu(const std::string& menuName);
  static void UnregisterRootDebugMenu(const VeltoDebugMenu* rootMenu);
  static bool HasRootDebugMenu(const std::string& menuName);
  static const std::vector<std::shared_ptr<VeltoDebugMenu>>& _pRootMenus();
  // The back buttons' action: the live manager's NavigateToPrevious.
  static void NavigateBack();

  // Opens the menu on a freshly built main page.
  void OnShow();
  void NavigateTo(const std::shared_ptr<VeltoDebugMenu>& newDebugMenu);
  // Closes the top page and shows the one below, or ends the menu; nothing
  // when no page is open.
  void NavigateToPrevious();
  void ExitAllMenus();

  // A grid cell of the page, relative to the button scroll view's content.
  engine::Rect GetButtonPosition(int position, const VeltoDebugMenu* menu) const;
  float GetButtonWidth(const VeltoDebugMenu* menu) const;
  float GetButtonHeight(const VeltoDebugMenu* menu) const;

  bool _pIsShowing() const { return !_navigationStack.empty(); }
  int _pButtonColumnCountDefault() const;
  int _pButtonRowCountDefault() const;
  float _pVirtualSizeScale() const;
  // floor(screen height / virtual height x scroll-bar width), in pixels.
  float _pScrollBarWidth() const;
  const std::vector<std::shared_ptr<VeltoDebugMenu>>& _pNavigationStack() const { return _navigationStack; }
  const std::shared_ptr<VeltoDebugMenu>& _pMainMenu() const { return _mainMenu; }
  bool _pIsInitialised() const { return _initialised; }

  bool IsMenuLaunchInputHeld_Keyboard() const;
  bool IsMenuLaunchInputHeld_TouchScreen() const;
  bool IsMenuLaunchInputHeld_Gyroscope() const;
  bool IsDpadUIButtonPressed(VeltoDebugMenu::IDpadUIButton* /*button*/) const { return false; }
  void OnRenderDpadUIButton(VeltoDebugMenu::IDpadUIButton* /*button*/, const engine::Rect& /*buttonRect*/) {}
  void OnDpadUIButtonsChanged(VeltoDebugMenu* /*menu*/) {}

  // Builds the pages and computes the sizes now (the first frame does it otherwise).
  void Initialise();

  // Who builds a built-in root page ("SCENE HIERARCHY", "ASSET REPORT" and
  // the others); a name without a builder gets a plain page of that name.
  using DBuildPage = std::function<std::shared_ptr<VeltoDebugMenu>()>;
  static void SetBuiltInPageBuilder(const std::string& menuName, DBuildPage build);
  static constexpr const char* SYSTEM_INFO_MENU_NAME = "SYSTEM INFO";
  static constexpr const char* BUILD_INFO_MENU_NAME = "BUILD INFO";
  static constexpr const char* SCENE_HIERARCHY_MENU_NAME = "SCENE HIERARCHY";
  static constexpr const char* SCENE_LOADER_MENU_NAME = "SCENE LOADER";
  static constexpr const char* ASSET_REPORT_MENU_NAME = "ASSET REPORT";

  // Scene data.
  float _virtualScreenHeight = 768;
  // (x, y, width, height) in screen fractions, y from the top.
  engine::Vector4 _titleArea{0, 0, 0, 0};
  engine::Vector4 _infoDisplayArea{0, 0, 0, 0};
  engine::Vector4 _buttonArea{0, 0, 0, 0};
  int32_t _buttonColoumns = 6;
  int32_t _buttonRows = 4;
  float _buttonSpacing = 5;
  float _scrollBarWidth = 20;
  VeltoDebugMenuTextStyle _titleTextStyleSettings;
  VeltoDebugMenuTextStyle _infoTextStyleSettings;
  VeltoDebugMenuTextStyle _buttonTextStyleSettings;
  bool _launchInputsEnabled = true;
  bool _openOnStart = false;

  // Layout the pages read, in pixels; set at initialisation.
  engine::Rect _menuTitleArea{};
  engine::Rect _menuInfoDisplayArea{};
  engine::Rect _menuButtonArea{};
  engine::Rect _infoTextDisplayArea{};
  engine::gui::GuiStyle _titleTextStyle;
  engine::gui::GuiStyle _infoTextStyle;
  engine::gui::GuiStyle _buttonTextStyle;
  // The button style without its fill, for the label drawn over a button.
  engine::gui::GuiStyle _buttonLabelStyle;
  engine::gui::GuiSkin _debugMenuSkin = engine::gui::GuiSkin::Default();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnGUI() override;

 private:
  void RecalculateMenuSizes();
  engine::Rect DecimaltoScreenRect(const engine::Vector4& decimalRect) const;
  void ShowMenu(const std::shared_ptr<VeltoDebugMenu>& menu, bool isNavigateBack);
  void HideMenu(const std::shared_ptr<VeltoDebugMenu>& menu, bool isNavigateBack);
  void RegisterBuiltInRootMenus();
  void AddAssetLoggerMenu();
  static void RegisterIfNew(const std::shared_ptr<VeltoDebugMenu>& menu);

  std::shared_ptr<VeltoDebugMenu> _mainMenu;
  std::vector<std::shared_ptr<VeltoDebugMenu>> _navigationStack;
  float _titleTextFontHeight = -1;
  float _infoTextFontHeight = -1;
  float _buttonTextFont = -1;
  bool _initialised = false;
  bool _registered = false;
  bool _launchHeldLastFrame = false;
  // The profiler toggle's text and action, reused at every opening.
  std::function<std::string()> _profilerToggleText;
  std::function<void()> _profilerToggleAction;
};
