/*
 * Holds a debug button's text and the effect of a press, and draws both. The public constructors
 * go through the protected one, which takes the id from the page, so ids follow the order of
 * construction, not of adding. A computed text is taken in OnShow and after a press, and OnGUI
 * draws the cached _buttonText.
 */
#include "debug/menu/VeltoDebugMenuButton.h"

#include <utility>

#include "debug/menu/VeltoDebugMenuManager.h"
#include "engine/gui/Gui.h"

using engine::gui::GUI;

VeltoDebugMenuButton::VeltoDebugMenuButton(VeltoDebugMenu* parentMenu)
    : _parentMenu(parentMenu), _buttonId(parentMenu ? parentMenu->GenerateButtonId() : std::string()) {}

VeltoDebugMenuButton::VeltoDebugMenuButton(VeltoDebugMenu* parentMenu, std::string buttonText, DOnPress onPress)
    : VeltoDebugMenuButton(parentMenu) {
  _buttonText = std::move(buttonText);
  _onPress = std::move(onPress);
}

VeltoDebugMenuButton::VeltoDebugMenuButton(VeltoDebugMenu* parentMenu, DGetText getButtonText, DOnPress onPress)
    : VeltoDebugMenuButton(parentMenu) {
  _getButtonText = std::move(getButtonText);
  _onPress = std::move(onPress);
}

VeltoDebugMenuButton::VeltoDebugMenuButton(VeltoDebugMenu* parentMenu, std::shared_ptr<VeltoDebugMenu> navigateToOnPress)
    : VeltoDebugMenuButton(parentMenu) {
  // The name has to be read before the next line moves the pointer away.
  if (navigateToOnPress) _buttonText = navigateToOnPress->_pDebugMenuName();
  _navigateToOnPress = std::move(navigateToOnPress);
}

std::string VeltoDebugMenuButton::ToString() const { return _buttonId + " [VeltoDebugMenuButton]"; }

void VeltoDebugMenuButton::OnShow() { RefreshButtonText(); }

void VeltoDebugMenuButton::RefreshButtonText() {
  if (_getButtonText) _buttonText = _getButtonText();
}

void VeltoDebugMenuButton::OnGUI(int buttonIndex) {
  VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager) return;
  const engine::Rect cell = manager->GetButtonPosition(buttonIndex, _parentMenu);
  // The button itself is drawn without text; the label follows last and so shows the text as it is
  // after the press.
  if (GUI::Button(cell, "", &manager->_buttonTextStyle)) {
    // The action or the navigation may free this button's page (and with
    // it this button): keep both alive until the label is drawn.
    const auto navigateTo = _navigateToOnPress;
    const auto onPress = _onPress;
    if (onPress) {
      onPress();
    } else if (navigateTo) {
      manager->NavigateTo(navigateTo);
    }
    RefreshButtonText();
    // The press may have destroyed the manager, which owns the label style.
    manager = VeltoDebugMenuManager::_pInstance();
    if (!manager) return;
  }
  GUI::Label(cell, _buttonText, &manager->_buttonLabelStyle);
}

// The parent must not be null and has to outlive this object, which keeps a plain pointer to it.
VeltoDebugMenuButton::DpadUINestedButton::DpadUINestedButton(VeltoDebugMenuButton* parentButton,
                                                             const std::string& nestedButtonId)
    : _parentButton(parentButton), _buttonId(parentButton->_buttonId + "_" + nestedButtonId) {}
