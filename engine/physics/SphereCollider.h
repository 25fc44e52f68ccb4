#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere around the collider's centre; scaled by the largest scale axis.
class SphereCollider final : public Collider {
  ENGINE_TYPE(SphereCollider, Collider)

 public:
  float radius() const { return _radius; }
  // Negative or non-finite radii are refused with a logged error.
  void SetRadius(float radius);

  ColliderShape Shape(const Vector3& lossyScale) const override;

 private:
  float _radius = 0.5f;
};

}  // namespace engine
