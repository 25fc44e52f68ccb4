#pragma once

#include <random>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

// Offset of a punch at progress t in [0, 1]: it swings toward `punch`, back
// past the start (by `elasticity` of the swing) and so on, `vibrato` swings
// per second, fading out linearly to zero at t = 1.
Vector3 PunchOffset(const Vector3& punch, float duration, int vibrato, float elasticity, float t);

// A shake: a path of random offsets, `vibrato` per second, each turned
// away from the last by up to `randomness` degrees, scaled by `strength`
// per axis and, with fadeOut, shrinking toward the end. The path ends at
// zero.
class ShakePath {
 public:
  ShakePath(const Vector3& strength, float duration, int vibrato, float randomness, bool fadeOut, std::mt19937& rng);
  // Offset at progress t in [0, 1].
  Vector3 At(float t) const;
  const std::vector<Vector3>& points() const { return _points; }

 private:
  std::vector<Vector3> _points;  // evenly spaced over [0, 1]; first and last are zero
};

}  // namespace engine
