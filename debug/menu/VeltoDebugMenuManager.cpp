/*
 * Runs the debug menu as a stack of pages. A launch input or _openOnStart leads to OnShow, which
 * rebuilds the main page from the registered root pages, pushes it and blocks the game's UI input;
 * OnGUI draws the page on top, and going back from the last page lifts the block. Root pages and
 * page builders are static, so they can be registered before a manager exists and outlive it.
 * Initialise creates the main page and the styles and must come before the menu opens, which Start
 * and OnShow both see to.
 */
#include "debug/menu/VeltoDebugMenuManager.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "debug/menu/VeltoDebugMenuButton.h"
#include "debug/menu/VeltoDebugMenu_BuildInfo.h"
#include "debug/menu/VeltoDebugMenu_SystemInfo.h"
#include "debug/menu/VeltoDebugMenu_TwoInfoColumns.h"
#include "debug/profiler/DebugProfilerBase.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "foundation/debugpage/DebugPageFactory.h"
#include "shell/input/BGUIInputBlocker.h"

ENGINE_REGISTER_STRUCT(VeltoDebugMenuTextStyle) {
  t.Field("font", &VeltoDebugMenuTextStyle::font);
  t.Field("fontSize", &VeltoDebugMenuTextStyle::fontSize);
  t.Field("textColor", &VeltoDebugMenuTextStyle::textColor);
  t.Field("alignment", &VeltoDebugMenuTextStyle::alignment);
  t.Field("wordWrap", &VeltoDebugMenuTextStyle::wordWrap);
  t.Field("hasBackground", &VeltoDebugMenuTextStyle::hasBackground);
  t.Field("background", &VeltoDebugMenuTextStyle::background);
}

ENGINE_REGISTER_TYPE(VeltoDebugMenuManager) {
  t.Field("_virtualScreenHeight", &VeltoDebugMenuManager::_virtualScreenHeight);
  t.Field("_titleArea", &VeltoDebugMenuManager::_titleArea);
  t.Field("_infoDisplayArea", &VeltoDebugMenuManager::_infoDisplayArea);
  t.Field("_buttonArea", &VeltoDebugMenuManager::_buttonArea);
  t.Field("_buttonColoumns", &VeltoDebugMenuManager::_buttonColoumns);
  t.Field("_buttonRows", &VeltoDebugMenuManager::_buttonRows);
  t.Field("_buttonSpacing", &VeltoDebugMenuManager::_buttonSpacing);
  t.Field("_scrollBarWidth", &VeltoDebugMenuManager::_scrollBarWidth);
  // The three style keys name the settings members. The members _titleTextStyle, _infoTextStyle
  // and _buttonTextStyle are the styles made from them in Initialise and are not registered.
  t.Field("_titleTextStyle", &VeltoDebugMenuManager::_titleTextStyleSettings);
  t.Field("_infoTextStyle", &VeltoDebugMenuManager::_infoTextStyleSettings);
  t.Field("_buttonTextStyle", &VeltoDebugMenuManager::_buttonTextStyleSettings);
  t.Field("_launchInputsEnabled", &VeltoDebugMenuManager::_launchInputsEnabled);
  t.Field("_openOnStart", &VeltoDebugMenuManager::_openOnStart);
}

// The font size is copied unscaled; RecalculateMenuSizes fits it to the screen later.
engine::gui::GuiStyle VeltoDebugMenuTextStyle::ToGuiStyle() const {
  engine::gui::GuiStyle style;
  style.font = font;
  style.fontSize = fontSize;
  style.normal.textColor = textColor;
  style.alignment = alignment;
  style.wordWrap = wordWrap;
  style.normal.hasBackground = hasBackground;
  style.normal.background = background;
  return style;
}

namespace {

// State shared by the static methods. The root pages live here and not in the manager, so a
// manager created later finds the pages registered before it.
struct ManagerState {
  engine::Ref<VeltoDebugMenuManager> instance;
  std::vector<std::shared_ptr<VeltoDebugMenu>> rootMenus;
};

ManagerState& S() {
  // Built on first use, so a page may be registered while other static objects are still being
  // constructed.
  static ManagerState state;
  return state;
}

// Builders are part of the program, set once at start-up; tests keep them.
std::map<std::string, VeltoDebugMenuManager::DBuildPage>& Builders() {
  static std::map<std::string, VeltoDebugMenuManager::DBuildPage> builders;
  return builders;
}

}  // namespace

