#pragma once

#include <cstdint>

namespace engine {

// Smooth, repeatable 1-D gradient noise in about [-1, 1]: the same seed
// and position always give the same value, so shakes replay in tests.
float GradientNoise1D(float x, uint32_t seed);

}  // namespace engine
