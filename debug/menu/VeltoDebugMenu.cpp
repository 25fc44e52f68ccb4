/*
 * Keeps one debug page's buttons, information text and rectangles, and draws them through the
 * immediate-mode GUI. Show recalculates the sizes, lets the buttons refresh their texts and then
 * announces the page; OnGUI draws from the cached _debugText, _textContentRect and _buttonRect.
 * Styles and cell positions come from the live manager, looked up anew by the methods that need
 * it, so a page can be filled before there is one and gets its rectangles at the next Show.
 * Changes to the button list raise _buttonListVersion, by which DrawButtons notices that a press
 * altered the list.
 */
#include "debug/menu/VeltoDebugMenu.h"

#include <algorithm>
#include <utility>

#include "debug/menu/VeltoDebugMenuButton.h"
#include "debug/menu/VeltoDebugMenuManager.h"
#include "engine/gui/Gui.h"
#include "foundation/extensions/GeometryExtensions.h"

using engine::Rect;
using engine::gui::GUI;
using engine::gui::GUILayout;

VeltoDebugMenu::VeltoDebugMenu(std::string menuName, bool continuouslyRefreshInfoText)
    : _debugMenuName(std::move(menuName)), _continuouslyRefreshInfoText(continuouslyRefreshInfoText) {
  AddBackButton();
}

VeltoDebugMenu::~VeltoDebugMenu() = default;

void VeltoDebugMenu::AddBackButton() {
  // The text is computed, so a new override shows from the next Show.
  AddButton(std::make_shared<VeltoDebugMenuButton>(
      this,
      VeltoDebugMenuButton::DGetText(
          [this] { return _overrideBackButtonText.empty() ? std::string(BACK_BUTTON_TEXT) : _overrideBackButtonText; }),
      VeltoDebugMenuButton::DOnPress([] { VeltoDebugMenuManager::NavigateBack(); })));
}

void VeltoDebugMenu::AddButton(const std::shared_ptr<VeltoDebugMenuButton>& newButton) {
  if (!newButton) return;
  if (std::find(_debugMenuButtons.begin(), _debugMenuButtons.end(), newButton) != _debugMenuButtons.end()) return;
  _debugMenuButtons.push_back(newButton);
  ++_buttonListVersion;
  RefreshButtonRect();
  // Show refreshes only the buttons present when it runs, so a button added to an open page has to
  // be refreshed here.
  if (_isShowing) newButton->OnShow();
}

void VeltoDebugMenu::RemoveButton(const VeltoDebugMenuButton* button) {
  auto it = std::find_if(_debugMenuButtons.begin(), _debugMenuButtons.end(),
                         [button](const std::shared_ptr<VeltoDebugMenuButton>& b) { return b.get() == button; });
  if (it == _debugMenuButtons.end()) return;
  _debugMenuButtons.erase(it);
  ++_buttonListVersion;
  RefreshButtonRect();
}

// AddBackButton goes through AddButton, which puts the back button first again and recomputes
// _buttonRect. A press may call this in the middle of DrawButtons, whose loop walks a copy and
// ends when it sees the new version.
void VeltoDebugMenu::RemoveAllButtons() {
  while (!_debugMenuButtons.empty()) _debugMenuButtons.pop_back();
  ++_buttonListVersion;
  AddBackButton();
}

// Compares addresses, not names. Buttons that run an action hold no target page, so a null
// argument finds the first of those, normally the back button.
std::shared_ptr<VeltoDebugMenuButton> VeltoDebugMenu::FindButtonByNavigateTo(const VeltoDebugMenu* navigateToMenu) const {
  for (const auto& b : _debugMenuButtons)
    if (b && b->_pNavigateToOnPress().get() == navigateToMenu) return b;
  return nullptr;
}

