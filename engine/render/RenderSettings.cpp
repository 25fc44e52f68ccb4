/*
 * Holds the scene's light direction, light colour and ambient colour as process-wide values, which
 * keep their last setting until Reset restores the defaults.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/StaticReset.h"

namespace engine {

namespace {
const Vector3 kDefaultLight = glm::normalize(Vector3(-0.3f, 1.0f, -0.5f));
Vector3 sLightDirection = kDefaultLight;
Color sLightColor{0.8f, 0.8f, 0.8f, 1};
Color sAmbient{0.35f, 0.35f, 0.38f, 1};
}  // namespace

ENGINE_STATIC_RESET("RenderSettings", [] { RenderSettings::Reset(); });

Vector3 RenderSettings::lightDirection() { return sLightDirection; }
void RenderSettings::SetLightDirection(const Vector3& towardsLight) {
  // Scales to unit length, so (0, 2, 0) is stored as (0, 1, 0). A vector of almost no length has
  // no direction and would divide by zero, so the previous light stays.
  const float len = glm::length(towardsLight);
  if (len > 1e-9f) sLightDirection = towardsLight / len;
}
Color RenderSettings::lightColor() { return sLightColor; }
void RenderSettings::SetLightColor(const Color& c) { sLightColor = c; }
Color RenderSettings::ambientLight() { return sAmbient; }
void RenderSettings::SetAmbientLight(const Color& c) { sAmbient = c; }

void RenderSettings::Reset() {
  sLightDirection = kDefaultLight;
  sLightColor = {0.8f, 0.8f, 0.8f, 1};
  sAmbient = {0.35f, 0.35f, 0.38f, 1};
}

}  // namespace engine