// Drops the instance and the root pages together. The builders are kept outside ManagerState and
// survive this.
ENGINE_STATIC_RESET("debug.VeltoDebugMenuManager", [] { S() = ManagerState{}; });

VeltoDebugMenuManager* VeltoDebugMenuManager::_pInstance() { return S().instance.Get(); }

void VeltoDebugMenuManager::RegisterRootDebugMenu(const std::shared_ptr<VeltoDebugMenu>& newRootMenu) {
  auto& roots = S().rootMenus;
  // Only the same object counts as a duplicate here; two pages of one name are both accepted. The
  // check by name is in RegisterIfNew.
  if (!newRootMenu || std::find(roots.begin(), roots.end(), newRootMenu) != roots.end()) return;
  roots.push_back(newRootMenu);
}

void VeltoDebugMenuManager::UnregisterRootDebugMenu(const std::string& menuName) {
  auto& roots = S().rootMenus;
  // Removes the first page of that name only. The pointers need no null check, as registration
  // refuses null.
  auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& m) { return m->_pDebugMenuName() == menuName; });
  if (it != roots.end()) roots.erase(it);
}

void VeltoDebugMenuManager::UnregisterRootDebugMenu(const VeltoDebugMenu* rootMenu) {
  auto& roots = S().rootMenus;
  auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& m) { return m.get() == rootMenu; });
  if (it != roots.end()) roots.erase(it);
}

bool VeltoDebugMenuManager::HasRootDebugMenu(const std::string& menuName) {
  const auto& roots = S().rootMenus;
  return std::any_of(roots.begin(), roots.end(), [&](const auto& m) { return m->_pDebugMenuName() == menuName; });
}

const std::vector<std::shared_ptr<VeltoDebugMenu>>& VeltoDebugMenuManager::_pRootMenus() { return S().rootMenus; }

void VeltoDebugMenuManager::NavigateBack() {
  if (VeltoDebugMenuManager* manager = _pInstance()) manager->NavigateToPrevious();
}

void VeltoDebugMenuManager::SetBuiltInPageBuilder(const std::string& menuName, DBuildPage build) {
  // A later builder for the same name replaces the earlier one, and an empty function brings back
  // the default page.
  Builders()[menuName] = std::move(build);
}

// ---- lifecycle ----

void VeltoDebugMenuManager::Awake() {
  VeltoDebugMenuManager* registered = _pInstance();
  if (registered && registered != this) {
    engine::Log::Error(std::string(LOG_TAG) + "Singleton instance already exists");
    engine::Destroy(this);  // the component only; its object stays
    return;
  }
  S().instance = this;
  // Set only for the manager that became the instance. A refused second one keeps false, so its
  // OnDestroy returns early and leaves the first one's pages and input block alone.
  _registered = true;
  engine::DontDestroyOnLoad(gameObject());
}

void VeltoDebugMenuManager::Start() {
  if (_pInstance() != this) return;
  // OnShow may have initialised the manager already, if the menu was opened before Start.
  if (!_initialised) Initialise();
  if (_openOnStart && !_pIsShowing()) OnShow();
}

void VeltoDebugMenuManager::OnDestroy() {
  if (!_registered || _pInstance() != this) return;
  // A manager destroyed while open would leave the game's UI blocked.
  ExitAllMenus();
  // Comes after ExitAllMenus, because closing a page shows the one beneath it again, and that page
  // looks up the instance for its layout.
  S().instance.Reset();
}

void VeltoDebugMenuManager::Update() {
  if (!_launchInputsEnabled) return;
  const bool held =
      IsMenuLaunchInputHeld_Keyboard() || IsMenuLaunchInputHeld_TouchScreen() || IsMenuLaunchInputHeld_Gyroscope();
  // Opens once per hold, not once per frame of it.
  if (held && !_launchHeldLastFrame && !_pIsShowing()) OnShow();
  // Recorded while the menu is open as well. If the key is held for three frames, only the first
  // opens the menu, and closing it with the key still down does not open it again until the key
  // has been released.
  _launchHeldLastFrame = held;
}

void VeltoDebugMenuManager::OnGUI() {
  if (_navigationStack.empty()) return;
  // The page stays alive through its own draw even if a press pops it.
  const std::shared_ptr<VeltoDebugMenu> top = _navigationStack.back();
  engine::gui::GUI::SetSkin(_debugMenuSkin);
  top->OnGUI();
}

