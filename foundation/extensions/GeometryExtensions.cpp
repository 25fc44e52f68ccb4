/*
 * Stateless helpers for vectors, rectangles, boxes and camera checks, several of them built on one
 * another. ForEachCorner supplies the points for WorldToScreenBounds, and TransformBounds carries
 * each mesh's box into the common space of GetLocalMeshBounds. The camera checks answer false when
 * the camera is missing, and the functions that build a rectangle or box from a scene object or
 * camera return a default one. The local transform helpers and IsInfrontOf make no such check and
 * need valid transforms.
 */
#include "foundation/extensions/GeometryExtensions.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Plane.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/math/MathHelper.h"

using engine::Bounds;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace Extensions {

// Scale comes before rotation because it acts along the local axes. With scale (2, 1, 1) and a
// quarter turn about z, (1, 0, 0) becomes (2, 0, 0) and then (0, 2, 0); the other order would give
// (0, 1, 0).
Vector3 LocalTransformVector(const engine::Transform* t, const Vector3& v) {
  return t->localRotation() * (v * t->localScale());
}

Vector3 LocalTransformDirection(const engine::Transform* t, const Vector3& d) { return t->localRotation() * d; }

Vector3 LocalTransformPoint(const engine::Transform* t, const Vector3& p) {
  return t->localPosition() + LocalTransformVector(t, p);
}

Vector2 Divide(const Vector2& targ, const Vector2& other) { return {targ.x / other.x, targ.y / other.y}; }
Vector2 Multiply(const Vector2& targ, const Vector2& other) { return {targ.x * other.x, targ.y * other.y}; }
// Height is ignored: (3, 9, 4) gives 25, and MagnitudeXZ gives 5. Comparing this with a squared
// distance saves the square root.
float SqrMagnitudeXZ(const Vector3& targ) { return targ.x * targ.x + targ.z * targ.z; }
float MagnitudeXZ(const Vector3& targ) { return std::sqrt(SqrMagnitudeXZ(targ)); }
Vector3 WrapAngles(const Vector3& v) { return MathHelper::WrapAngles(v); }

Rect Translate(const Rect& target, float x, float y) { return {target.x + x, target.y + y, target.width, target.height}; }
Rect Translate(const Rect& target, const Vector2& offset) { return Translate(target, offset.x, offset.y); }

// Works on edges, then turns them back into a size. (0, 0, 2, 2) and (5, 1, 1, 3) give edges 0 to
// 6 and 0 to 4, so (0, 0, 6, 4), with the gap between them included.
Rect Combine(const Rect& a, const Rect& b) {
  const float xMin = std::fmin(a.x, b.x);
  const float yMin = std::fmin(a.y, b.y);
  const float xMax = std::fmax(a.x + a.width, b.x + b.width);
  const float yMax = std::fmax(a.y + a.height, b.y + b.height);
  return {xMin, yMin, xMax - xMin, yMax - yMin};
}

Rect GetScreenSpaceRect(const engine::ui::RectTransform* rt, bool /*isZeroBottom*/) {
  if (!engine::IsPresent(rt)) return {};
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  // Starts from a real corner; starting from zero would stretch the result to the origin.
  Vector3 min = corners[0], max = corners[0];
  for (const Vector3& c : corners) {
    min = glm::min(min, c);
    max = glm::max(max, c);
  }
  // A canvas drawn straight to the screen already has its world corners in
  // pixels; one drawn through a camera is projected by that camera. A nested
  // canvas is drawn the way its root canvas is.
  engine::ui::Canvas* canvas = rt->canvas() ? rt->canvas()->rootCanvas() : nullptr;
  // Without a canvas this step is skipped too, and the world corners are taken as pixels.
  if (canvas && !canvas->IsDrawnAsOverlay()) {
    const engine::Camera* camera = canvas->worldCamera();
    min = camera->WorldToScreenPoint(min);
    max = camera->WorldToScreenPoint(max);
  }
  return {min.x, min.y, max.x - min.x, max.y - min.y};
}

void ForEachCorner(const Bounds& bounds, const std::function<void(const Vector3&)>& action) {
  // Calling an empty std::function would throw, so a missing action does nothing.
  if (!action) return;
  const Vector3 c = bounds.center;
  const Vector3 e = bounds.extents;
  action({c.x + e.x, c.y + e.y, c.z + e.z});
  action({c.x - e.x, c.y + e.y, c.z + e.z});
  action({c.x - e.x, c.y - e.y, c.z + e.z});
  action({c.x + e.x, c.y - e.y, c.z + e.z});
  action({c.x + e.x, c.y - e.y, c.z - e.z});
  action({c.x + e.x, c.y + e.y, c.z - e.z});
  action({c.x - e.x, c.y + e.y, c.z - e.z});
  action({c.x - e.x, c.y - e.y, c.z - e.z});
}

Vector3 TransformExtents(const engine::Matrix4x4& m, const Vector3& extents) {
  return MathHelper::TransformExtents(m, extents);
}

Bounds TransformBounds(const engine::Matrix4x4& m, const Bounds& bounds) { return MathHelper::TransformBounds(m, bounds); }

Bounds GetLocalMeshBounds(const engine::Transform* targ) {
  // Each mesh box is added to this one, which is why the origin stays inside: a single mesh
  // spanning x 3 to 5 gives 0 to 5.
  Bounds result;  // at the local origin, with zero size
  if (!engine::IsPresent(targ)) return result;
  const engine::Matrix4x4 worldToLocal = targ->worldToLocalMatrix();
  const std::vector<engine::MeshFilter*> holders = targ->GetComponentsInChildren<engine::MeshFilter>(false);
  for (size_t i = holders.size(); i-- > 0;) {
    const engine::Mesh* mesh = holders[i]->sharedMesh();
    if (!engine::IsPresent(mesh)) continue;
    // From the mesh's own space through world space into targ's. The box is transformed, not the
    // vertices, so a rotated child can yield a box larger than its mesh needs.
    const engine::Matrix4x4 m = worldToLocal * holders[i]->transform()->localToWorldMatrix();
    result.Encapsulate(TransformBounds(m, mesh->bounds()));
  }
  return result;
}

bool IsPointInFrustrum(const engine::Camera* targ, const Vector3& point, float normBorder) {
  if (!engine::IsPresent(targ)) return false;
  const Vector3 v = targ->WorldToViewportPoint(point);
  // A border of 0.1 accepts x and y strictly between 0.1 and 0.9; from 0.5 upwards nothing can
  // pass. The z test rejects points behind the camera.
  return normBorder < v.x && v.x < 1.0f - normBorder && normBorder < v.y && v.y < 1.0f - normBorder && v.z > 0.0f;
}

bool IsInView(const engine::Camera* targ, const Vector3& worldPoint, float normPadding) {
  if (!engine::IsPresent(targ)) return false;
  const Vector3 v = targ->WorldToViewportPoint(worldPoint);
  // The opposite margin to IsPointInFrustrum: a padding of 0.1 accepts -0.1 to 1.1, the same as a
  // border of -0.1 there.
  return v.z > 0.0f && -normPadding < v.x && v.x < 1.0f + normPadding && -normPadding < v.y &&
         v.y < 1.0f + normPadding;
}

bool IsOnScreen(const Vector3& worldPos, const engine::Camera* camera) {
  if (!engine::IsPresent(camera)) return false;
  const Vector3 s = camera->WorldToScreenPoint(worldPos);
  return 0.0f <= s.x && s.x <= static_cast<float>(engine::Screen::width()) && 0.0f <= s.y &&
         s.y <= static_cast<float>(engine::Screen::height());
}

bool AreBoundsInView(const engine::Camera* targ, const Bounds& bounds) {
  if (!engine::IsPresent(targ)) return false;
  return engine::TestPlanesAABB(targ->CalculateFrustumPlanes(), bounds);
}

Bounds WorldToScreenBounds(const engine::Camera* cam, const Bounds& bounds) {
  Bounds result;
  if (!engine::IsPresent(cam)) return result;
  // Set before the corners are added, since the default box sits at the origin and would otherwise
  // pull the screen's zero point into the result.
  result.center = cam->WorldToScreenPoint(bounds.center);
  ForEachCorner(bounds, [&](const Vector3& corner) { result.Encapsulate(cam->WorldToScreenPoint(corner)); });
  return result;
}

bool IsInfrontOf(const engine::Transform* targ, const engine::Transform* other, float distanceOffset) {
  // For a forward of length 1 this is the distance along other's view axis; sideways offset does
  // not count. With other at the origin facing (0, 0, 1) and targ at (4, 0, 3) it is 3, so an
  // offset of 2 passes and an offset of 3 does not.
  return glm::dot(other->forward(), targ->position() - other->position()) > distanceOffset;
}

}  // namespace Extensions
