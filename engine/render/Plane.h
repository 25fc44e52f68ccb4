#pragma once

#include <array>

#include "engine/math/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

// The plane of points p with dot(normal, p) + distance = 0; the normal side
// is the positive side.
struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;

  Plane() = default;
  Plane(const Vector3& unitNormal, float d) : normal(unitNormal), distance(d) {}
  Plane(const Vector3& unitNormal, const Vector3& point) : normal(unitNormal), distance(-glm::dot(unitNormal, point)) {}

  float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
  bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
};

// Frustum planes in the order left, right, bottom, top, near, far; normals
// point into the frustum.
using FrustumPlanes = std::array<Plane, 6>;

// True when the box is inside or crosses every plane (conservative: a box
// near a corner may pass although it lies outside).
inline bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& box) {
  for (const Plane& p : planes) {
    const float reach = glm::dot(glm::abs(p.normal), box.extents);
    if (p.GetDistanceToPoint(box.center) < -reach) return false;
  }
  return true;
}

}  // namespace engine
