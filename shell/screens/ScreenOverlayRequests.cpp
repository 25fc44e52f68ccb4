/*
 * Turns the combined result of boolean requests into showing or ending one popup overlay. The base
 * class gets a setter and a getter built around the overlay and drives it through them.
 */
#include "shell/screens/ScreenOverlayRequests.h"

#include "engine/core/Log.h"
#include "foundation/singletons/Facades.h"
#include "shell/screens/ScreenBase.h"
#include "shell/screens/ScreenFacade.h"

namespace VeltoEngine {

namespace {
void SetOverlayShown(const engine::Ref<ScreenBase>& overlay, bool wanted) {
  ScreenBase* screen = overlay.Get();
  if (!screen) return;
  // Acts only when the wanted state differs from the actual one, so repeated calls are harmless.
  if (wanted && !screen->_pIsShowing()) {
    ScreenFacade* facade = Facades<ScreenFacade>::Instance();
    if (!facade || !facade->ShowPopupOverlay(screen))
      engine::Log::Error(std::string(ScreenOverlayRequests::LOG_TAG) + "Could not show overlay " + screen->ToString());
  } else if (!wanted && screen->_pIsShowing()) {
    screen->EndFlow();
  }
}
}  // namespace

ScreenOverlayRequests::ScreenOverlayRequests(ScreenBase* overlay, ERequestField requestIdFields)
    : ScreenOverlayRequests([ref = engine::Ref<ScreenBase>(overlay)](bool wanted) { SetOverlayShown(ref, wanted); },
                            [ref = engine::Ref<ScreenBase>(overlay)] { return ref && ref->_pIsShowing(); }, false,
                            requestIdFields) {}

ScreenOverlayRequests::ScreenOverlayRequests(DSetState setState, DGetState getState, bool defaultState,
                                             ERequestField requestIdFields)
    : BooleanStateRequests(std::move(setState), std::move(getState), defaultState, requestIdFields) {}

}  // namespace VeltoEngine
