#pragma once

#include "engine/math/Math.h"

namespace engine {

// The scene's lighting: one directional light and an ambient term.
class RenderSettings {
 public:
  // Unit vector pointing towards the light (default: up, a little to the
  // left and behind the default view).
  static Vector3 lightDirection();
  static void SetLightDirection(const Vector3& towardsLight);
  static Color lightColor();
  static void SetLightColor(const Color& c);
  static Color ambientLight();
  static void SetAmbientLight(const Color& c);
  static void Reset();
};

}  // namespace engine
