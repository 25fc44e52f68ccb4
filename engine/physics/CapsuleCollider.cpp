/*
 * Keeps a capsule's radius, height and axis, and derives from them the scaled radius and half
 * segment that describe it to the physics code. A refused value leaves the old one in place and
 * sends no change notice.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {

ENGINE_REGISTER_TYPE(CapsuleCollider) {
  t.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius);
  t.Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight);
  t.Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

void CapsuleCollider::SetRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0) {
    Log::Error("[CapsuleCollider] SetRadius: negative or non-finite radius refused on " + GetName());
    return;
  }
  _radius = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!std::isfinite(height) || height < 0) {
    Log::Error("[CapsuleCollider] SetHeight: negative or non-finite height refused on " + GetName());
    return;
  }
  _height = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Error("[CapsuleCollider] SetDirection: axis " + std::to_string(axis) + " is not 0, 1 or 2");
    return;
  }
  _direction = axis;
  ShapeChanged();
}

ColliderShape CapsuleCollider::Shape(const Vector3& lossyScale) const {
  ColliderShape s;
  s.kind = ColliderShape::EKind::CAPSULE;
  s.axis = _direction;
  const Vector3 a = glm::abs(lossyScale);
  const int u = (_direction + 1) % 3;
  const int v = (_direction + 2) % 3;
  // The cross-section stays round under uneven scale by taking the larger of the two sideways
  // factors. With direction 1 and scale (1, 3, 2), u is 2 and v is 0, so radius 0.5 becomes 1.
  s.radius = _radius * std::max(a[u], a[v]);
  // With height 2 in that example, the length is 6 and the half segment 3 - 1 = 2.
  const float length = _height * a[_direction];
  // The caps never overlap: a capsule shorter than its diameter is a sphere.
  s.halfSegment = std::max(0.0f, length * 0.5f - s.radius);
  return s;
}

}  // namespace engine
