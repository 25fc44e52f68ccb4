/*
 * Turns the child positions into a closed curve that can be followed at even speed. SetWaypoints
 * measures the curve in short steps and keeps the running length at each; ToDistance and
 * DistanceToUnit use that table to convert between path units and distance. The table must match
 * the points, so both are rebuilt together.
 */
#include "gameplay/frontend/FrontEndPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

ENGINE_REGISTER_TYPE(FrontEndPath) {}

void FrontEndPath::Awake() {
  std::vector<engine::Vector3> points;
  for (engine::Transform* child : transform()->children()) points.push_back(child->position());
  SetWaypoints(std::move(points));
}

void FrontEndPath::SetWaypoints(std::vector<engine::Vector3> points) {
  _points = std::move(points);
  _sampleDistances.clear();
  _length = 0.0f;
  // A single point has no length. The table stays empty, and the conversions then return 0.
  if (_points.size() < 2) return;
  const int samples = _pSegmentCount() * STEPS_PER_SEGMENT;
  engine::Vector3 previous = PositionAtUnit(0.0f);
  _sampleDistances.push_back(0.0f);
  for (int i = 1; i <= samples; ++i) {
    // The last sample wraps round to the first point and so closes the loop: 4 points give 41
    // entries.
    const engine::Vector3 p = PositionAtUnit(static_cast<float>(i) / STEPS_PER_SEGMENT);
    _length += glm::length(p - previous);
    _sampleDistances.push_back(_length);
    previous = p;
  }
}

engine::Vector3 FrontEndPath::PositionAtUnit(float unit) const {
  if (_points.empty()) return transform()->position();
  const int n = _pSegmentCount();
  if (n == 1) return _points.front();
  float wrapped = std::fmod(unit, static_cast<float>(n));
  // fmod keeps the sign, so negative units are shifted up: -0.5 on 4 segments becomes 3.5, halfway
  // along the last one.
  if (wrapped < 0.0f) wrapped += static_cast<float>(n);
  // Adding n to a tiny negative value can round to n itself, hence the cap.
  const int i = std::min(static_cast<int>(wrapped), n - 1);
  const float t = wrapped - static_cast<float>(i);
  auto at = [&](int k) { return _points[static_cast<size_t>(((k % n) + n) % n)]; };
  const engine::Vector3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
  const float t2 = t * t, t3 = t2 * t;
  // Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the bend.
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

float FrontEndPath::FindClosestUnit(const engine::Vector3& point) const {
  float best = 0.0f;
  float bestDistance = std::numeric_limits<float>::max();
  const int samples = _pSegmentCount() * STEPS_PER_SEGMENT;
  for (int i = 0; i < samples; ++i) {
    const float unit = static_cast<float>(i) / STEPS_PER_SEGMENT;
    const engine::Vector3 d = PositionAtUnit(unit) - point;
    const float squared = glm::dot(d, d);
    // A strict comparison, so the earliest sample wins a tie.
    if (squared < bestDistance) {
      bestDistance = squared;
      best = unit;
    }
  }
  return best;
}

float FrontEndPath::ToDistance(float unit) const {
  if (_sampleDistances.size() < 2) return 0.0f;
  const float samples = static_cast<float>(_sampleDistances.size() - 1);
  float wrapped = std::fmod(unit * STEPS_PER_SEGMENT, samples);
  if (wrapped < 0.0f) wrapped += samples;
  const size_t i = static_cast<size_t>(wrapped);
  const float f = wrapped - static_cast<float>(i);
  return _sampleDistances[i] + (_sampleDistances[std::min(i + 1, _sampleDistances.size() - 1)] - _sampleDistances[i]) * f;
}

float FrontEndPath::DistanceToUnit(float distance) const {
  if (_length <= 0.0f) return 0.0f;
  float wrapped = std::fmod(distance, _length);
  if (wrapped < 0.0f) wrapped += _length;
  // Finds the first sample beyond the distance and interpolates back from it. With samples at 0, 1
  // and 3, distance 2 lies halfway between entries 1 and 2, which gives unit 1.5 / 10 = 0.15.
  const auto it = std::upper_bound(_sampleDistances.begin(), _sampleDistances.end(), wrapped);
  const size_t hi = std::min(static_cast<size_t>(it - _sampleDistances.begin()), _sampleDistances.size() - 1);
  const size_t lo = hi == 0 ? 0 : hi - 1;
  const float span = _sampleDistances[hi] - _sampleDistances[lo];
  const float f = span > 0.0f ? (wrapped - _sampleDistances[lo]) / span : 0.0f;
  return (static_cast<float>(lo) + f) / STEPS_PER_SEGMENT;
}

engine::Vector3 FrontEndPath::PositionAtDistance(float distance) const {
  return PositionAtUnit(DistanceToUnit(distance));
}

engine::Quaternion FrontEndPath::OrientationAtDistance(float distance) const {
  const engine::Vector3 ahead = PositionAtDistance(distance + 0.05f) - PositionAtDistance(distance);
  // Without movement ahead there is no direction to normalize, so the identity rotation is
  // returned.
  if (glm::dot(ahead, ahead) < 1e-12f) return engine::Quaternion{1, 0, 0, 0};
  return engine::LookRotation(glm::normalize(ahead));
}
