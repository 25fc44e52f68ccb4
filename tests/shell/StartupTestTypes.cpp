/*
 * Backs the start-up queue tests with jobs whose progress depends only on their Script and on how
 * often they are called. Both job types journal a call first, then pass a freshly incremented
 * counter to the shared helpers that pick the next state.
 */
#include "StartupTestTypes.h"

#include "engine/core/GameObject.h"

ENGINE_REGISTER_TYPE(startup_test::ScriptedJob) {}
ENGINE_REGISTER_TYPE(startup_test::ScriptedTarget) {}
ENGINE_REGISTER_TYPE(startup_test::NotATarget) {}

namespace startup_test {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

namespace {

// The count includes the current call: with refusedStarts 2, starts 1 and 2 wait and start 3 goes
// ahead. A negative updatesToFinish falls through to INITIALISING.
InitialisationState AfterStart(const Script& script, int starts) {
  if (starts <= script.refusedStarts) return InitialisationState::WAITING_TO_START;
  return script.updatesToFinish == 0 ? InitialisationState::FINISHED : InitialisationState::INITIALISING;
}

InitialisationState AfterUpdate(const Script& script, int updates, InitialisationState current) {
  // Keeps a finished job finished, however many more updates arrive.
  if (current == InitialisationState::FINISHED) return current;
  return script.updatesToFinish >= 0 && updates >= script.updatesToFinish ? InitialisationState::FINISHED
                                                                          : InitialisationState::INITIALISING;
}

}  // namespace

void ScriptedJob::startInitialising() {
  Journal().push_back("start " + gameObject()->GetName());
  _currentState = AfterStart(script, ++starts);
}

InitialisationState ScriptedJob::updateInitialisation() {
  Journal().push_back("update " + gameObject()->GetName());
  return AfterUpdate(script, ++updates, _currentState);
}

void ScriptedTarget::OnStartInitialising() {
  Journal().push_back("start " + gameObject()->GetName());
  state = AfterStart(script, ++starts);
}

InitialisationState ScriptedTarget::OnUpdateInitialising() {
  Journal().push_back("update " + gameObject()->GetName());
  state = AfterUpdate(script, ++updates, state);
  return state;
}

}  // namespace startup_test
