#pragma once

// Start-up jobs with scripted behaviour for the start-up queue tests,
// registered in StartupTestTypes.cpp.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "foundation/startup/InitialisationTypes.h"
#include "shell/startup/InitialisationObject.h"

namespace startup_test {

// What the scripted jobs did, in order: "start NAME", "update NAME".
std::vector<std::string>& Journal();

// How a scripted job behaves.
struct Script {
  // Start calls that leave the job waiting before it starts.
  int refusedStarts = 0;
  // Updates after which the job reports FINISHED; 0 finishes at its start,
  // a negative count never finishes.
  int updatesToFinish = 1;
};

class ScriptedJob : public InitialisationObject {
  ENGINE_TYPE(ScriptedJob, InitialisationObject)

 public:
  Script script;
  int starts = 0;
  int updates = 0;

 protected:
  void startInitialising() override;
  InitialisationState updateInitialisation() override;
};

// A component that joins the queue through a proxy.
class ScriptedTarget : public engine::Behaviour, public InitialisationProxyBase::ITarget {
  ENGINE_TYPE(ScriptedTarget, engine::Behaviour)

 public:
  Script script;
  int starts = 0;
  int updates = 0;
  InitialisationState state = InitialisationState::INITIALISING;

  InitialisationState _pInitialisationState() const override { return state; }
  void _pInitialisationState(InitialisationState s) override { state = s; }
  void OnStartInitialising() override;
  InitialisationState OnUpdateInitialising() override;
};

// A component that does not implement the target interface.
class NotATarget : public engine::Behaviour {
  ENGINE_TYPE(NotATarget, engine::Behaviour)
};

}  // namespace startup_test
