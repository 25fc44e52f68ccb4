#pragma once

#include "engine/math/Math.h"

namespace engine {
class Collider;
}

// A collider's volume as a box in the world: its centre, its three unit axes
// and its half extents along them. Spheres and capsules are taken by the box
// that encloses them, so an overlap test on these boxes errs on the side of
// "they touch".
struct ColliderBox {
  engine::Vector3 centre{0, 0, 0};
  engine::Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  engine::Vector3 halfExtents{0, 0, 0};

  static ColliderBox Of(const engine::Collider& collider);

  // True when the two boxes share a volume; boxes that only touch on a face,
  // edge or corner do not overlap.
  static bool Overlap(const ColliderBox& a, const ColliderBox& b);
};
