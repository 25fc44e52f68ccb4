#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

// A smooth closed path through the object's children (in order): a
// Catmull-Rom curve giving a position and a heading by distance along it.
// Distances past the end wrap around to the start.
class FrontEndPath final : public engine::Behaviour {
  ENGINE_TYPE(FrontEndPath, engine::Behaviour)

 public:
  static constexpr int STEPS_PER_SEGMENT = 10;

  void Awake() override;

  // Rebuilds the curve from the given points (the children at creation).
  void SetWaypoints(std::vector<engine::Vector3> points);

  float _pLength() const { return _length; }
  int _pSegmentCount() const { return static_cast<int>(_points.size()); }

  // The position a path unit along (unit = one segment), wrapped.
  engine::Vector3 PositionAtUnit(float unit) const;
  // The closest position to `point`, in path units, searching the whole
  // path with STEPS_PER_SEGMENT samples a segment.
  float FindClosestUnit(const engine::Vector3& point) const;
  float ToDistance(float unit) const;
  engine::Vector3 PositionAtDistance(float distance) const;
  engine::Quaternion OrientationAtDistance(float distance) const;

 private:
  float DistanceToUnit(float distance) const;

  std::vector<engine::Vector3> _points;
  // Arc length at each sample, STEPS_PER_SEGMENT a segment, closing sample last.
  std::vector<float> _sampleDistances;
  float _length = 0.0f;
};
