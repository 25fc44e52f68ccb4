#include "engine/render/Noise.h"

#include <cmath>

namespace engine {

namespace {
// A well-mixed hash of a lattice point, turned into a gradient in [-1, 1].
float Gradient(int32_t i, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u ^ (seed * 0x85EBCA77u + 0x165667B1u);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF) * 2.0f - 1.0f;
}

float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
}  // namespace

float GradientNoise1D(float x, uint32_t seed) {
  if (!std::isfinite(x)) return 0.0f;
  const float cell = std::floor(x);
  const int32_t i = static_cast<int32_t>(static_cast<int64_t>(cell) & 0x7FFFFFFF);
  const float t = x - cell;
  const float a = Gradient(i, seed) * t;
  const float b = Gradient(i + 1, seed) * (t - 1.0f);
  // The 1-D gradient sum peaks near 0.5; double it to fill about [-1, 1].
  return 2.0f * (a + (b - a) * Fade(t));
}

}  // namespace engine
