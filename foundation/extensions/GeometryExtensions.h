#pragma once

#include <functional>
#include <type_traits>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Screen.h"

namespace engine {
class Camera;
class Transform;
namespace ui {
class RectTransform;
}
}  // namespace engine

// The geometry and camera part of the utility set Extensions: local
// transforms, vector helpers, rectangles (x minimum, y minimum, width,
// height) and boxes (centre and half-extents), visibility against a camera,
// mesh bounds and triangle lists. A viewport point has x and y from 0 to 1
// across the view and z as the distance in front of the camera.
namespace Extensions {

// t's local rotation applied to v scaled component-wise by t's local scale.
engine::Vector3 LocalTransformVector(const engine::Transform* t, const engine::Vector3& v);
// t's local rotation applied to d.
engine::Vector3 LocalTransformDirection(const engine::Transform* t, const engine::Vector3& d);
// A point of t's local space in its parent's space: t's local position plus
// the vector mapping of p.
engine::Vector3 LocalTransformPoint(const engine::Transform* t, const engine::Vector3& p);

engine::Vector2 Divide(const engine::Vector2& targ, const engine::Vector2& other);
engine::Vector2 Multiply(const engine::Vector2& targ, const engine::Vector2& other);
float SqrMagnitudeXZ(const engine::Vector3& targ);
float MagnitudeXZ(const engine::Vector3& targ);
// Each component into -180 (included) to 180 (excluded).
engine::Vector3 WrapAngles(const engine::Vector3& v);

engine::Rect Translate(const engine::Rect& target, float x, float y);
engine::Rect Translate(const engine::Rect& target, const engine::Vector2& offset);
// The smallest rectangle holding both.
engine::Rect Combine(const engine::Rect& thisRect, const engine::Rect& otherRect);
// The screen rectangle of a UI rectangle, in pixels from the bottom left
// (the space of touch positions). isZeroBottom makes no difference.
engine::Rect GetScreenSpaceRect(const engine::ui::RectTransform* rt, bool isZeroBottom = false);

// The 8 corners of the box, c centre and e half-extents: (+,+,+), (-,+,+),
// (-,-,+), (+,-,+), (+,-,-), (+,+,-), (-,+,-), (-,-,-) in (x, y, z).
void ForEachCorner(const engine::Bounds& bounds, const std::function<void(const engine::Vector3&)>& action);
engine::Vector3 TransformExtents(const engine::Matrix4x4& m, const engine::Vector3& extents);
engine::Bounds TransformBounds(const engine::Matrix4x4& m, const engine::Bounds& bounds);
// The box, in targ's local space, of every mesh in targ's active hierarchy;
// it always holds the local origin.
engine::Bounds GetLocalMeshBounds(const engine::Transform* targ);

// normBorder < x, y < 1 - normBorder and z > 0 in viewport space.
bool IsPointInFrustrum(const engine::Camera* targ, const engine::Vector3& point, float normBorder = 0.0f);
// z > 0 and -normPadding < x, y < 1 + normPadding in viewport space.
bool IsInView(const engine::Camera* targ, const engine::Vector3& worldPoint, float normPadding = 0.0f);
// The screen position within the screen, edges included; false without a camera.
bool IsOnScreen(const engine::Vector3& worldPos, const engine::Camera* camera);
// The box lies inside the camera's view frustum or crosses it.
bool AreBoundsInView(const engine::Camera* targ, const engine::Bounds& bounds);
// A screen-space box from the centre's screen position, grown to hold the
// screen positions of the 8 corners.
engine::Bounds WorldToScreenBounds(const engine::Camera* cam, const engine::Bounds& bounds);
// other's forward direction dotted with (targ's position - other's position)
// is above distanceOffset.
bool IsInfrontOf(const engine::Transform* targ, const engine::Transform* other, float distanceOffset = 0.0f);

// action(triangle number, first, second, third index) for each full triple
// of the flat index list; nothing for a missing or empty list or action.
template <typename I>
void ForEachTriangle(const std::vector<I>* triangles, const std::type_identity_t<std::function<void(int, I, I, I)>>& action) {
  if (!triangles || !action || triangles->empty()) return;
  for (size_t t = 0; t + 2 < triangles->size(); t += 3)
    action(static_cast<int>(t / 3), (*triangles)[t], (*triangles)[t + 1], (*triangles)[t + 2]);
}

// The number of the first triangle that `match` accepts; -1 for none, or
// for a missing or empty list or a missing match.
template <typename I>
int FindTriangle(const std::vector<I>* triangles, const std::type_identity_t<std::function<bool(int, I, I, I)>>& match) {
  if (!triangles || !match || triangles->empty()) return -1;
  for (size_t t = 0; t + 2 < triangles->size(); t += 3)
    if (match(static_cast<int>(t / 3), (*triangles)[t], (*triangles)[t + 1], (*triangles)[t + 2]))
      return static_cast<int>(t / 3);
  return -1;
}

}  // namespace Extensions
