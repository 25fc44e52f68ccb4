/*
 * Holds the settings of a ragdoll-style joint and keeps the physics world informed of them.
 * Enabling the component adds it to the world, and disabling or destroying it takes it out. While
 * it is registered, changes to the connected body, frame, limits or collision flag reach the world
 * through Changed(); before that they are only stored. The projection settings are stored without
 * a notice.
 */
#include "engine/physics/CharacterJoint.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using physics_internal::IsFinite;

ENGINE_REGISTER_TYPE(CharacterJoint) {
  t.Property(
      "connectedBody", [](const CharacterJoint& j) { return j._connectedBody; },
      [](CharacterJoint& j, Ref<Rigidbody> body) { j.SetConnectedBody(body.Get()); });
  t.Property("anchor", &CharacterJoint::anchor, &CharacterJoint::SetAnchor);
  t.Property("axis", &CharacterJoint::axis, &CharacterJoint::SetAxis);
  t.Property("swingAxis", &CharacterJoint::swingAxis, &CharacterJoint::SetSwingAxis);
  // Limits one by one, as data files set them; the order is checked when the joint is built.
  auto limit = [](float CharacterJoint::*field) {
    // Each property gets its own setter, bound to one field, which checks only that the value is
    // finite. Comparing the pair here would make loading depend on order: going from the default
    // -20..70 to 80..90, the low limit of 80 would arrive while the high one is still 70.
    return [field](CharacterJoint& j, float degrees) {
      if (!std::isfinite(degrees)) {
        Log::Error("[CharacterJoint] non-finite limit refused on " + j.GetName());
        return;
      }
      j.*field = degrees;
      j.Changed();
    };
  };
  t.Property("lowTwistLimit", &CharacterJoint::lowTwistLimit, limit(&CharacterJoint::_lowTwistLimit));
  t.Property("highTwistLimit", &CharacterJoint::highTwistLimit, limit(&CharacterJoint::_highTwistLimit));
  t.Property("swing1Limit", &CharacterJoint::swing1Limit, limit(&CharacterJoint::_swing1Limit));
  t.Property("swing2Limit", &CharacterJoint::swing2Limit, limit(&CharacterJoint::_swing2Limit));
  t.Property("enableCollision", &CharacterJoint::enableCollision, &CharacterJoint::SetEnableCollision);
  t.Property("enableProjection", &CharacterJoint::enableProjection, &CharacterJoint::SetEnableProjection);
  t.Property("projectionDistance", &CharacterJoint::projectionDistance, &CharacterJoint::SetProjectionDistance);
}

// The state points back to its joint, so the joint must stay at one address for as long as the
// state is in use.
CharacterJoint::CharacterJoint() : _state(std::make_unique<physics_internal::JointState>()) { _state->owner = this; }

CharacterJoint::~CharacterJoint() {
  // Covers a joint that is deleted while still registered, so that the world is not left with a
  // dangling pointer. The world itself may already be gone, hence the null check.
  if (_state->registered)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveJoint(this);
}

void CharacterJoint::Changed() {
  if (_state->registered)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->JointChanged(this);
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
  _connectedBody = body;
  Changed();
}

void CharacterJoint::SetAnchor(const Vector3& anchor) {
  if (!IsFinite(anchor)) {
    Log::Error("[CharacterJoint] SetAnchor: non-finite anchor refused on " + GetName());
    return;
  }
  _anchor = anchor;
  Changed();
}

void CharacterJoint::SetAxis(const Vector3& axis) {
  // A near-zero vector gives no usable direction. The axis is stored as given, not normalised, so
  // axis() returns the caller's own length.
  if (!IsFinite(axis) || glm::length(axis) < 1e-6f) {
    Log::Error("[CharacterJoint] SetAxis: zero or non-finite axis refused on " + GetName());
    return;
  }
  _axis = axis;
  Changed();
}

void CharacterJoint::SetSwingAxis(const Vector3& axis) {
  if (!IsFinite(axis) || glm::length(axis) < 1e-6f) {
    Log::Error("[CharacterJoint] SetSwingAxis: zero or non-finite axis refused on " + GetName());
    return;
  }
  _swingAxis = axis;
  Changed();
}

void CharacterJoint::SetTwistLimits(float lowDegrees, float highDegrees) {
  // Both values are checked before either is stored, so a refused call leaves the old pair whole.
  // Equal limits pass. The finite checks are needed because a comparison with NaN is false and
  // would let it through.
  if (!std::isfinite(lowDegrees) || !std::isfinite(highDegrees) || lowDegrees > highDegrees) {
    Log::Error("[CharacterJoint] SetTwistLimits: limits must be finite with low <= high on " + GetName());
    return;
  }
  _lowTwistLimit = lowDegrees;
  _highTwistLimit = highDegrees;
  Changed();
}

void CharacterJoint::SetSwingLimits(float swing1Degrees, float swing2Degrees) {
  if (!std::isfinite(swing1Degrees) || !std::isfinite(swing2Degrees) || swing1Degrees < 0 || swing2Degrees < 0) {
    Log::Error("[CharacterJoint] SetSwingLimits: limits must be finite and not negative on " + GetName());
    return;
  }
  _swing1Limit = swing1Degrees;
  _swing2Limit = swing2Degrees;
  Changed();
}

void CharacterJoint::SetEnableCollision(bool enable) {
  _enableCollision = enable;
  Changed();
}

void CharacterJoint::SetProjectionDistance(float distance) {
  if (!std::isfinite(distance) || distance < 0) {
    Log::Error("[CharacterJoint] SetProjectionDistance: negative or non-finite distance refused on " + GetName());
    return;
  }
  _projectionDistance = distance;
}

void CharacterJoint::OnEnable() { PhysicsWorld::Get().AddJoint(this); }

void CharacterJoint::OnDisable() {
  // Uses Current() and not Get() as OnEnable does, since there may be no world left to remove the
  // joint from during teardown.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveJoint(this);
}

void CharacterJoint::OnDestroy() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveJoint(this);
}

}  // namespace engine
