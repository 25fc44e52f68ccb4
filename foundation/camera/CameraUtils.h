#pragma once

#include "engine/math/Math.h"
#include "engine/render/Plane.h"

namespace engine {
class Camera;
}

namespace VeltoEngine {

class CameraUtils {
 public:
  // The point where the view ray through a viewport point (0 to 1 across
  // the view) meets the plane in front of the camera; false and the zero
  // vector when there is no camera or the ray misses.
  static bool ViewToWorldPositionOnPlane(const engine::Camera* camera, const engine::Vector2& viewportPoint,
                                         const engine::Plane& plane, engine::Vector3& worldPoint);
  // The distance along the ray to the plane, when it is hit in front.
  static bool RaycastPlane(const engine::Plane& plane, const engine::Vector3& origin, const engine::Vector3& direction,
                           float& enter);
};

}  // namespace VeltoEngine
