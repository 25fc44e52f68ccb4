#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class Rigidbody;

namespace physics_internal {
struct Access;
struct JointState;
}

// A ball-and-socket joint with a cone limit, as for a ragdoll's limbs: it
// ties the Rigidbody on its own object to `connectedBody` (or to the world
// when none) at `anchor`. The limb twists around `axis` between the low and
// high twist limits and swings within swing1 (around `swingAxis`) and swing2
// (around axis x swingAxis). Limits are in degrees. With projection on, a
// limb that drifts more than `projectionDistance` from its anchor is put back.
class CharacterJoint final : public Behaviour {
  ENGINE_TYPE(CharacterJoint, Behaviour)

 public:
  CharacterJoint();
  ~CharacterJoint() override;

  Rigidbody* connectedBody() const { return _connectedBody.Get(); }
  void SetConnectedBody(Rigidbody* body);

  // In the object's local space.
  const Vector3& anchor() const { return _anchor; }
  void SetAnchor(const Vector3& anchor);
  const Vector3& axis() const { return _axis; }
  void SetAxis(const Vector3& axis);
  const Vector3& swingAxis() const { return _swingAxis; }
  void SetSwingAxis(const Vector3& axis);

  float lowTwistLimit() const { return _lowTwistLimit; }
  float highTwistLimit() const { return _highTwistLimit; }
  void SetTwistLimits(float lowDegrees, float highDegrees);
  float swing1Limit() const { return _swing1Limit; }
  float swing2Limit() const { return _swing2Limit; }
  void SetSwingLimits(float swing1Degrees, float swing2Degrees);

  bool enableCollision() const { return _enableCollision; }
  void SetEnableCollision(bool enable);
  bool enableProjection() const { return _enableProjection; }
  void SetEnableProjection(bool enable) { _enableProjection = enable; }
  float projectionDistance() const { return _projectionDistance; }
  void SetProjectionDistance(float distance);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_internal::Access;
  void Changed();

  std::unique_ptr<physics_internal::JointState> _state;
  Ref<Rigidbody> _connectedBody;
  Vector3 _anchor{0, 0, 0};
  Vector3 _axis{1, 0, 0};
  Vector3 _swingAxis{0, 1, 0};
  float _lowTwistLimit = -20.0f;
  float _highTwistLimit = 70.0f;
  float _swing1Limit = 40.0f;
  float _swing2Limit = 40.0f;
  bool _enableCollision = false;
  bool _enableProjection = false;
  float _projectionDistance = 0.1f;
};

}  // namespace engine
