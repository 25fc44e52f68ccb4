/*
 * Puts a scene component on the start-up queue when it wakes and takes it off when it is
 * destroyed. In between, the runner reaches it through its Job, whose Start and Update act on the
 * owner's _currentState, so the job counts as finished as soon as that state is FINISHED.
 */
#include "shell/startup/InitialisationObject.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "shell/startup/InitialisationFacade.h"

ENGINE_REGISTER_TYPE(InitialisationObject) {
  t.Field("_initDepends", &InitialisationObject::_initDepends);
}

std::string InitialisationObject::Job::_pName() const {
  const engine::GameObject* object = _owner.gameObject();
  return object ? object->GetName() : std::string();
}

bool InitialisationObject::Job::Start() {
  _owner.startInitialising();
  // A startInitialising that leaves the state at WAITING_TO_START is reported as not started.
  return _owner._currentState != InitialisationState::WAITING_TO_START;
}

void InitialisationObject::Job::Update() { _owner._currentState = _owner.updateInitialisation(); }

void InitialisationObject::AddInitialisationDependency(InitialisationObject* newDep) {
  if (_currentState == InitialisationState::FINISHED)
    engine::Log::Warning(
        "[InitialisationObject] Adding dependency: New dependency will have no effect because initialisaion has "
        "already finished");
  const engine::Ref<InitialisationObject> dep(newDep);
  // A dependency that is already listed is not added a second time.
  if (std::find(_initDepends.begin(), _initDepends.end(), dep) == _initDepends.end()) _initDepends.push_back(dep);
}

void InitialisationObject::Awake() {
  InitialisationFacade* facade = InitialisationFacade::_pInstance();
  if (!facade) return;  // the queue is gone for good: this object is not queued
  facade->addToQueue(this);
  _currentState = InitialisationState::WAITING_TO_START;
}

void InitialisationObject::OnDestroy() {
  _currentState = InitialisationState::FINISHED;
  // _pExists is asked first, so that _pInstance is not called when there is no queue.
  if (InitialisationFacade::_pExists()) InitialisationFacade::_pInstance()->removeFromQueue(this);
}
