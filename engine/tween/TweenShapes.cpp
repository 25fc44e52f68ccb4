/*
 * Computes the offsets behind punches and shakes. PunchOffset is a pure function of progress,
 * while ShakePath draws its random points once in the constructor and At only interpolates between
 * them, so a shake can be sampled in any order. Both get their number of swings from Swings.
 */
#include "engine/tween/TweenShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
int Swings(float duration, int vibrato) {
  // Half a second at 10 per second gives 5 swings; zero or negative input still gives one.
  return std::max(1, static_cast<int>(std::lround(std::max(duration, 0.0f) * static_cast<float>(std::max(vibrato, 1)))));
}

Vector3 RandomUnit(std::mt19937& rng) {
  // Three normal values favour no direction once normalized. Near-zero vectors are drawn again, up
  // to eight times, to avoid dividing by almost nothing.
  std::normal_distribution<float> n(0.0f, 1.0f);
  for (int i = 0; i < 8; ++i) {
    const Vector3 v(n(rng), n(rng), n(rng));
    const float len = glm::length(v);
    if (len > 1e-4f) return v / len;
  }
  return Vec3::Right;
}

// `from` turned toward a random direction by a random angle of up to
// `maxDegrees`.
Vector3 TurnRandomly(const Vector3& from, float maxDegrees, std::mt19937& rng) {
  std::uniform_real_distribution<float> angle(0.0f, std::max(maxDegrees, 0.0f));
  Vector3 axis = glm::cross(from, RandomUnit(rng));
  // A random vector almost parallel to `from` gives no usable axis, so the direction stays as it
  // is.
  if (glm::length(axis) < 1e-4f) return from;
  axis = glm::normalize(axis);
  return glm::normalize(glm::angleAxis(glm::radians(angle(rng)), axis) * from);
}
}  // namespace

Vector3 PunchOffset(const Vector3& punch, float duration, int vibrato, float elasticity, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float swings = static_cast<float>(Swings(duration, vibrato));
  // Each whole unit of phase is one swing. With 4 swings, t = 0.375 gives phase 1.5 and a wave of
  // -1; elasticity 0.5 and the fade of 0.625 turn that into -0.3125 of the punch.
  const float phase = t * swings;
  float wave = std::sin(static_cast<float>(std::numbers::pi) * phase);
  // Swings back past the start are scaled by the elasticity.
  if (static_cast<int>(std::floor(phase)) % 2 == 1) wave *= std::clamp(elasticity, 0.0f, 1.0f);
  return punch * (wave * (1 - t));
}

ShakePath::ShakePath(const Vector3& strength, float duration, int vibrato, float randomness, bool fadeOut,
                     std::mt19937& rng) {
  const int swings = Swings(duration, vibrato);
  _points.reserve(static_cast<size_t>(swings) + 2);
  _points.push_back(Vec3::Zero);
  Vector3 direction = RandomUnit(rng);
  for (int i = 0; i < swings; ++i) {
    // Five swings fade as 1, 0.8, 0.6, 0.4, 0.2.
    const float fade = fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(swings) : 1.0f;
    _points.push_back(direction * strength * fade);
    // The next swing goes roughly the other way.
    direction = TurnRandomly(-direction, randomness, rng);
  }
  _points.push_back(Vec3::Zero);
}

Vector3 ShakePath::At(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  const float x = t * static_cast<float>(_points.size() - 1);
  // At t = 1 the index would be the last point, which has no successor; capping it makes f = 1 and
  // lands exactly on that point.
  const size_t i = std::min(static_cast<size_t>(x), _points.size() - 2);
  const float f = x - static_cast<float>(i);
  return _points[i] + (_points[i + 1] - _points[i]) * f;
}

}  // namespace engine
