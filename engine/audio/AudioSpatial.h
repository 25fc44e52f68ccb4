#pragma once

#include "engine/math/Math.h"

namespace engine {

// How a 3D sound fades with distance.
enum class AudioRolloffMode {
  Logarithmic,  // minDistance / distance beyond minDistance
  Linear,       // straight down to silence at maxDistance
  Custom,       // treated as Logarithmic
};

struct SpatialInput {
  Vector3 sourcePosition{0, 0, 0};
  Vector3 listenerPosition{0, 0, 0};
  Quaternion listenerRotation{1, 0, 0, 0};
  float spatialBlend = 0;  // 0 = 2D, 1 = 3D
  float panStereo = 0;     // -1 left .. 1 right, for the 2D part
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloff = AudioRolloffMode::Logarithmic;
};

struct SpatialResult {
  float attenuation = 1;
  Vector3 direction{0, 0, 1};  // listener frame, +z ahead
};

// Gain from distance and the direction to pan toward, blended between the
// 2D (panned, no distance) and the 3D (positioned) forms.
SpatialResult ComputeSpatial(const SpatialInput& in);

float DistanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloffMode mode);

}  // namespace engine
