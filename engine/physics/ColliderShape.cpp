/*
 * Answers volume, nearest-point, containment and sphere-overlap questions for a shape centred on
 * its own origin. Each switch reads the fields of the current kind alone. A capsule is treated as
 * a sphere around the nearest point of its core segment, and the overlap test rests on the
 * nearest-point query, so both must agree on the shape's frame.
 */
#include "engine/physics/ColliderShape.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Nearest point on the capsule's core segment.
Vector3 NearestOnSegment(const ColliderShape& s, const Vector3& p) {
  Vector3 q{0, 0, 0};
  q[s.axis] = std::clamp(p[s.axis], -s.halfSegment, s.halfSegment);
  return q;
}
}  // namespace

float ColliderShape::Volume() const {
  switch (kind) {
    case EKind::BOX: return 8.0f * halfExtents.x * halfExtents.y * halfExtents.z;
    case EKind::SPHERE: return 4.0f / 3.0f * kPi * radius * radius * radius;
    case EKind::CAPSULE:
      // The two caps make one full sphere and the middle is a cylinder of length 2 * halfSegment.
      // With radius and halfSegment at 0.5 that is about 0.524 + 0.785 = 1.309.
      return 4.0f / 3.0f * kPi * radius * radius * radius + kPi * radius * radius * 2.0f * halfSegment;
  }
  return 0;
}

Vector3 ColliderShape::ClosestPoint(const Vector3& p) const {
  switch (kind) {
    case EKind::BOX: return glm::clamp(p, -halfExtents, halfExtents);
    case EKind::SPHERE: {
      const float d = glm::length(p);
      // The division runs only when d exceeds the radius, so with a non-negative radius d is not
      // zero.
      return d <= radius ? p : p * (radius / d);
    }
    case EKind::CAPSULE: {
      const Vector3 core = NearestOnSegment(*this, p);
      const Vector3 off = p - core;
      const float d = glm::length(off);
      return d <= radius ? p : core + off * (radius / d);
    }
  }
  return p;
}

bool ColliderShape::Contains(const Vector3& p, float slack) const {
  switch (kind) {
    case EKind::BOX: {
      const Vector3 a = glm::abs(p);
      return a.x <= halfExtents.x + slack && a.y <= halfExtents.y + slack && a.z <= halfExtents.z + slack;
    }
    case EKind::SPHERE: return glm::length(p) <= radius + slack;
    case EKind::CAPSULE: return glm::length(p - NearestOnSegment(*this, p)) <= radius + slack;
  }
  return false;
}

bool ColliderShape::OverlapsSphere(const Vector3& centre, float sphereRadius) const {
  // A centre inside the shape is its own closest point, giving distance 0.
  return glm::length(centre - ClosestPoint(centre)) <= sphereRadius;
}

}  // namespace engine
