/*
 * Draws its own transform toward a target's position and Euler angles, one smoothing step at a
 * time. Update, FixedUpdate and LateUpdate each compare _updateType with their own phase, so at
 * most one of them drives Step. Step reads both transforms, smooths six channels, each with its
 * own type and parameter, and writes the results back.
 */
#include "foundation/transforms/SmoothedTransform.h"

#include <cmath>

#include "engine/core/Time.h"
#include "foundation/math/MathHelper.h"

ENGINE_REGISTER_ENUM(VeltoEngine::EUpdateType, {{"UPDATE", 0}, {"FIXED_UPDATE", 1}, {"LATE_UPDATE", 2}, {"MANUAL", 3}});
ENGINE_REGISTER_ENUM(SmoothedTransform::ESmoothingType, {{"IGNORE", 0}, {"NO_SMOOTH", 1}, {"EXP", 2}, {"LAMBDA", 3}});

ENGINE_REGISTER_STRUCT(SmoothedTransform::SmoothingSpec) {
  t.Field("_type", &SmoothedTransform::SmoothingSpec::_type);
  t.Field("_param", &SmoothedTransform::SmoothingSpec::_param);
}

ENGINE_REGISTER_TYPE(SmoothedTransform) {
  t.Field("_targetTransform", &SmoothedTransform::_targetTransform);
  t.Field("_updateType", &SmoothedTransform::_updateType);
  t.Field("_smoothingSpecPosX", &SmoothedTransform::_smoothingSpecPosX);
  t.Field("_smoothingSpecPosY", &SmoothedTransform::_smoothingSpecPosY);
  t.Field("_smoothingSpecPosZ", &SmoothedTransform::_smoothingSpecPosZ);
  t.Field("_smoothingSpecRotX", &SmoothedTransform::_smoothingSpecRotX);
  t.Field("_smoothingSpecRotY", &SmoothedTransform::_smoothingSpecRotY);
  t.Field("_smoothingSpecRotZ", &SmoothedTransform::_smoothingSpecRotZ);
}

// A null target is accepted; Step then leaves the transform where it is.
void SmoothedTransform::SetTarget(engine::Transform* newTarget) {
  if (_targetTransform.Get() != newTarget) _targetTransform = newTarget;
}

float SmoothedTransform::SmoothLinear(float current, float target, ESmoothingType type, float param, float dt) {
  switch (type) {
    case ESmoothingType::NO_SMOOTH: return target;
    // Covers the fraction param of the gap per step, whatever dt is: from 10 toward 20 with 0.25
    // gives 12.5. The pace therefore follows the step rate, unlike the next case, which passes dt
    // on.
    case ESmoothingType::EXP: return current - (current - target) * param;
    case ESmoothingType::LAMBDA: return MathHelper::LambdaApproach(current, target, param, dt);
    // Leaves the channel at its current value.
    default: return current;
  }
}

// Smooths the difference toward zero and adds the target back, so the turn takes the short way
// round: from 350 toward 10 the difference 340 becomes -20, and EXP with 0.5 gives -10 + 10 = 0.
float SmoothedTransform::SmoothAngular(float current, float target, ESmoothingType type, float param, float dt) {
  // Into [-180, 180] by whole turns; fmod keeps a huge angle from a long
  // loop and an infinite one (which gives NaN) from an endless one.
  float difference = std::fmod(current - target, 360.0f);
  // fmod leaves less than one full turn either way, so a single correction is enough.
  if (difference > 180.0f) difference -= 360.0f;
  if (difference < -180.0f) difference += 360.0f;
  // The result may differ from current by whole turns even when the channel is left alone, which
  // is still the same angle.
  return SmoothLinear(difference, 0.0f, type, param, dt) + target;
}

void SmoothedTransform::Update() {
  if (_updateType == VeltoEngine::EUpdateType::UPDATE) Step(engine::Time::deltaTime());
}

void SmoothedTransform::FixedUpdate() {
  if (_updateType == VeltoEngine::EUpdateType::FIXED_UPDATE) Step(engine::Time::fixedDeltaTime());
}

void SmoothedTransform::LateUpdate() {
  if (_updateType == VeltoEngine::EUpdateType::LATE_UPDATE) Step(engine::Time::deltaTime());
}

void SmoothedTransform::Step(float dt) {
  engine::Transform* target = _targetTransform.Get();
  engine::Transform* self = transform();
  if (!target || !self) return;
  // All reads come before the writes, so setting the position cannot affect the angles computed in
  // this step.
  const engine::Vector3 targetPosition = target->position();
  const engine::Vector3 targetAngles = target->eulerAngles();
  const engine::Vector3 position = self->position();
  const engine::Vector3 angles = self->eulerAngles();
  const engine::Vector3 newPosition{
      SmoothLinear(position.x, targetPosition.x, _smoothingSpecPosX._type, _smoothingSpecPosX._param, dt),
      SmoothLinear(position.y, targetPosition.y, _smoothingSpecPosY._type, _smoothingSpecPosY._param, dt),
      SmoothLinear(position.z, targetPosition.z, _smoothingSpecPosZ._type, _smoothingSpecPosZ._param, dt)};
  const engine::Vector3 newAngles{
      SmoothAngular(angles.x, targetAngles.x, _smoothingSpecRotX._type, _smoothingSpecRotX._param, dt),
      SmoothAngular(angles.y, targetAngles.y, _smoothingSpecRotY._type, _smoothingSpecRotY._param, dt),
      SmoothAngular(angles.z, targetAngles.z, _smoothingSpecRotZ._type, _smoothingSpecRotZ._param, dt)};
  // A non-finite value never reaches the transform.
  auto finite = [](const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  // Position and angles are tested separately: a bad angle drops all three angles but still lets
  // the position move.
  if (finite(newPosition)) self->SetPosition(newPosition);
  if (finite(newAngles)) self->SetEulerAngles(newAngles);
}
