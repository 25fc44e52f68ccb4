#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace physics_internal {
struct Access;
struct BodyState;
}

// A simulated body. Dynamic bodies fall, collide and are pushed; kinematic
// bodies move only where code puts them and push dynamic ones. The body's
// shape is made of the colliders on its object and its children (down to the
// next Rigidbody). Moving its transform from code teleports the body; the
// simulation writes the body's pose back to the transform after each step.
// Every setter refuses non-finite values with a logged error.
class Rigidbody final : public Behaviour {
  ENGINE_TYPE(Rigidbody, Behaviour)

 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return _mass; }
  void SetMass(float mass);  // > 0
  // Linear drag: the share of velocity lost per second (0 = none).
  float drag() const { return _drag; }
  void SetDrag(float drag);
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);

  bool useGravity() const { return _useGravity; }
  void SetUseGravity(bool use);
  bool isKinematic() const { return _isKinematic; }
  // Switching in either direction clears the body's velocities.
  void SetIsKinematic(bool kinematic);

  ERigidbodyConstraints constraints() const { return _constraints; }
  void SetConstraints(ERigidbodyConstraints constraints);
  bool freezeRotation() const { return HasAny(_constraints, ERigidbodyConstraints::FREEZE_ROTATION); }
  void SetFreezeRotation(bool freeze);

  Vector3 velocity() const;
  // Frozen position axes stay at zero.
  void SetVelocity(const Vector3& velocity);
  // Radians per second around each world axis.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& velocity);
  // Velocity of the body at a world point (linear plus the turn's share).
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  // The body's pose as the simulation holds it.
  Vector3 position() const;
  Quaternion rotation() const;
  // Teleports body and transform at once.
  void SetPosition(const Vector3& position);
  void SetRotation(const Quaternion& rotation);
  // Moves the body to the pose at the next step; a kinematic body sweeps
  // there (pushing what is in the way), a dynamic one is placed there.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  // Centre of mass in the object's frame (from the colliders' volumes
  // unless set by code), and in the world.
  Vector3 centerOfMass() const;
  // Puts the centre of mass at a point of the object's frame, in place of
  // the volumes' centre; kept while the body's shape changes.
  void SetCenterOfMass(const Vector3& localPoint);
  Vector3 worldCenterOfMass() const;

  void AddForce(const Vector3& force, EForceMode mode = EForceMode::FORCE);
  void AddTorque(const Vector3& torque, EForceMode mode = EForceMode::FORCE);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, EForceMode mode = EForceMode::FORCE);
  void AddRelativeForce(const Vector3& localForce, EForceMode mode = EForceMode::FORCE);
  void AddRelativeTorque(const Vector3& localTorque, EForceMode mode = EForceMode::FORCE);

  // A sleeping body is not simulated until something touches or wakes it.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_internal::Access;
  bool Accept(const Vector3& v, const char* what) const;
  void ApplyMotionSettings();

  std::unique_ptr<physics_internal::BodyState> _state;
  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  ERigidbodyConstraints _constraints = ERigidbodyConstraints::NONE;
};

}  // namespace engine
