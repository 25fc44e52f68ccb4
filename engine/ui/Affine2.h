#pragma once

#include "engine/math/Math.h"

namespace engine::ui {

// A 2D affine map: p' = (a x + c y + tx, b x + d y + ty). The UI keeps each
// element's local-to-screen map in this form; depth and tilt out of the
// canvas plane do not take part in screen layout.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine2 Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }

  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

  // this after other: (this * other)(p) = this(other(p)).
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }

  float Determinant() const { return a * d - b * c; }
  bool IsInvertible() const { const float det = Determinant(); return det > 1e-12f || det < -1e-12f; }
  // The inverse; the identity when the map collapses the plane.
  Affine2 Inverse() const {
    const float det = Determinant();
    if (!IsInvertible()) return {};
    const float inv = 1.0f / det;
    const float ia = d * inv, ib = -b * inv, ic = -c * inv, id = a * inv;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  bool IsAxisAligned() const { return b == 0 && c == 0; }
  // How long a unit of x and of y becomes (for text sharpness).
  Vector2 AxisScale() const;

  bool operator==(const Affine2&) const = default;
};

// The in-plane part of a local position, rotation and scale.
Affine2 AffineFromLocal(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

}  // namespace engine::ui
