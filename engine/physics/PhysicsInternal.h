#pragma once

// Engine-internal state of the physics components, and conversions between
// the engine's maths types and the simulation library's. Included only by
// engine/physics sources.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/ColliderShape.h"

namespace engine {

class CharacterJoint;
class Collider;
class Rigidbody;
class Transform;
class WheelCollider;

namespace physics_internal {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return MakeQuaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

inline bool IsFinite(float f) { return std::isfinite(f); }
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool IsFinite(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  const btQuaternion r = t.getRotation();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(r.x()) &&
         std::isfinite(r.y()) && std::isfinite(r.z()) && std::isfinite(r.w());
}

// What a simulation object stands for; every object's user pointer is one.
enum class EObjectKind : uint8_t {
  BODY,      // a Rigidbody with its solid colliders
  STATIC,    // one collider without a body (solid or trigger)
  FOLLOWER,  // one trigger collider carried by a body
};

struct ObjectInfo {
  EObjectKind kind = EObjectKind::STATIC;
  Rigidbody* body = nullptr;      // BODY, FOLLOWER: the body
  Collider* collider = nullptr;   // STATIC, FOLLOWER: the collider
  uint32_t layers = 0;            // the layers of its colliders, as bits
  bool trigger = false;           // reports overlaps only
  bool hasBody = false;           // BODY, FOLLOWER
  bool dynamic = false;           // a non-kinematic body
  bool solid = false;             // BODY: has at least one solid collider
};

struct ColliderState {
  Collider* owner = nullptr;
  Transform* transform = nullptr;
  std::unique_ptr<btCollisionShape> shape;  // user pointer: this state
  ColliderShape geometry;
  Vector3 builtScale{1, 1, 1};
  // STATIC: a static body; FOLLOWER: a trigger moved with its body.
  std::unique_ptr<btCollisionObject> object;
  ObjectInfo info;
  Rigidbody* attached = nullptr;
  bool attachedAsSolid = false;
  // Pose of the volume relative to the body's transform (position, rotation).
  Vector3 poseInBody{0, 0, 0};
  Quaternion rotationInBody{1, 0, 0, 0};
  btTransform localToBody = btTransform::getIdentity();  // relative to the body's simulation frame
  int layer = 0;
  uint64_t syncedVersion = ~0ull;
  bool registered = false;
  bool dirty = true;
  bool inWorld = false;
  bool poseDirty = true;
  bool filterDirty = false;
  bool nanReported = false;
  size_t index = 0;
};

struct BodyState {
  // Takes every volume out of the body's shape, before the volumes change or go.
  void ClearShape() {
    if (compound)
      while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    body->setCollisionShape(&empty);
  }

  Rigidbody* owner = nullptr;
  Transform* transform = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  ObjectInfo info;
  std::vector<Collider*> solids;
  std::vector<Collider*> triggers;
  // The simulation frame (centre of mass) relative to the transform's pose.
  Vector3 com{0, 0, 0};
  // A centre of mass set by code, in place of the volumes' centre.
  std::optional<Vector3> customCom;
  std::optional<Vector3> movePosition;
  std::optional<Quaternion> moveRotation;
  uint64_t syncedVersion = ~0ull;
  bool registered = false;
  bool inWorld = false;
  bool placed = false;
  bool shapeDirty = true;
  bool filterDirty = false;
  bool poseDirty = true;
  bool movedThisStep = false;
  bool wasActive = true;
  bool wakeOnRefilter = false;
  bool nanReported = false;
  size_t index = 0;
};

struct JointState {
  CharacterJoint* owner = nullptr;
  std::unique_ptr<btConeTwistConstraint> constraint;
  Rigidbody* bodyA = nullptr;
  Rigidbody* bodyB = nullptr;
  bool registered = false;
  bool dirty = true;
  bool warned = false;
  // The joint's frame relative to each body's transform pose, fixed when
  // the joint is first built or changed.
  bool framesValid = false;
  btTransform frameInPoseA = btTransform::getIdentity();
  btTransform frameInPoseB = btTransform::getIdentity();
  size_t index = 0;
};

struct VehicleState;

// A wheel: its place in the raycast vehicle of its body, and what the last
// step found under it.
struct WheelState {
  WheelCollider* owner = nullptr;
  VehicleState* vehicle = nullptr;
  int wheelIndex = -1;
  bool registered = false;
  bool errorReported = false;
  // Kept across vehicle rebuilds, so the visual's spin does not jump.
  float rotation = 0;
  // Read back after each step.
  bool grounded = false;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 1, 0};
  Vector3 forwardDir{0, 0, 1};
  Vector3 sidewaysDir{1, 0, 0};
  float force = 0;
  float forwardSlip = 0;
  float rpm = 0;
  Collider* ground = nullptr;
  // The longitudinal force asked of the tyre in the last step.
  float driveForce = 0;
  size_t index = 0;
};

// The raycast vehicle made for a body with wheels.
struct VehicleState {
  Rigidbody* body = nullptr;
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::vector<WheelState*> wheels;
};

// Settings shared by the physics scene, kept across world rebuilds.
struct Settings {
  static Vector3 gravity;
  static bool queriesHitTriggers;
  static bool autoSimulation;
  static bool autoSyncTransforms;
  // Bit j of collidesWith[i]: layers i and j collide.
  static std::array<uint32_t, 32> collidesWith;

  static bool LayersCollide(int a, int b) { return (collidesWith[a & 31] >> (b & 31)) & 1u; }
  // True when some layer of set `a` collides with some layer of set `b`.
  static bool LayerSetsCollide(uint32_t a, uint32_t b) {
    while (a) {
      const int layer = std::countr_zero(a);
      if (collidesWith[layer] & b) return true;
      a &= a - 1;
    }
    return false;
  }
  static void Reset();
};

}  // namespace physics_internal
}  // namespace engine
