#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A box of `size` (local units) around the collider's centre.
class BoxCollider final : public Collider {
  ENGINE_TYPE(BoxCollider, Collider)

 public:
  const Vector3& size() const { return _size; }
  // Negative or non-finite sizes are refused with a logged error.
  void SetSize(const Vector3& size);

  ColliderShape Shape(const Vector3& lossyScale) const override;

 private:
  Vector3 _size{1, 1, 1};
};

}  // namespace engine
