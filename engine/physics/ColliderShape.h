#pragma once

#include "engine/math/Math.h"

namespace engine {

// The geometry of one collider in its own frame (world units, scale already
// applied): a box by half extents, a sphere by radius, or a capsule by radius
// and the half length of its core segment along one axis.
struct ColliderShape {
  enum class EKind { BOX, SPHERE, CAPSULE };
  EKind kind = EKind::BOX;
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};
  float radius = 0.5f;
  float halfSegment = 0.5f;  // capsule: half the distance between the cap centres
  int axis = 1;              // capsule: 0 = x, 1 = y, 2 = z

  float Volume() const;
  // True when `p` (in the shape's frame) lies inside the shape or within
  // `slack` of its surface.
  bool Contains(const Vector3& p, float slack = 0.0f) const;
  // The point of the shape nearest to `p` (in the shape's frame); `p` itself
  // when inside.
  Vector3 ClosestPoint(const Vector3& p) const;
  // True when a sphere at `centre` (shape frame) with `sphereRadius` touches
  // or overlaps the shape.
  bool OverlapsSphere(const Vector3& centre, float sphereRadius) const;
};

}  // namespace engine
