#pragma once

#include <cstdint>

namespace engine {

// The engine's shared random number generator. One seedable sequence for
// the whole process; tests seed it (the static reset puts it back to the
// start-up seed).
class Random {
 public:
  // Starts the sequence again from `seed`.
  static void InitState(uint32_t seed);

  // A uniform float in [0, 1], both ends included.
  static float value();
  // A uniform integer in [min, max); min when the range is empty.
  static int Range(int min, int max);
  // A uniform float in [min, max] (the ends may come in either order).
  static float Range(float min, float max);

  static void Reset();

  static constexpr uint32_t DEFAULT_SEED = 5489u;
};

}  // namespace engine