void VeltoDebugMenu::AddInfoTextFunction(DTextFunction textAreaFunction, bool addTextRefreshButton) {
  _refreshTextAreaFunction = std::move(textAreaFunction);
  if (addTextRefreshButton)
    AddButton(std::make_shared<VeltoDebugMenuButton>(this, std::string(REFRESH_BUTTON_TEXT),
                                                     VeltoDebugMenuButton::DOnPress([this] { RefreshText(); })));
}

void VeltoDebugMenu::AddInfoAreaFunction(DDrawInfoAreaGUI drawInfoAreaGUI) { _drawInfoAreaGUI = std::move(drawInfoAreaGUI); }

std::optional<std::string> VeltoDebugMenu::_pInfoText() const {
  if (!_refreshTextAreaFunction) return std::nullopt;
  return _refreshTextAreaFunction();
}

// Puts a lambda returning the value in place of the page's function, so that RefreshText stores
// and measures the fixed text in its usual way. Nullopt becomes an empty text. Without a manager
// RefreshText returns early and the value is not kept.
void VeltoDebugMenu::_pInfoText(std::optional<std::string> value) {
  // The page's own function is set aside for one refresh and put back even
  // when the refresh throws.
  struct Restore {
    DTextFunction& slot;
    DTextFunction saved;
    ~Restore() { slot = std::move(saved); }
  } restore{_refreshTextAreaFunction, std::move(_refreshTextAreaFunction)};
  _refreshTextAreaFunction = [value = std::move(value)] { return value; };
  RefreshText();
}

void VeltoDebugMenu::Show(int menuDepth) {
  OnPreShow();
  // Set before the buttons are refreshed: a button that a computed text adds meanwhile is missing
  // from the copy below, and AddButton refreshes it only on a showing page.
  _isShowing = true;
  RecalculateSizes();
  const auto buttons = _debugMenuButtons;  // a computed text may change the list
  for (const auto& b : buttons)
    if (b) b->OnShow();
  _menuDepth = menuDepth;
  OnShown();
  _shown.Raise(this);
}

void VeltoDebugMenu::Hide() {
  _isShowing = false;
  _menuDepth = -1;
  OnHidden();
  _hidden.Raise(this);
}

void VeltoDebugMenu::RecalculateSizes() {
  // Reopening a page, or returning to it, starts at the top again.
  _infoScrollPosition = engine::Vector2(0, 0);
  _buttonScrollPosition = engine::Vector2(0, 0);
  RefreshText();
  RefreshButtonRect();
}

float VeltoDebugMenu::ScrollBarAllowance() {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  return manager ? manager->_pScrollBarWidth() + VeltoDebugMenuManager::TEXT_AREA_PADDING : 0.0f;
}

void VeltoDebugMenu::RefreshText() {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager) return;
  if (_refreshTextAreaFunction) {
    _debugText = _refreshTextAreaFunction().value_or(std::string());
    _hasTextDefined = true;
  }
  // The text area less the scroll bar is what an info-area delegate gets. Once a text is defined,
  // its measured size replaces width and height: a text of 300 by 80 gives 301 by 80.
  _textContentRect = manager->_infoTextDisplayArea;
  _textContentRect.width -= ScrollBarAllowance();
  if (_hasTextDefined) {
    const engine::Vector2 size = manager->_infoTextStyle.CalcSize(_debugText);
    _textContentRect.width = size.x + 1;
    _textContentRect.height = size.y;
  }
}

void VeltoDebugMenu::RefreshButtonRect() {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager) return;
  // Cell 0 counts even when the list is empty, so the scroll view has a content rectangle in that
  // case too.
  _buttonRect = manager->GetButtonPosition(0, this);
  for (size_t i = 1; i < _debugMenuButtons.size(); ++i)
    _buttonRect = Extensions::Combine(_buttonRect, manager->GetButtonPosition(static_cast<int>(i), this));
  _buttonRect.width -= ScrollBarAllowance();
}

std::string VeltoDebugMenu::GenerateButtonId() { return _debugMenuName + "_Button_" + std::to_string(_buttonIdGenerator._pNew()); }

