/*
 * Polls the Escape key each frame and raises one static event for it, unless requests have
 * switched the key off. Awake claims the shared instance slot and builds the request set, whose
 * callbacks write and read _isBackButtonDisabled; Update checks that flag first. BlockBackButton
 * reaches the set through the slot, so a request made before Awake is logged and dropped, not
 * queued.
 */
#include "shell/input/BackButtonHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/input/Input.h"

ENGINE_REGISTER_TYPE(BackButtonHandler) {}

namespace {
struct HandlerState {
  engine::Ref<BackButtonHandler> instance;
  BackButtonHandler::DOnDeviceBackButtonPressed pressed;
};
HandlerState& State() {
  static HandlerState state;
  return state;
}
ENGINE_STATIC_RESET("BackButtonHandler", [] { State() = HandlerState{}; });
}  // namespace

BackButtonHandler* BackButtonHandler::_pInstance() { return State().instance.Get(); }

BackButtonHandler::DOnDeviceBackButtonPressed& BackButtonHandler::_pOnDeviceBackButtonPressed() {
  return State().pressed;
}

void BackButtonHandler::Awake() {
  if (BackButtonHandler* live = _pInstance(); live && live != this) {
    engine::Log::Error("[BackButtonHandler] Instance already exists");
    // Returning at once keeps the duplicate from taking the slot or building a request set.
    engine::DestroyImmediate(this);
    return;
  }
  State().instance = this;
  // The callbacks capture this, which holds because the handler owns the set.
  _backButtonDisableRequests = std::make_unique<VeltoEngine::BooleanStateRequests>(
      [this](bool disabled) { _isBackButtonDisabled = disabled; }, [this] { return _isBackButtonDisabled; }, false,
      VeltoEngine::BooleanStateRequests::ERequestField::SOURCE);
}

void BackButtonHandler::BlockBackButton(bool wantBlocked, VeltoEngine::BooleanStateRequests::Source source) {
  BackButtonHandler* handler = _pInstance();
  if (!handler || !handler->_backButtonDisableRequests) {
    engine::Log::Warning("[BackButtonHandler] BlockBackButton: No handler");
    return;
  }
  engine::Log::Info(std::string("[BackButtonHandler] BlockBackButton: ") + (wantBlocked ? "True" : "False") + ", " +
                    source.ToString());
  handler->_backButtonDisableRequests->RequestState(wantBlocked, source, 0, true);
}

void BackButtonHandler::Update() {
  if (_isBackButtonDisabled) return;
  if (!engine::Input::GetKeyDown(engine::EKeyCode::ESCAPE)) return;
  // Subscribers share this flag by reference, so a later one sees what an earlier one set.
  bool isHandled = false;
  _pOnDeviceBackButtonPressed().Raise(isHandled);
}

void BackButtonHandler::OnDestroy() {
  // A duplicate being destroyed must not clear the live handler's slot.
  if (State().instance.Get() == this) State().instance.Reset();
}
