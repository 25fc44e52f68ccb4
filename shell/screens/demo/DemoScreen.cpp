/*
 * Hooks up to four optional buttons to navigation when the screen wakes, and answers the device
 * back button according to whether the screen is a popup. Target screens are held as names in the
 * registered fields and reach the screen facade only at the press, so they need not exist when
 * Awake runs.
 */
#include "shell/screens/demo/DemoScreen.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "foundation/singletons/Facades.h"
#include "shell/screens/ScreenFacade.h"
#include "shell/screens/ScreenFlow.h"

ENGINE_REGISTER_TYPE(DemoScreen) {
  t.Field("_nextButton", &DemoScreen::_nextButton);
  t.Field("_nextScreenName", &DemoScreen::_nextScreenName);
  t.Field("_popupButton", &DemoScreen::_popupButton);
  t.Field("_popupScreenName", &DemoScreen::_popupScreenName);
  t.Field("_backButton", &DemoScreen::_backButton);
  t.Field("_closeButton", &DemoScreen::_closeButton);
  t.Field("_isPopup", &DemoScreen::_isPopup);
}
ENGINE_REGISTER_TYPE(DemoScreenA) {}
ENGINE_REGISTER_TYPE(DemoScreenB) {}
ENGINE_REGISTER_TYPE(DemoPopup) {}

void DemoScreen::Awake() {
  ScreenBaseProject::Awake();
  // Each handler keeps its own copy of this Ref and tests it before the call, so a click that
  // outlives the screen does nothing. The helper below may borrow it by reference because it is
  // used only inside Awake.
  engine::Ref<DemoScreen> self = this;
  auto on = [&self](const engine::Ref<engine::ui::Button>& button, void (DemoScreen::*action)()) {
    if (button)
      button->onClick().Add([self, action] {
        if (self) (self.Get()->*action)();
      });
  };
  on(_nextButton, &DemoScreen::OnNext);
  on(_popupButton, &DemoScreen::OnPopup);
  if (_backButton) _backButton->onClick().Add([self] {
    if (self) self->NavigateBack();
  });
  if (_closeButton) _closeButton->onClick().Add([self] {
    if (self) self->EndFlow();
  });
}

void DemoScreen::OnNext() {
  if (ScreenFacade* facade = Facades<ScreenFacade>::Instance()) facade->ShowScreen(_nextScreenName, false, true);
}

void DemoScreen::OnPopup() {
  ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  if (!facade) return;
  // The overlay call takes a screen, not a name, so the name is resolved here and a wrong one is
  // logged.
  ScreenBase* popup = facade->FindScreen(_popupScreenName);
  if (!popup) {
    engine::Log::Error("[DemoScreen] " + _pScreenName() + ": no popup screen named " + _popupScreenName);
    return;
  }
  facade->ShowPopupOverlay(popup);
}

void DemoScreen::OnDeviceBackButtonPressed(bool& isHandled) {
  if (_isPopup) {
    EndFlow();
    isHandled = true;
    return;
  }
  ScreenFlow* flow = _pScreenFlow();
  // With an empty history isHandled is left as the caller set it, so the press stays open to other
  // handling.
  if (flow && !flow->_pHistory().empty()) {
    NavigateBack();
    isHandled = true;
  }
}
