/*
 * Splits a page's information text into two halves that scroll separately. OnPreShow takes the
 * halves from the manager's pixel layout, RefreshText gets the texts and measures them against
 * those halves, and DrawInfoText draws from the stored results. OnPreShow therefore has to come
 * before RefreshText, and all three do nothing without a live manager.
 */
#include "debug/menu/VeltoDebugMenu_TwoInfoColumns.h"

#include "debug/menu/VeltoDebugMenuManager.h"
#include "engine/gui/Gui.h"

using engine::gui::GUI;

VeltoDebugMenu_TwoInfoColumns::VeltoDebugMenu_TwoInfoColumns(std::string menuName)
    : VeltoDebugMenu(std::move(menuName), false) {}

void VeltoDebugMenu_TwoInfoColumns::AddInfoTextFunction(DTextFunction textAreaFunction,
                                                        DTextFunction secondTextAreaFunction,
                                                        bool addTextRefreshButton) {
  _secondColoumTextFunction = std::move(secondTextAreaFunction);
  VeltoDebugMenu::AddInfoTextFunction(std::move(textAreaFunction), addTextRefreshButton);
}

void VeltoDebugMenu_TwoInfoColumns::OnPreShow() {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager) return;
  const engine::Rect area = manager->_infoTextDisplayArea;
  _leftSide = engine::Rect{area.x, area.y, area.width / 2, area.height};
  _rightSide = engine::Rect{area.x + area.width / 2, area.y, area.width / 2, area.height};
}

void VeltoDebugMenu_TwoInfoColumns::RefreshText() {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager) return;
  if (_secondColoumTextFunction) {
    _secondColumnDebugInfo = _secondColoumTextFunction();
    // Set once the right function has run and not cleared here; until then DrawInfoText stops
    // after the left column.
    _hasDefinedSecondColoumn = true;
  }
  // Has to precede the measuring below, which reads _debugText.
  VeltoDebugMenu::RefreshText();
  const float allowance = ScrollBarAllowance();
  const auto column = [&](const engine::Rect& side, const std::string& text) {
    engine::Rect r = side;
    // Narrowed before the height is computed, as the height depends on the width. An area 1000
    // wide gives halves of 500, and an allowance of 20 leaves 480 for the text.
    r.width -= allowance;
    r.height = manager->_infoTextStyle.CalcHeight(text, r.width);
    return r;
  };
  _leftTextContentRect = column(_leftSide, _debugText);
  _rightTextContentRect = column(_rightSide, _secondColumnDebugInfo.value_or(std::string()));
}

void VeltoDebugMenu_TwoInfoColumns::DrawInfoText() {
  const VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager || !_hasTextDefined) return;
  _leftScrollPosition = GUI::BeginScrollView(_leftSide, _leftScrollPosition, _leftTextContentRect);
  GUI::Label(_leftTextContentRect, _debugText, &manager->_infoTextStyle);
  GUI::EndScrollView();
  if (!_hasDefinedSecondColoumn) return;
  _rightScrollPosition = GUI::BeginScrollView(_rightSide, _rightScrollPosition, _rightTextContentRect);
  GUI::Label(_rightTextContentRect, _secondColumnDebugInfo.value_or(std::string()), &manager->_infoTextStyle);
  GUI::EndScrollView();
}

VeltoDebugMenu_MainMenu::VeltoDebugMenu_MainMenu(std::string menuName) : VeltoDebugMenu_TwoInfoColumns(std::move(menuName)) {
  // The right function returns empty text but does exist, so RefreshText still marks that column
  // as defined.
  AddInfoTextFunction([] { return std::string(); }, [] { return std::string(); }, false);
}
