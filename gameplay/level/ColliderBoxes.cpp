/*
 * Reduces colliders to oriented boxes and tests two of them for a shared volume. Of takes size,
 * centre and axes from the collider and its transform; Overlap then needs nothing but the two
 * boxes, so they can be kept and compared without the colliders.
 */
#include "gameplay/level/ColliderBoxes.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

using engine::Vector3;

ColliderBox ColliderBox::Of(const engine::Collider& collider) {
  const engine::Transform* transform = collider.transform();
  // Passing the world scale in gives sizes in world units, which is why the axes can stay unit
  // length.
  const engine::ColliderShape shape = collider.Shape(transform->lossyScale());
  ColliderBox box;
  box.centre = collider.WorldCenter();
  const engine::Quaternion rotation = transform->rotation();
  box.axes[0] = rotation * Vector3(1, 0, 0);
  box.axes[1] = rotation * Vector3(0, 1, 0);
  box.axes[2] = rotation * Vector3(0, 0, 1);
  switch (shape.kind) {
    case engine::ColliderShape::EKind::BOX:
      box.halfExtents = shape.halfExtents;
      break;
    case engine::ColliderShape::EKind::SPHERE:
      box.halfExtents = Vector3(shape.radius);
      break;
    case engine::ColliderShape::EKind::CAPSULE:
      box.halfExtents = Vector3(shape.radius);
      // A capsule along y with radius 0.5 and half segment 1 becomes (0.5, 1.5, 0.5).
      if (shape.axis >= 0 && shape.axis < 3) box.halfExtents[shape.axis] += shape.halfSegment;
      break;
  }
  return box;
}

// Separating axes: the two boxes are apart when, on one of their six face
// normals or nine edge cross products, their projections do not meet.
bool ColliderBox::Overlap(const ColliderBox& a, const ColliderBox& b) {
  const Vector3 between = b.centre - a.centre;
  auto separatedOn = [&](const Vector3& axis) {
    const float length = glm::length(axis);
    if (length < 1e-5f) return false;  // parallel edges: covered by the face normals
    const Vector3 n = axis / length;
    float reach = 0;
    for (int i = 0; i < 3; ++i)
      reach += a.halfExtents[i] * std::fabs(glm::dot(a.axes[i], n)) + b.halfExtents[i] * std::fabs(glm::dot(b.axes[i], n));
    // Two upright cubes of side 1 with centres 1 apart have a reach of 1 and count as apart. The
    // margin also lets overlaps thinner than 0.0001 pass as touching.
    return std::fabs(glm::dot(between, n)) >= reach - 1e-4f;
  };
  for (int i = 0; i < 3; ++i)
    if (separatedOn(a.axes[i]) || separatedOn(b.axes[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separatedOn(glm::cross(a.axes[i], b.axes[j]))) return false;
  return true;
}