// ---- initialisation and layout ----

void VeltoDebugMenuManager::RegisterIfNew(const std::shared_ptr<VeltoDebugMenu>& menu) {
  // A manager made again (a later scene) must not list its pages twice.
  if (menu && !HasRootDebugMenu(menu->_pDebugMenuName())) RegisterRootDebugMenu(menu);
}

void VeltoDebugMenuManager::Initialise() {
  // Set first, so a page builder that leads back into OnShow does not start a second
  // initialisation.
  _initialised = true;
  _titleTextStyle = _titleTextStyleSettings.ToGuiStyle();
  _infoTextStyle = _infoTextStyleSettings.ToGuiStyle();
  _buttonTextStyle = _buttonTextStyleSettings.ToGuiStyle();
  // Replaces the font from the settings, so the information text is monospaced whatever they say.
  _infoTextStyle.font = MONOSPACE_FONT_NAME;

  auto mainBuilder = Builders().find(MAIN_MENU_NAME);
  _mainMenu = mainBuilder != Builders().end() && mainBuilder->second ? mainBuilder->second()
                                                                      : std::make_shared<VeltoDebugMenu_MainMenu>(MAIN_MENU_NAME);
  RegisterBuiltInRootMenus();

  // The unscaled sizes are saved before RecalculateMenuSizes writes scaled ones into the styles.
  // Scaling the styles' own values would add up: at scale 2 a size of 20 would become 40, then 80
  // the next time.
  _titleTextFontHeight = _titleTextStyle.fontSize;
  _infoTextFontHeight = _infoTextStyle.fontSize;
  _buttonTextFont = _buttonTextStyle.fontSize;
  RecalculateMenuSizes();
}

namespace {

// The page of this name from its builder, else the built-in one.
std::shared_ptr<VeltoDebugMenu> BuildPage(const std::string& name) {
  // An installed builder wins over the built-in page. A name with neither, such as
  // SCENE_HIERARCHY_MENU_NAME without a builder, gets a plain page with just the back button.
  auto it = Builders().find(name);
  if (it != Builders().end() && it->second) return it->second();
  if (name == VeltoDebugMenuManager::SYSTEM_INFO_MENU_NAME) return std::make_shared<VeltoDebugMenu_SystemInfo>(name);
  if (name == VeltoDebugMenuManager::BUILD_INFO_MENU_NAME) return std::make_shared<VeltoDebugMenu_BuildInfo>(name);
  if (name == VeltoDebugMenuManager::SCENE_LOADER_MENU_NAME) return CreateSceneLoaderDebugMenu(name);
  return std::make_shared<VeltoDebugMenu>(name);
}

}  // namespace

// The name is checked before building, so no page is made in vain, and RegisterIfNew then checks
// the name the built page really has. The order of registration is the order of the buttons on the
// main page, after any roots registered earlier.
void VeltoDebugMenuManager::RegisterBuiltInRootMenus() {
  for (const char* name : {SYSTEM_INFO_MENU_NAME, BUILD_INFO_MENU_NAME, SCENE_HIERARCHY_MENU_NAME, SCENE_LOADER_MENU_NAME})
    if (!HasRootDebugMenu(name)) RegisterIfNew(BuildPage(name));
  AddAssetLoggerMenu();
  // Pages the layers beneath the debug tools offer (the save data's).
  for (const auto& offer : VeltoEngine::DebugPageFactory::_pRootPageOffers())
    if (offer.offer && !HasRootDebugMenu(offer.menuName)) RegisterIfNew(offer.offer());
}

void VeltoDebugMenuManager::AddAssetLoggerMenu() {
  if (!HasRootDebugMenu(ASSET_REPORT_MENU_NAME)) RegisterIfNew(BuildPage(ASSET_REPORT_MENU_NAME));
}

float VeltoDebugMenuManager::_pVirtualSizeScale() const {
  // A height of 0 (or worse) from content would divide by zero.
  const float virtualHeight = std::isfinite(_virtualScreenHeight) && _virtualScreenHeight > 0 ? _virtualScreenHeight : 768.0f;
  // A screen 1080 pixels high with a virtual height of 768 gives 1.40625; a scroll bar of 20 then
  // becomes 28 pixels, as 28.125 is rounded down.
  return static_cast<float>(engine::Screen::height()) / virtualHeight;
}

