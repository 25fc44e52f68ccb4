/*
 * Keeps a wheel's settings and hands out the readings that the PhysicsWorld's vehicle leaves in
 * `_state`. Setters check and store a value; those that alter the mounting geometry also tell the
 * world through SettingsChanged. Readings count only while `_state->vehicle` is set, so each
 * getter tests it first. The wheel joins the world in OnEnable and leaves it in OnDisable,
 * OnDestroy or the destructor.
 */
#include "engine/physics/WheelCollider.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using physics_internal::IsFinite;

ENGINE_REGISTER_TYPE(WheelCollider) {
  t.Property("center", &WheelCollider::center, &WheelCollider::SetCenter);
  t.Property("radius", &WheelCollider::radius, &WheelCollider::SetRadius);
  t.Property("suspensionDistance", &WheelCollider::suspensionDistance, &WheelCollider::SetSuspensionDistance);
  t.Property("suspensionSpring", &WheelCollider::suspensionSpring, &WheelCollider::SetSuspensionSpring);
  t.Property("suspensionDamper", &WheelCollider::suspensionDamper, &WheelCollider::SetSuspensionDamper);
  t.Property("grip", &WheelCollider::grip, &WheelCollider::SetGrip);
}

WheelCollider::WheelCollider() : _state(std::make_unique<physics_internal::WheelState>()) { _state->owner = this; }

WheelCollider::~WheelCollider() {
  if (_state->registered)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveWheel(this);
}

// `ok` carries the caller's range test; finiteness is tested here, so infinity is refused even
// where `value > 0` holds.
bool WheelCollider::Accept(float value, bool ok, const char* what) const {
  if (std::isfinite(value) && ok) return true;
  Log::Error(std::string(LOG_TAG) + what + ": " + std::to_string(value) + " refused on " + GetName());
  return false;
}

// A wheel that is not registered needs no notice, as its fields are stored already.
void WheelCollider::SettingsChanged() {
  if (_state->registered)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->WheelsChanged();
}

void WheelCollider::SetCenter(const Vector3& centre) {
  if (!IsFinite(centre)) {
    Log::Error(std::string(LOG_TAG) + "SetCenter: non-finite value refused on " + GetName());
    return;
  }
  _center = centre;
  SettingsChanged();
}

void WheelCollider::SetRadius(float radius) {
  if (!Accept(radius, radius > 0, "SetRadius")) return;
  _radius = radius;
  SettingsChanged();
}

void WheelCollider::SetSuspensionDistance(float distance) {
  if (!Accept(distance, distance > 0, "SetSuspensionDistance")) return;
  _suspensionDistance = distance;
  SettingsChanged();
}

// Stored without SettingsChanged, as are the damper, grip, torques and steering, so changing them
// often does not disturb the vehicle.
void WheelCollider::SetSuspensionSpring(float spring) {
  if (!Accept(spring, spring > 0, "SetSuspensionSpring")) return;
  _suspensionSpring = spring;
}

void WheelCollider::SetSuspensionDamper(float damper) {
  if (!Accept(damper, damper >= 0, "SetSuspensionDamper")) return;
  _suspensionDamper = damper;
}

void WheelCollider::SetGrip(float grip) {
  if (!Accept(grip, grip > 0, "SetGrip")) return;
  _grip = grip;
}

void WheelCollider::SetMotorTorque(float torque) {
  if (!Accept(torque, true, "SetMotorTorque")) return;
  _motorTorque = torque;
}

void WheelCollider::SetBrakeTorque(float torque) {
  if (!Accept(torque, torque >= 0, "SetBrakeTorque")) return;
  _brakeTorque = torque;
}

void WheelCollider::SetSteerAngle(float degrees) {
  if (!Accept(degrees, true, "SetSteerAngle")) return;
  _steerAngle = degrees;
}

// Without a vehicle the stored reading is not current, so zero is returned instead.
float WheelCollider::rpm() const { return _state->vehicle ? _state->rpm : 0.0f; }

bool WheelCollider::isGrounded() const { return _state->vehicle && _state->grounded; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  const physics_internal::WheelState& s = *_state;
  if (!s.vehicle || !s.grounded) return false;
  hit.point = s.point;
  hit.normal = s.normal;
  hit.forwardDir = s.forwardDir;
  hit.sidewaysDir = s.sidewaysDir;
  hit.force = s.force;
  hit.forwardSlip = s.forwardSlip;
  hit.collider = s.ground;
  return true;
}

// The world answers when it can. Otherwise the wheel is shown fully extended and without steer or
// spin: an upright mount point at height 1 with distance 0.3 puts the centre at 0.7.
void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  if (PhysicsWorld* w = PhysicsWorld::Current())
    if (w->WheelPose(*_state, position, rotation)) return;
  position = transform()->TransformPoint(_center) - transform()->up() * _suspensionDistance;
  rotation = transform()->rotation();
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  if (_state->vehicle) return _state->vehicle->body;
  // Not on a vehicle yet: the body it will join.
  for (Transform* t = transform(); t; t = t->parent()) {
    Rigidbody* body = t->gameObject()->GetComponent<Rigidbody>();
    // An inactive or disabled body does not end the search; the walk goes on to the parents and
    // may find an active one higher up.
    if (body && body->isActiveAndEnabled()) return body;
  }
  return nullptr;
}

void WheelCollider::OnEnable() { PhysicsWorld::Get().AddWheel(this); }

void WheelCollider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveWheel(this);
}

void WheelCollider::OnDestroy() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveWheel(this);
}

}  // namespace engine
