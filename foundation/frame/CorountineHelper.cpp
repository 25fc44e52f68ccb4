/*
 * Gives code without a component of its own a host for routines, found through one static
 * reference. Awake fills that reference only when no live host holds it, so a second host works
 * but stays unregistered.
 */
#include "foundation/frame/CorountineHelper.h"

#include <utility>

#include "engine/core/StaticReset.h"

ENGINE_REGISTER_TYPE(CorountineHelper) {}

namespace {
engine::Ref<CorountineHelper>& Registered() {
  static engine::Ref<CorountineHelper> host;
  return host;
}
}  // namespace

ENGINE_STATIC_RESET("CorountineHelper", [] { CorountineHelper::ResetForTests(); });

void CorountineHelper::ResetForTests() { Registered().Reset(); }

CorountineHelper* CorountineHelper::_pInstance() { return Registered().Get(); }

bool CorountineHelper::_pExists() { return engine::IsPresent(Registered().Get()); }

engine::RoutineHandle CorountineHelper::BeginCoroutine(engine::Routine routine) {
  return StartRoutine(std::move(routine));
}

void CorountineHelper::EndCoroutine(const engine::RoutineHandle& handle) { StopRoutine(handle); }

void CorountineHelper::Awake() {
  if (!_pExists()) Registered() = this;
}

void CorountineHelper::OnDestroy() {
  // An unregistered host leaves the reference alone, so its end does not hide the registered one.
  if (Registered().Get() == this) Registered().Reset();
}