float VeltoDebugMenuManager::_pScrollBarWidth() const { return std::floor(_pVirtualSizeScale() * _scrollBarWidth); }

// Zero or negative counts from content become 1, which keeps the divisions in the cell layout
// valid.
int VeltoDebugMenuManager::_pButtonColumnCountDefault() const { return std::max(1, _buttonColoumns); }
int VeltoDebugMenuManager::_pButtonRowCountDefault() const { return std::max(1, _buttonRows); }

// The rectangle holds fractions of the screen, with z as the width and w as the height. On a 1920
// by 1080 screen (0.1, 0.2, 0.5, 0.25) gives x 192, y 216, width 960 and height 270.
engine::Rect VeltoDebugMenuManager::DecimaltoScreenRect(const engine::Vector4& decimalRect) const {
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  return engine::Rect{decimalRect.x * w, decimalRect.y * h, decimalRect.z * w, decimalRect.w * h};
}

// The areas and styles come first, because the pages refreshed at the end measure their text and
// place their buttons with them. Pages outside the stack are not touched; they recalculate when
// they are next shown.
void VeltoDebugMenuManager::RecalculateMenuSizes() {
  _menuTitleArea = DecimaltoScreenRect(_titleArea);
  _menuInfoDisplayArea = DecimaltoScreenRect(_infoDisplayArea);
  _menuButtonArea = DecimaltoScreenRect(_buttonArea);
  _infoTextDisplayArea = engine::Rect{_menuInfoDisplayArea.x + TEXT_AREA_PADDING, _menuInfoDisplayArea.y + TEXT_AREA_PADDING,
                                      _menuInfoDisplayArea.width - 2 * TEXT_AREA_PADDING,
                                      _menuInfoDisplayArea.height - 2 * TEXT_AREA_PADDING};
  const float scale = _pVirtualSizeScale();
  _titleTextStyle.fontSize = std::floor(scale * _titleTextFontHeight);
  _infoTextStyle.fontSize = std::floor(scale * _infoTextFontHeight);
  _buttonTextStyle.fontSize = std::floor(scale * _buttonTextFont);
  // Copied after the scaling, so the label has the same font size as the button. Its background is
  // off because the label is drawn over a button that is already there.
  _buttonLabelStyle = _buttonTextStyle;
  _buttonLabelStyle.normal.hasBackground = false;
  const float s = _pScrollBarWidth();
  _debugMenuSkin.verticalScrollbarWidth = s;
  _debugMenuSkin.horizontalScrollbarHeight = s;
  // Recalculating a page runs its text function, which may navigate and so change the stack; the
  // copy keeps the loop and its pages valid.
  const auto stack = _navigationStack;
  for (const auto& page : stack) page->RecalculateSizes();
}

float VeltoDebugMenuManager::GetButtonWidth(const VeltoDebugMenu* menu) const {
  const int c = std::max(1, menu ? menu->_pColumnCount() : _buttonColoumns);
  // Each column has a gap on its left and the last one also on its right, so c columns need c + 1
  // gaps. An area 430 wide with 3 columns and a spacing of 10 gives (430 - 40) / 3 = 130.
  return (_menuButtonArea.width - _buttonSpacing * static_cast<float>(c + 1)) / static_cast<float>(c);
}

float VeltoDebugMenuManager::GetButtonHeight(const VeltoDebugMenu* menu) const {
  // The row count sets only the cell height. Further rows keep that height and run on below the
  // area, where the scroll view reaches them.
  const int r = std::max(1, menu ? menu->_pRowCount() : _buttonRows);
  return (_menuButtonArea.height - _buttonSpacing * static_cast<float>(r + 1)) / static_cast<float>(r);
}

engine::Rect VeltoDebugMenuManager::GetButtonPosition(int position, const VeltoDebugMenu* menu) const {
  const int c = std::max(1, menu ? menu->_pColumnCount() : _buttonColoumns);
  const float w = GetButtonWidth(menu);
  const float h = GetButtonHeight(menu);
  const float g = _buttonSpacing;
  // Cells fill row by row, and the result is relative to the scroll view's content, not the
  // screen. With 3 columns, position 7 is column 1 of row 2; with cells 130 wide and a spacing of
  // 10 its x is 10 + 140 = 150.
  const int column = position % c;
  const int row = position / c;
  return engine::Rect{g + (w + g) * static_cast<float>(column), g + (h + g) * static_cast<float>(row), w, h};
}

