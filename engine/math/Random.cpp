#include "engine/math/Random.h"

#include <cmath>
#include <random>

#include "engine/core/StaticReset.h"

namespace engine {

namespace {
// mt19937 gives the same sequence on every standard library; the mappings
// below are our own so that results do not depend on the library's
// distributions either.
std::mt19937& Generator() {
  static std::mt19937 generator(Random::DEFAULT_SEED);
  return generator;
}

// A uniform integer in [0, bound) without modulo bias (bound > 0).
uint64_t Below(uint64_t bound) {
  std::mt19937& g = Generator();
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  for (;;) {
    const uint64_t r = (static_cast<uint64_t>(g()) << 32) | static_cast<uint64_t>(g());
    if (r < limit) return r % bound;
  }
}
}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

float Random::value() {
  // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable and every
  // value is exact in single precision.
  const uint32_t bits = Generator()() >> 8;
  return static_cast<float>(bits) / 16777215.0f;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(Below(span)));
}

float Random::Range(float min, float max) {
  const float t = value();
  return min + (max - min) * t;
}

void Random::Reset() { InitState(DEFAULT_SEED); }

ENGINE_STATIC_RESET("Random", [] { Random::Reset(); });

}  // namespace engine
