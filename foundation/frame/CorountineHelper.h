#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

// A scene component, placed in a scene, on which plain objects start and
// stop routines that the engine resumes every frame. The first host created
// is registered; the routines stop when their host is destroyed (the host
// is not kept across scene loads).
class CorountineHelper : public engine::Behaviour {
  ENGINE_TYPE(CorountineHelper, engine::Behaviour)

 public:
  CorountineHelper() = default;

  // The registered host, or nullptr; never creates one.
  static CorountineHelper* _pInstance();
  static bool _pExists();

  // Starts the routine on this host (it runs at once up to its first wait).
  engine::RoutineHandle BeginCoroutine(engine::Routine routine);
  void EndCoroutine(const engine::RoutineHandle& handle);

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests();
};
