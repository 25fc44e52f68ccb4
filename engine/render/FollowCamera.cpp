/*
 * Each LateUpdate finds the sphere around the targets, works out how far back the camera must sit
 * to see it, eases a base position there and adds the shake. The base is stored apart from the
 * transform, so the shake never feeds back into the easing. Rotation is only read, and without a
 * usable target the base stays put while the shake goes on.
 */
#include "engine/render/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Noise.h"

namespace engine {

ENGINE_REGISTER_STRUCT(FollowTarget) {
  t.Field("target", &FollowTarget::target);
  t.Field("weight", &FollowTarget::weight);
  t.Field("radius", &FollowTarget::radius);
}

ENGINE_REGISTER_TYPE(FollowCamera) {
  t.Field("targets", &FollowCamera::_targets);
  t.Field("damping", &FollowCamera::damping);
  t.Field("framePadding", &FollowCamera::framePadding);
  t.Field("minimumDistance", &FollowCamera::minimumDistance);
  t.Field("maximumDistance", &FollowCamera::maximumDistance);
  t.Field("amplitude", &FollowCamera::amplitude);
  t.Field("frequency", &FollowCamera::frequency);
  t.Field("amplitudeGain", &FollowCamera::amplitudeGain);
  t.Field("frequencyGain", &FollowCamera::frequencyGain);
}

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

void FollowCamera::AddTarget(Transform* target, float weight, float radius) {
  _targets.push_back({Ref<Transform>(target), weight, radius});
}

void FollowCamera::RemoveTarget(Transform* target) {
  // Removes every entry for this target; passing null removes the entries whose target is null.
  _targets.erase(std::remove_if(_targets.begin(), _targets.end(),
                                [&](const FollowTarget& t) { return t.target.Get() == target; }),
                 _targets.end());
}

bool FollowCamera::ComputeGroupSphere(Vector3& centre, float& radius) const {
  Vector3 sum(0);
  float weights = 0;
  for (const FollowTarget& t : _targets) {
    const Transform* tr = t.target.Get();
    // Written as a negation so that a NaN weight is left out too.
    if (!tr || !(t.weight > 0)) continue;
    sum += tr->position() * t.weight;
    weights += t.weight;
  }
  if (!(weights > 0)) return false;
  centre = sum / weights;
  radius = 0;
  for (const FollowTarget& t : _targets) {
    const Transform* tr = t.target.Get();
    if (!tr || !(t.weight > 0)) continue;
    // Needs the finished centre, hence a second pass. Weight moves the centre but does not shrink
    // the room: targets at x = 0 (weight 1) and x = 4 (weight 3), both of radius 1, give centre 3
    // and radius 4.
    radius = std::max(radius, glm::length(tr->position() - centre) + std::max(0.0f, t.radius));
  }
  return true;
}

float FollowCamera::FramingDistance(float radius) const {
  const float r = radius * std::max(framePadding, 0.0f);
  const Camera* camera = GetComponent<Camera>();
  float distance;
  if (camera && camera->orthographic()) {
    // Distance does not change the size in an orthographic view; this just keeps the whole sphere
    // beyond the near plane.
    distance = 2.0f * r + camera->nearClipPlane();
  } else {
    const float fov = camera ? camera->fieldOfView() : 60.0f;
    const float aspect = camera ? camera->aspect() : 16.0f / 9.0f;
    const float halfV = fov * kDegToRad * 0.5f;
    const float halfH = std::atan(std::tan(halfV) * aspect);
    const float half = std::min(halfV, halfH);
    // Sine, not tangent, because the view's edge touches the sphere's side. With 60 degrees
    // vertical in a wide view, half is 30 degrees, so r = 5 needs distance 10.
    distance = r / std::sin(half);
  }
  // Raises a maximum below the minimum, since clamp needs ordered limits.
  return std::clamp(distance, minimumDistance, std::max(minimumDistance, maximumDistance));
}

Vector3 FollowCamera::FramingPosition() const {
  Vector3 centre;
  float radius = 0;
  // Prefers the base, as the transform's position includes the last shake.
  if (!ComputeGroupSphere(centre, radius)) return _hasBase ? _base : transform()->position();
  return centre - transform()->forward() * FramingDistance(radius);
}

void FollowCamera::SnapToTargets() {
  _base = FramingPosition();
  _hasBase = true;
  transform()->SetPosition(_base + _noiseOffset);
}

void FollowCamera::LateUpdate() {
  const float dt = Time::deltaTime();
  Vector3 centre;
  float radius = 0;
  const bool framed = ComputeGroupSphere(centre, radius);
  const bool first = !_hasBase;
  if (first) {
    _base = framed ? centre - transform()->forward() * FramingDistance(radius) : transform()->position();
    _hasBase = true;
  } else if (framed) {
    const Vector3 goal = centre - transform()->forward() * FramingDistance(radius);
    // Exponential easing depends on elapsed time, not frame count: with damping 0.5, one step of
    // 0.5 s or two of 0.25 s both close about 63% of the gap to a fixed goal.
    const float follow = damping > 0 ? 1.0f - std::exp(-dt / damping) : 1.0f;
    _base += (goal - _base) * follow;
  }
  if (Camera* camera = GetComponent<Camera>(); camera && camera->orthographic() && framed) {
    const float r = radius * std::max(framePadding, 0.0f);
    // The size is half the height, and half the width is size times aspect, so a narrow view needs
    // more: r = 4 at aspect 0.5 needs 8.
    const float wanted = std::max(r, r / std::max(camera->aspect(), 1e-3f));
    const float follow = damping > 0 && !first ? 1.0f - std::exp(-dt / damping) : 1.0f;
    camera->SetOrthographicSize(camera->orthographicSize() + (wanted - camera->orthographicSize()) * follow);
  }

  // Adding up the phase lets the frequency change without a jump in the noise.
  _noiseTime += dt * frequency * frequencyGain;
  const float gain = amplitude * amplitudeGain;
  if (gain != 0.0f) {
    const Transform* t = transform();
    // Neighbouring seeds give each axis its own noise; the forward axis gets half the strength.
    _noiseOffset = t->right() * (GradientNoise1D(_noiseTime, noiseSeed) * gain) +
                   t->up() * (GradientNoise1D(_noiseTime, noiseSeed + 1) * gain) +
                   t->forward() * (GradientNoise1D(_noiseTime, noiseSeed + 2) * gain * 0.5f);
  } else {
    _noiseOffset = Vec3::Zero;
  }
  transform()->SetPosition(_base + _noiseOffset);
}

}  // namespace engine
