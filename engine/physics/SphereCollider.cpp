/*
 * Holds a sphere's radius and turns it into a scaled shape description.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

ENGINE_REGISTER_TYPE(SphereCollider) { t.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius); }

void SphereCollider::SetRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0) {
    Log::Error("[SphereCollider] SetRadius: negative or non-finite radius refused on " + GetName());
    return;
  }
  _radius = radius;
  ShapeChanged();
}

// Absolute values keep mirrored scales positive: radius 0.5 under scale (1, -3, 2) gives 0.5 * 3 =
// 1.5.
ColliderShape SphereCollider::Shape(const Vector3& lossyScale) const {
  ColliderShape s;
  s.kind = ColliderShape::EKind::SPHERE;
  const Vector3 a = glm::abs(lossyScale);
  s.radius = _radius * std::max({a.x, a.y, a.z});
  return s;
}

}  // namespace engine
