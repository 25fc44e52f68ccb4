#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A capsule around the collider's centre: `height` is the whole length
// including both caps, along `direction` (0 = x, 1 = y, 2 = z).
class CapsuleCollider final : public Collider {
  ENGINE_TYPE(CapsuleCollider, Collider)

 public:
  float radius() const { return _radius; }
  void SetRadius(float radius);
  float height() const { return _height; }
  void SetHeight(float height);
  int direction() const { return _direction; }
  void SetDirection(int axis);

  ColliderShape Shape(const Vector3& lossyScale) const override;

 private:
  float _radius = 0.5f;
  float _height = 2.0f;
  int _direction = 1;
};

}  // namespace engine
