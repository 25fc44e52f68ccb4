/*
 * Runs the sign-in state machine over the platform calls that a derived service supplies.
 * Initialize, SignIn and SignOut start those calls, and Settle then takes the resting state from
 * _pIsSignedIn, raising the change event if it differs. While an operation is under way, the
 * stored state is left alone. Each save records whether the user is signed in, and Initialize uses
 * that record to sign in again automatically.
 */
#include "services/identity/SignInService.h"

#include <memory>

#include "engine/core/Log.h"
#include "persistence/savedata/SaveDataFacade.h"

namespace VeltoEngine {

using SaveData::SaveDataFacade;

const char* ToString(SignInService::ESignInState state) {
  switch (state) {
    case SignInService::ESignInState::NULL_: return "NULL";
    case SignInService::ESignInState::SIGNED_IN: return "SIGNED_IN";
    case SignInService::ESignInState::SIGNED_OUT: return "SIGNED_OUT";
    case SignInService::ESignInState::SIGNING_IN: return "SIGNING_IN";
    case SignInService::ESignInState::SIGNING_OUT: return "SIGNING_OUT";
  }
  return "?";
}

SignInService::~SignInService() {
  *_alive = false;
}

void SignInService::Settle() {
  const ESignInState settled = _pIsSignedIn() ? ESignInState::SIGNED_IN : ESignInState::SIGNED_OUT;
  // Entering SIGNING_IN raises nothing, but leaving it does: a failed attempt goes from SIGNING_IN
  // to SIGNED_OUT and raises the event once.
  if (settled == _signInState) return;
  _signInState = settled;
  _OnSignInStateChanged.Raise();
}

SignInService::ESignInState SignInService::_pSignInState() {
  // At rest, reading the state also refreshes it, so even _pIsBusy or _pCanSignIn can raise the
  // change event.
  if (_signInState != ESignInState::SIGNING_IN && _signInState != ESignInState::SIGNING_OUT) Settle();
  return _signInState;
}

bool SignInService::_pIsBusy() {
  const ESignInState state = _pSignInState();
  return state == ESignInState::SIGNING_IN || state == ESignInState::SIGNING_OUT;
}
bool SignInService::_pCanSignIn() { return _pSignInState() == ESignInState::SIGNED_OUT; }
bool SignInService::_pCanSignOut() {
  return _pSignInState() == ESignInState::SIGNED_IN && SupportsFeature(SIGN_OUT);
}

// Presence of the key is the flag and its value is not read, which is why OnSave deletes the key
// instead of storing false.
bool SignInService::_pWasSignedIn() { return SaveDataFacade::HasKey(_pSignedInStateSaveKey()); }

void SignInService::OnSave() {
  if (_pIsSignedIn())
    SaveDataFacade::SetBool(_pSignedInStateSaveKey(), true);
  else
    SaveDataFacade::DeleteKey(_pSignedInStateSaveKey());
}

void SignInService::Initialize(const DOnResult& onResult) {
  // A repeated Initialize keeps the first subscription, so one save does not run OnSave twice.
  if (!_onSave) _onSave = SaveDataFacade::_pOnSave().Subscribe([this] { OnSave(); });
  std::weak_ptr<bool> alive = _alive;
  _Initialize([this, alive, onResult] {
    // lock() fails once the service and its _alive are gone; a late callback then returns without
    // touching this or calling onResult.
    if (!alive.lock()) return;
    Settle();
    if (_pWasSignedIn() && _pCanSignIn()) {
      SignIn(true, onResult);
    } else if (onResult) {
      onResult();
    }
  });
}

void SignInService::SignIn(bool isAutoSignIn, const DOnResult& onResult) {
  // Tests the stored state without refreshing it, so a call before the first Settle is refused as
  // NULL. onResult still runs on refusal, so a waiting caller is released.
  if (_signInState != ESignInState::SIGNED_OUT) {
    engine::Log::Error(LOG_TAG() + "SignIn: Unexpected sign in state:" + VeltoEngine::ToString(_signInState));
    if (onResult) onResult();
    return;
  }
  _signInState = ESignInState::SIGNING_IN;
  std::weak_ptr<bool> alive = _alive;
  _SignIn(isAutoSignIn, [this, alive, onResult] {
    if (!alive.lock()) return;
    Settle();
    if (onResult) onResult();
  });
}

void SignInService::SignOut() {
  if (_signInState != ESignInState::SIGNED_IN) {
    engine::Log::Error(LOG_TAG() + "SignOut: Unexpected sign in state:" + VeltoEngine::ToString(_signInState));
    return;
  }
  _signInState = ESignInState::SIGNING_OUT;
  _SignOut();
  // _SignOut has no callback, so the outcome is read as soon as it returns; if the user is still
  // signed in, the state goes back to SIGNED_IN.
  Settle();
}

}  // namespace VeltoEngine
