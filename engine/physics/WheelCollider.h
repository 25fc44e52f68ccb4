#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;

namespace physics_internal {
struct Access;
struct WheelState;
}

// What a wheel rests on after the last physics step.
struct WheelHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 1, 0};
  Vector3 forwardDir{0, 0, 1};   // the direction the wheel rolls
  Vector3 sidewaysDir{1, 0, 0};  // along its axle
  float force = 0;               // suspension force pressing it on the ground, newtons
  // The longitudinal force the wheel asks of the ground over the most the
  // tyre can carry before it slides (1 = at the grip limit), positive when
  // driving forward.
  float forwardSlip = 0;
  Collider* collider = nullptr;
};

// A wheel on a suspension, cast as a ray from its mount point straight down
// the body's up axis. It belongs to the nearest Rigidbody on its own object
// or an ancestor, which must be dynamic; the wheels of one body make one
// vehicle. The mount point is `center` in the wheel's object space, taken
// when the vehicle is built (when a wheel or its body joins, or a setting
// changes); at full extension the wheel's centre hangs `suspensionDistance`
// below it. Motor and brake torques act through the wheel's radius on the
// ground contact; a brake never turns the wheel backwards. Setters refuse
// non-finite or out-of-range values with a logged error.
class WheelCollider final : public Behaviour {
  ENGINE_TYPE(WheelCollider, Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[WheelCollider] ";

  WheelCollider();
  ~WheelCollider() override;

  const Vector3& center() const { return _center; }
  void SetCenter(const Vector3& centre);
  float radius() const { return _radius; }
  void SetRadius(float radius);  // > 0
  float suspensionDistance() const { return _suspensionDistance; }
  void SetSuspensionDistance(float distance);  // > 0
  // Spring rate in newtons per metre of compression, damper in newton seconds per metre.
  float suspensionSpring() const { return _suspensionSpring; }
  void SetSuspensionSpring(float spring);  // > 0
  float suspensionDamper() const { return _suspensionDamper; }
  void SetSuspensionDamper(float damper);  // >= 0
  // Tyre friction coefficient against the ground.
  float grip() const { return _grip; }
  void SetGrip(float grip);  // > 0

  // Newton metres; positive drives forward.
  float motorTorque() const { return _motorTorque; }
  void SetMotorTorque(float torque);
  float brakeTorque() const { return _brakeTorque; }
  void SetBrakeTorque(float torque);  // >= 0
  // Degrees about the body's up axis; positive turns to the right.
  float steerAngle() const { return _steerAngle; }
  void SetSteerAngle(float degrees);

  // Revolutions per minute, positive when rolling forward.
  float rpm() const;
  bool isGrounded() const;
  // False (and `hit` left alone) when the wheel is off the ground.
  bool GetGroundHit(WheelHit& hit) const;
  // Where the wheel's centre is and how it is turned (steer and spin).
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  // The body the wheel is mounted on (or will be at the next step), null when none.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_internal::Access;
  bool Accept(float value, bool ok, const char* what) const;
  void SettingsChanged();

  std::unique_ptr<physics_internal::WheelState> _state;
  Vector3 _center{0, 0, 0};
  float _radius = 0.5f;
  float _suspensionDistance = 0.3f;
  float _suspensionSpring = 35000.0f;
  float _suspensionDamper = 4500.0f;
  float _grip = 1.0f;
  float _motorTorque = 0;
  float _brakeTorque = 0;
  float _steerAngle = 0;
};

}  // namespace engine
