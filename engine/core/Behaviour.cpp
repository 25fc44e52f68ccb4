/*
 * Hands a behaviour's requests to engine-wide services: Lifecycle for enabling, RoutineScheduler
 * for routines and Invoker for calls by name. Each request names this behaviour as the owner,
 * except StopRoutine, where the handle alone picks the routine.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Invoker.h"
#include "engine/core/Lifecycle.h"

namespace engine {

ENGINE_REGISTER_TYPE(Behaviour) {}

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) { Lifecycle::Get().SetBehaviourEnabled(this, enabled); }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return RoutineScheduler::Get().Start(this, std::move(routine)); }
void Behaviour::StopRoutine(const RoutineHandle& handle) { RoutineScheduler::Get().Stop(handle); }
void Behaviour::StopAllRoutines() { RoutineScheduler::Get().StopAll(this); }

// A rate of 0 means the call runs once; InvokeRepeating passes its own rate to the same Schedule.
void Behaviour::Invoke(const std::string& methodName, float delay) { Invoker::Get().Schedule(this, methodName, delay, 0); }
void Behaviour::InvokeRepeating(const std::string& methodName, float delay, float rate) {
  Invoker::Get().Schedule(this, methodName, delay, rate);
}
void Behaviour::CancelInvoke(const std::string& methodName) { Invoker::Get().Cancel(this, methodName); }
void Behaviour::CancelInvoke() { Invoker::Get().CancelAll(this); }
bool Behaviour::IsInvoking(const std::string& methodName) const { return Invoker::Get().IsScheduled(this, methodName); }
bool Behaviour::IsInvoking() const { return Invoker::Get().IsScheduled(this); }

}  // namespace engine
