#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace engine {

// One member of the group the follow camera keeps in view.
struct FollowTarget {
  ENGINE_STRUCT(FollowTarget)
  Ref<Transform> target;
  float weight = 1.0f;  // pull on the group's centre; 0 or less leaves it out
  float radius = 1.0f;  // room kept around it
};

// Keeps a weighted group of targets in view. The camera keeps its
// rotation and backs off along its forward axis until the sphere around the
// group fits the narrower field of view (or sets the orthographic size),
// easing there over `damping` seconds. On top it adds a shake: smooth,
// repeatable noise of `amplitude` times `amplitudeGain` world units at
// `frequency` times `frequencyGain` per second along the camera's axes.
// Put it on the object of a Camera.
class FollowCamera final : public Behaviour {
  ENGINE_TYPE(FollowCamera, Behaviour)

 public:
  FollowCamera() = default;

  void SetTargets(std::vector<FollowTarget> targets) { _targets = std::move(targets); }
  void AddTarget(Transform* target, float weight = 1.0f, float radius = 1.0f);
  void RemoveTarget(Transform* target);
  void ClearTargets() { _targets.clear(); }
  const std::vector<FollowTarget>& targets() const { return _targets; }

  float damping = 0.5f;       // seconds; 0 snaps
  float framePadding = 1.1f;  // the group's radius is widened by this
  float minimumDistance = 1.0f;
  float maximumDistance = 1000.0f;

  float amplitude = 0.5f;
  float frequency = 1.0f;
  float amplitudeGain = 0.0f;  // 0: still; a shake raises it and lets it fall
  float frequencyGain = 1.0f;
  uint32_t noiseSeed = 7;

  // The weighted centre and the radius that holds every member's sphere;
  // false when no member counts.
  bool ComputeGroupSphere(Vector3& centre, float& radius) const;
  // Where the camera would sit to frame the group now (no easing, no noise).
  Vector3 FramingPosition() const;
  // Jumps to the framing position.
  void SnapToTargets();
  // The shake offset added in the last frame.
  const Vector3& noiseOffset() const { return _noiseOffset; }

 protected:
  void LateUpdate() override;

 private:
  float FramingDistance(float radius) const;

  std::vector<FollowTarget> _targets;
  bool _hasBase = false;
  Vector3 _base{0, 0, 0};
  Vector3 _noiseOffset{0, 0, 0};
  float _noiseTime = 0;
};

}  // namespace engine