int VeltoDebugMenu::_pColumnCount() const {
  if (_isSingleColumn) return 1;
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  return manager ? manager->_pButtonColumnCountDefault() : 1;
}

int VeltoDebugMenu::_pRowCount() const {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  return manager ? manager->_pButtonRowCountDefault() : 1;
}

void VeltoDebugMenu::OnGUI() {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager) return;
  GUI::Label(manager->_menuTitleArea, _debugMenuName, &manager->_titleTextStyle);
  DrawButtons();
  DrawInfoText();
  // Comes after the drawing, so the new text shows from the next pass on.
  if (_continuouslyRefreshInfoText) RefreshText();
}

void VeltoDebugMenu::DrawButtons() {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager) return;
  _buttonScrollPosition = GUI::BeginScrollView(manager->_menuButtonArea, _buttonScrollPosition, _buttonRect);
  GUI::SetEnabled(true);
  // Only the cells the scroll view shows are drawn (rows run downwards), so
  // a page of thousands of buttons costs what its visible rows cost.
  const float top = _buttonScrollPosition.y;
  const float bottom = top + manager->_menuButtonArea.height;
  // Finds the range [first, last) of visible buttons. With one column, cells 50 high and a spacing
  // of 10, the cells start at 10, 70, 130 and 190. Scrolled to 65 in a view 100 high, cell 0 ends
  // at 60 and is skipped, and cell 3 starts below 165, so cells 1 and 2 are drawn.
  size_t first = 0;
  size_t last = _debugMenuButtons.size();
  while (first < last) {
    const Rect cell = manager->GetButtonPosition(static_cast<int>(first), this);
    if (cell.y + cell.height >= top) break;
    ++first;
  }
  for (size_t i = first; i < last; ++i) {
    if (manager->GetButtonPosition(static_cast<int>(i), this).y > bottom) {
      last = i;
      break;
    }
  }
  // A press may rebuild this page's list (or drop the page): walk a copy,
  // and stop once the list changed; the next pass draws the new one.
  const std::vector<std::shared_ptr<VeltoDebugMenuButton>> buttons(
      _debugMenuButtons.begin() + static_cast<std::ptrdiff_t>(first),
      _debugMenuButtons.begin() + static_cast<std::ptrdiff_t>(last));
  const uint64_t version = _buttonListVersion;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i]) buttons[i]->OnGUI(static_cast<int>(first + i));
    // This reads a member after a press that may have popped the page; the manager's OnGUI holds
    // the page until its draw is over.
    if (_buttonListVersion != version) break;
  }
  GUI::SetEnabled(false);
  const engine::Color saved = GUI::color();
  GUI::SetColor(engine::Color(saved.r, saved.g, saved.b, 0.5f));
  // A press above may have destroyed the manager, so it is fetched again. Cells of the default
  // grid without a button are drawn disabled and at half opacity: 5 buttons in a grid of 3 by 4
  // leave cells 5 to 11.
  if (VeltoDebugMenuManager* live = VeltoDebugMenuManager::_pInstance()) {
    const int cells = _pColumnCount() * _pRowCount();
    for (int i = static_cast<int>(_debugMenuButtons.size()); i < cells; ++i)
      GUI::Button(live->GetButtonPosition(i, this), "", &live->_buttonTextStyle);
  }
  GUI::SetColor(saved);
  GUI::SetEnabled(true);
  GUI::EndScrollView();
}

void VeltoDebugMenu::DrawInfoText() {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager) return;
  GUILayout::BeginArea(manager->_infoTextDisplayArea);
  _infoScrollPosition = GUILayout::BeginScrollView(_infoScrollPosition);
  // A defined text, even an empty one, takes precedence over the delegate.
  if (_hasTextDefined)
    GUILayout::Label(_debugText, &manager->_infoTextStyle, _textContentRect.width, _textContentRect.height);
  else if (_drawInfoAreaGUI)
    _drawInfoAreaGUI(_textContentRect, manager->_infoTextStyle);
  GUILayout::EndScrollView();
  GUILayout::EndArea();
}
