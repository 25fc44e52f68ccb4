/*
 * Casts a ray through a screen point onto a rectangle's plane and builds the other tests on the
 * hit: world point, then local point, then containment. A failure at one step fails the steps
 * above it, and the output point is then zero.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Ray.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui::RectTransformUtility {

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector3& worldPoint) {
  worldPoint = Vector3(0, 0, 0);
  rect.rect();  // brings the rectangle's placement up to date
  const Transform* t = rect.transform();
  const Vector3 planePoint = t->position();
  const Vector3 normal = t->rotation() * Vec3::Forward;
  Ray ray;
  if (camera) {
    ray = camera->ScreenPointToRay(Vector3(screenPoint, 0));
  } else {
    // The ray starts at z = -100, so a plane that the line meets before that start gives a
    // negative distance and is refused below.
    ray.origin = Vector3(screenPoint.x, screenPoint.y, -100.0f);
    ray.direction = Vec3::Forward;
  }
  const float denom = glm::dot(normal, ray.direction);
  // Guards the division below, which has no usable result when the ray runs almost along the
  // plane.
  if (std::abs(denom) < 1e-8f) return false;
  const float distance = glm::dot(planePoint - ray.origin, normal) / denom;
  if (!std::isfinite(distance) || distance < 0) return false;
  worldPoint = ray.GetPoint(distance);
  return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector2& localPoint) {
  localPoint = Vector2(0, 0);
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  const Vector3 local = rect.transform()->InverseTransformPoint(world);
  localPoint = Vector2(local.x, local.y);
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera) {
  Vector2 local;
  // The local point and rect() both have the pivot as origin, so they compare directly.
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && RectContains(rect.rect(), local);
}

Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint) {
  if (!camera) return {worldPoint.x, worldPoint.y};
  const Vector3 s = camera->WorldToScreenPoint(worldPoint);
  return {s.x, s.y};
}

}  // namespace engine::ui::RectTransformUtility
