/*
 * Forwards the start-up calls of a queued job to another component and copies that component's
 * state back into its own. Awake resolves _targetScript to an ITarget once; from then on every
 * call goes through Target(), because the component can be destroyed while the job is still queued
 * or running.
 */
#include "shell/startup/InitialisationProxy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"

ENGINE_REGISTER_TYPE(InitialisationProxy) { t.Field("_targetScript", &InitialisationProxy::_targetScript); }

namespace {

// The component's text form: its object's name and its type.
std::string TextForm(const engine::Component* component) {
  const engine::TypeInfo* type = component->GetTypeInfo();
  return component->GetName() + " (" + (type ? type->name : std::string("Component")) + ")";
}

}  // namespace

// Looks only at proxies on the script's own object, so a proxy elsewhere that targets the script
// is not found. An absent script, or one without an object, counts as not proxied.
bool InitialisationProxy::IsProxied(const engine::Component* script) {
  if (!engine::IsPresent(script) || !script->gameObject()) return false;
  for (InitialisationProxy* proxy : script->gameObject()->GetComponents<InitialisationProxy>())
    if (proxy->_targetScript.Get() == script) return true;
  return false;
}

InitialisationProxy::ITarget* InitialisationProxy::Target() const {
  // _target is a plain pointer that is not cleared when the component dies, so the reference is
  // asked first.
  return engine::IsPresent(_targetScript.Get()) ? _target : nullptr;
}

void InitialisationProxy::Awake() {
  if (engine::Component* script = _targetScript.Get()) {
    _target = dynamic_cast<ITarget*>(script);
    if (!_target) {
      engine::Log::Error(std::string(LOG_TAG) + "Target script '" + TextForm(script) +
                         "' does not implement ITarget interface");
      // Leaving before the base Awake keeps this proxy off the queue.
      return;
    }
    _target->_pInitialisationState(InitialisationState::WAITING_TO_START);
  }
  InitialisationObject::Awake();
}

void InitialisationProxy::OnDestroy() {
  if (ITarget* target = Target()) target->_pInitialisationState(InitialisationState::FINISHED);
  InitialisationObject::OnDestroy();
}

void InitialisationProxy::startInitialising() {
  if (TargetIsGone()) {
    // Ends the job at once, since nothing is left to do the work.
    _currentState = InitialisationState::FINISHED;
    return;
  }
  if (ITarget* target = Target()) {
    target->OnStartInitialising();
    // The target may have gone inside its own call.
    if (Target()) _currentState = target->_pInitialisationState();
  }
}

InitialisationState InitialisationProxy::updateInitialisation() {
  if (ITarget* target = Target()) {
    const InitialisationState state = target->OnUpdateInitialising();
    _currentState = state;
    return state;
  }
  // A target destroyed mid-job can never report that it finished.
  if (TargetIsGone()) _currentState = InitialisationState::FINISHED;
  return _currentState;
}
