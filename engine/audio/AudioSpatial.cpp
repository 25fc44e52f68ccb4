/*
 * Works out, from plain values and without any state, how loud a source is at the listener and
 * from which direction it should seem to come.
 */
#include "engine/audio/AudioSpatial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/reflect/TypeInfo.h"

namespace engine {

// Sound data names the roll-off by its member name.
ENGINE_REGISTER_ENUM(AudioRolloffMode, {{"Logarithmic", AudioRolloffMode::Logarithmic},
                                        {"Linear", AudioRolloffMode::Linear},
                                        {"Custom", AudioRolloffMode::Custom}});

// The floor on the minimum avoids dividing by zero, and the maximum is never below it. With 1 and
// 5, distance 3 gives 0.5 when linear and 1/3 otherwise. Beyond the maximum the non-linear gain
// holds at minimum / maximum.
float DistanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloffMode mode) {
  const float minD = std::max(minDistance, 1e-4f);
  const float maxD = std::max(maxDistance, minD);
  const float d = std::clamp(distance, minD, maxD);
  if (mode == AudioRolloffMode::Linear) return maxD > minD ? 1 - (d - minD) / (maxD - minD) : 1.0f;
  return minD / d;
}

SpatialResult ComputeSpatial(const SpatialInput& in) {
  const float blend = std::clamp(in.spatialBlend, 0.0f, 1.0f);
  const float pan = std::clamp(in.panStereo, -1.0f, 1.0f);
  // Pan -1 to 1 becomes -90 to 90 degrees around the listener.
  const float angle = pan * static_cast<float>(std::numbers::pi) / 2;
  const Vector3 flat(std::sin(angle), 0, std::cos(angle));

  SpatialResult out;
  if (blend <= 0) {
    out.direction = flat;
    return out;
  }
  const Vector3 offset = glm::inverse(in.listenerRotation) * (in.sourcePosition - in.listenerPosition);
  const float distance = glm::length(offset);
  const Vector3 towards = distance > 1e-5f ? offset / distance : Vector3(0, 0, 1);
  const float attenuation = DistanceAttenuation(distance, in.minDistance, in.maxDistance, in.rolloff);
  // Attenuation 0.2 at blend 0.5 gives 0.6.
  out.attenuation = 1 + (attenuation - 1) * blend;
  const Vector3 mixed = flat * (1 - blend) + towards * blend;
  // Opposite directions can cancel at blend 0.5; straight ahead replaces the zero vector, which
  // cannot be normalized.
  out.direction = glm::length(mixed) > 1e-4f ? glm::normalize(mixed) : Vector3(0, 0, 1);
  return out;
}

}  // namespace engine
