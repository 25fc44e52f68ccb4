/*
 * Turns a box's local size into the scaled half extents the physics code works with, and refuses
 * sizes that are negative or not finite.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

ENGINE_REGISTER_TYPE(BoxCollider) { t.Property("size", &BoxCollider::size, &BoxCollider::SetSize); }

void BoxCollider::SetSize(const Vector3& size) {
  if (!physics_internal::IsFinite(size) || size.x < 0 || size.y < 0 || size.z < 0) {
    Log::Error("[BoxCollider] SetSize: negative or non-finite size refused on " + GetName());
    return;
  }
  _size = size;
  ShapeChanged();
}

ColliderShape BoxCollider::Shape(const Vector3& lossyScale) const {
  ColliderShape s;
  s.kind = ColliderShape::EKind::BOX;
  // A mirrored scale still gives positive extents: size (2, 1, 1) under scale (-3, 1, 1) becomes
  // (3, 0.5, 0.5).
  s.halfExtents = glm::abs(_size * lossyScale) * 0.5f;
  return s;
}

}  // namespace engine