// ---- navigation ----

void VeltoDebugMenuManager::OnShow() {
  if (!_initialised) Initialise();
  // The main page is rebuilt at each opening, so roots registered or removed since the last one
  // are taken into account. The buttons come out as back, profiler toggle, then the roots.
  _mainMenu->RemoveAllButtons();
  if (!_profilerToggleText) {
    // Both functions are made once and reused. They look the profiler up on each call, so without
    // one the text reads as off and a press does nothing.
    _profilerToggleText = [] {
      VeltoEngine::MainProfiler* profiler = VeltoEngine::MainProfiler::_pInstance();
      return profiler && profiler->_pIsEnabled() ? std::string(PROFILER_ON_TEXT) : std::string(PROFILER_OFF_TEXT);
    };
    _profilerToggleAction = [] {
      if (VeltoEngine::MainProfiler* profiler = VeltoEngine::MainProfiler::_pInstance())
        profiler->_pIsEnabled(!profiler->_pIsEnabled());
    };
  }
  _mainMenu->AddButton(std::make_shared<VeltoDebugMenuButton>(_mainMenu.get(), _profilerToggleText, _profilerToggleAction));
  const auto roots = S().rootMenus;  // the count as it is now
  for (const auto& root : roots) _mainMenu->AddButton(std::make_shared<VeltoDebugMenuButton>(_mainMenu.get(), root));
  NavigateTo(_mainMenu);
  // Its counterpart, with the same requester, is in NavigateToPrevious when the stack becomes
  // empty.
  VeltoEngine::BGUIInputBlocker::RequestInputBlocked(true, this, 0);
}

void VeltoDebugMenuManager::NavigateTo(const std::shared_ptr<VeltoDebugMenu>& newDebugMenu) {
  if (!newDebugMenu) return;
  // Pushed before it is shown, because ShowMenu finds the depth by searching the stack. The page
  // beneath is not hidden and still counts as showing.
  _navigationStack.push_back(newDebugMenu);
  ShowMenu(newDebugMenu, false);
}

void VeltoDebugMenuManager::ShowMenu(const std::shared_ptr<VeltoDebugMenu>& menu, bool /*isNavigateBack*/) {
  // The main page gets depth 0 and a page opened from it 1. A page that is on the stack twice gets
  // the lower of its two positions.
  const auto first = std::find(_navigationStack.begin(), _navigationStack.end(), menu);
  menu->Show(static_cast<int>(first - _navigationStack.begin()));
}

void VeltoDebugMenuManager::HideMenu(const std::shared_ptr<VeltoDebugMenu>& menu, bool isNavigateBack) {
  if (isNavigateBack) menu->Hide();
}

void VeltoDebugMenuManager::NavigateToPrevious() {
  // A stale back button (pressed after the menu closed) finds no page.
  if (_navigationStack.empty()) return;
  // This copy keeps the page alive past pop_back, even when the stack held the last reference.
  const std::shared_ptr<VeltoDebugMenu> top = _navigationStack.back();
  top->Hide();
  _navigationStack.pop_back();
  if (_navigationStack.empty()) {
    VeltoEngine::BGUIInputBlocker::RequestInputBlocked(false, this, 0);
  } else {
    // The uncovered page goes through a full Show, so its texts are computed afresh and its scroll
    // positions reset.
    ShowMenu(_navigationStack.back(), true);
  }
}

// Closes page by page, so each one on the stack is hidden properly and the last releases the input
// block. Pages in between are shown again for a moment, which raises their events.
void VeltoDebugMenuManager::ExitAllMenus() {
  while (!_navigationStack.empty()) NavigateToPrevious();
}

// ---- launch inputs ----

bool VeltoDebugMenuManager::IsMenuLaunchInputHeld_Keyboard() const { return engine::Input::GetKey(engine::EKeyCode::F12); }

// Exactly three touches count; a fourth finger ends the hold.
bool VeltoDebugMenuManager::IsMenuLaunchInputHeld_TouchScreen() const { return engine::Input::touchCount() == 3; }

bool VeltoDebugMenuManager::IsMenuLaunchInputHeld_Gyroscope() const {
  const engine::Gyroscope& gyro = engine::Input::gyro();
  // Gravity is read only when the gyroscope is enabled, and a value equal to the threshold does
  // not count.
  return gyro.enabled() && gyro.gravity().z > GRAVITY_LAUNCH_Z;
}
