#pragma once

#include "engine/math/Math.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class RectTransform;

// Conversions between screen points (pixels from the bottom-left corner)
// and points on a UI rectangle's plane. `camera` is the canvas's camera for
// camera-space canvases and nullptr for overlay canvases (whose world
// units are screen pixels).
namespace RectTransformUtility {

// Where the ray through the screen point meets the rectangle's plane;
// false when it runs parallel to the plane or meets it behind the camera.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector3& worldPoint);
// The same point in the rectangle's local space (its pivot at the origin).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera);
// A world point as a screen point.
Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);

}  // namespace RectTransformUtility

}  // namespace engine::ui
