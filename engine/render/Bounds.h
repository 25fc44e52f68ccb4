/*
 * Keeps a box as centre and half-size, so the corners are worked out on demand and growing it
 * converts to corners and back; in both tests, touching counts as inside.
 */
#pragma once

#include <cmath>

#include "engine/math/Math.h"

namespace engine {

// An axis-aligned box given by its centre and half-sizes.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};

  Bounds() = default;
  Bounds(const Vector3& centre, const Vector3& size) : center(centre), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(const Vector3& lo, const Vector3& hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  // A default box is the single point at the origin, so growing one keeps the origin inside.
  void Encapsulate(const Vector3& point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }
  void Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
  }
  bool Contains(const Vector3& p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
  bool Intersects(const Bounds& o) const {
    const Vector3 d = glm::abs(center - o.center);
    const Vector3 r = extents + o.extents;
    return d.x <= r.x && d.y <= r.y && d.z <= r.z;
  }

  // The box enclosing this one after the affine transform `m`.
  Bounds Transformed(const Matrix4x4& m) const {
    const Vector3 c = Vector3(m * Vector4(center, 1.0f));
    Vector3 e{0, 0, 0};
    // Absolute columns add up each half-size's reach whichever way the axis turns: extents (1, 2,
    // 0) turned 90 degrees about z give (2, 1, 0), where signed columns would give -2 in x.
    for (int col = 0; col < 3; ++col) e += glm::abs(Vector3(m[col])) * extents[col];
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
  }
};

}  // namespace engine
