/*
 * Finds where a camera's view ray meets a plane: ViewToWorldPositionOnPlane makes the ray's
 * direction a unit vector and RaycastPlane solves for the distance along it.
 */
#include "foundation/camera/CameraUtils.h"

#include <cmath>

#include "engine/render/Camera.h"

namespace VeltoEngine {

bool CameraUtils::RaycastPlane(const engine::Plane& plane, const engine::Vector3& origin,
                               const engine::Vector3& direction, float& enter) {
  enter = 0;
  const float along = glm::dot(direction, plane.normal);
  if (along == 0.0f || !std::isfinite(along)) return false;  // parallel
  // For the normal (0, 1, 0) and distance -2, an origin at y = 5 looking straight down gives (-5 +
  // 2) / -1 = 3.
  enter = (-glm::dot(origin, plane.normal) - plane.distance) / along;
  return std::isfinite(enter) && enter > 0.0f;
}

bool CameraUtils::ViewToWorldPositionOnPlane(const engine::Camera* camera, const engine::Vector2& viewportPoint,
                                             const engine::Plane& plane, engine::Vector3& worldPoint) {
  worldPoint = {0, 0, 0};
  if (!engine::IsPresent(camera)) return false;
  const engine::Ray ray = camera->ViewportPointToRay(engine::Vector3(viewportPoint, 0.0f));
  const float length = glm::length(ray.direction);
  // Rejects a NaN length as well as zero, before the division below.
  if (!(length > 0.0f)) return false;
  const engine::Vector3 direction = ray.direction / length;
  float enter = 0;
  if (!RaycastPlane(plane, ray.origin, direction, enter)) return false;
  worldPoint = ray.origin + direction * enter;
  return true;
}

}  // namespace VeltoEngine
