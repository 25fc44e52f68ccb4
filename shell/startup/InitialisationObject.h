#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "foundation/jobs/JobManager.h"
#include "foundation/startup/InitialisationTypes.h"

// Base of a start-up job: a scene component that queues itself on the
// start-up queue (InitialisationFacade) at its creation and is run by it as a
// job once the jobs in its _initDepends have finished. A subclass does its
// work in startInitialising (setting INITIALISING or FINISHED) and returns its
// state from updateInitialisation on every pass until it is FINISHED.
class InitialisationObject : public engine::Behaviour {
  ENGINE_TYPE(InitialisationObject, engine::Behaviour)

 public:
  // The object as the runner's job. A member rather than a second base: the
  // job's Start and Update would otherwise collide with the engine's hooks.
  class Job final : public JobManager::IJob {
   public:
    explicit Job(InitialisationObject& owner) : _owner(owner) {}
    // The scene object's name.
    std::string _pName() const override;
    // Calls startInitialising; started when the state left WAITING_TO_START.
    bool Start() override;
    // The state becomes updateInitialisation's answer.
    void Update() override;
    bool _pIsFinished() const override { return _owner._currentState == InitialisationState::FINISHED; }
    InitialisationObject& Owner() const { return _owner; }

   private:
    InitialisationObject& _owner;
  };

  InitialisationObject() : _job(*this) {}

  InitialisationState _pInitialisationState() const { return _currentState; }
  Job& AsJob() { return _job; }

  // Adds a job this one waits for. It reaches the queue when this object is
  // next queued.
  void AddInitialisationDependency(InitialisationObject* newDep);

  // Set in the scene: the jobs that must finish before this one starts.
  std::vector<engine::Ref<InitialisationObject>> _initDepends;

 protected:
  // The creation and destruction hooks; overrides call these first.
  void Awake() override;
  void OnDestroy() override;

  virtual void startInitialising() {}
  virtual InitialisationState updateInitialisation() { return _currentState; }

  InitialisationState _currentState = InitialisationState::WAITING_TO_START;

 private:
  Job _job;
};
