#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

class Collision;
class Collider;

// A component with an enabled flag and the engine's lifecycle hooks.
// Awake runs at the object's first activation (inside AddComponent or
// Instantiate when the object is active), OnEnable whenever it becomes
// enabled and active, Start before its first Update.
class Behaviour : public Component {
  ENGINE_TYPE(Behaviour, Component)

 public:
  Behaviour() = default;
  ~Behaviour() override;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  // Enabled, awake and on an object active in the hierarchy.
  bool isActiveAndEnabled() const { return _isActiveAndEnabled; }

  // Routines run on this behaviour; they stop when it is destroyed or its
  // object is deactivated.
  RoutineHandle StartRoutine(Routine routine);
  // Starts the routine that `makeRoutine` returns, keeping the callable (and
  // so a lambda's captures) alive as long as the routine runs. Pass the
  // lambda itself, not its call: `StartRoutine([x]() -> Routine { ... })`.
  template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, Routine> && std::is_invocable_r_v<Routine, std::decay_t<F>&>)
  RoutineHandle StartRoutine(F&& makeRoutine) {
    auto owned = std::make_shared<std::decay_t<F>>(std::forward<F>(makeRoutine));
    Routine routine = (*owned)();
    return RoutineScheduler::Get().Start(this, std::move(routine), std::move(owned));
  }
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Calls a registered method of this object's type by name after `delay`
  // seconds of game time (repeating every `rate` seconds when rate > 0).
  void Invoke(const std::string& methodName, float delay);
  void InvokeRepeating(const std::string& methodName, float delay, float rate);
  void CancelInvoke(const std::string& methodName);
  void CancelInvoke();
  bool IsInvoking(const std::string& methodName) const;
  bool IsInvoking() const;

  // Lifecycle hooks. The bodies of Update, FixedUpdate and LateUpdate here
  // do nothing but tell the engine that the class has no such hook, so that
  // the frame stops calling it; an override never calls them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { _hooksWithoutBody |= HOOK_UPDATE; }
  virtual void FixedUpdate() { _hooksWithoutBody |= HOOK_FIXED_UPDATE; }
  virtual void LateUpdate() { _hooksWithoutBody |= HOOK_LATE_UPDATE; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

  // Physics callbacks (the other object's collider or collision data).
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}

  // Pointer callbacks on this object's colliders.
  virtual void OnMouseDown() {}
  virtual void OnMouseUp() {}
  virtual void OnMouseEnter() {}
  virtual void OnMouseExit() {}

 private:
  friend class Lifecycle;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _isActiveAndEnabled = false;
  bool _destroyed = false;
  bool _destroyNotified = false;
  bool _pendingStart = false;
  int _updateSlot = -1;
  static constexpr uint8_t HOOK_UPDATE = 1, HOOK_FIXED_UPDATE = 2, HOOK_LATE_UPDATE = 4;
  // The update hooks this behaviour's class leaves to the do-nothing bodies above.
  uint8_t _hooksWithoutBody = 0;
};

}  // namespace engine
