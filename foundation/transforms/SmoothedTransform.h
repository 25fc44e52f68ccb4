#pragma once

// Makes its scene object follow a target transform, smoothing each position
// axis and each Euler angle on its own. The step runs in the update phase
// chosen by `_updateType`, never with MANUAL; with no target it does nothing.

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeInfo.h"

namespace VeltoEngine {
enum class EUpdateType { UPDATE = 0, FIXED_UPDATE = 1, LATE_UPDATE = 2, MANUAL = 3 };
}

class SmoothedTransform : public engine::Behaviour {
  ENGINE_TYPE(SmoothedTransform, engine::Behaviour)

 public:
  enum class ESmoothingType { IGNORE = 0, NO_SMOOTH = 1, EXP = 2, LAMBDA = 3 };

  struct SmoothingSpec {
    ENGINE_STRUCT(SmoothingSpec)
    ESmoothingType _type = ESmoothingType::IGNORE;
    float _param = 0;
  };

  void SetTarget(engine::Transform* newTarget);

  // One value moved toward its target: kept (IGNORE), set (NO_SMOOTH), the
  // fraction param of the remaining distance (EXP) or by a half-life of
  // param seconds (LAMBDA).
  static float SmoothLinear(float current, float target, ESmoothingType type, float param, float dt);
  // The same for an angle in degrees, along the shorter arc.
  static float SmoothAngular(float current, float target, ESmoothingType type, float param, float dt);

  engine::Ref<engine::Transform> _targetTransform;
  VeltoEngine::EUpdateType _updateType = VeltoEngine::EUpdateType::UPDATE;
  SmoothingSpec _smoothingSpecPosX, _smoothingSpecPosY, _smoothingSpecPosZ;
  SmoothingSpec _smoothingSpecRotX, _smoothingSpecRotY, _smoothingSpecRotZ;

 protected:
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void Step(float dt);
};
