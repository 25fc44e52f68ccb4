#pragma once

// The simulation behind the physics components (engine-internal): owns the
// Bullet world, keeps the registered colliders, bodies and joints in step
// with their scene objects, steps, and hands contact pairs to the tracker.

#include <memory>
#include <vector>

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

class CharacterJoint;
class Collider;
class Rigidbody;
class WheelCollider;

class PhysicsWorld {
 public:
  // The world, made on first use.
  static PhysicsWorld& Get();
  // The world if one exists.
  static PhysicsWorld* Current();
  // The Physics-stage step: the world, if one exists, steps by the fixed
  // delta unless automatic simulation is off.
  static void StepCurrent();
  // Drops the world and everything in it (static reset).
  static void Shutdown();

  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void AddCollider(Collider* collider);
  void RemoveCollider(Collider* collider);
  void ColliderChanged(Collider* collider);
  void AddBody(Rigidbody* body);
  void RemoveBody(Rigidbody* body);
  // Kinematic flag, mass or gravity switch changed: pairs are filtered anew.
  void BodyModeChanged(Rigidbody* body);
  void AddJoint(CharacterJoint* joint);
  void RemoveJoint(CharacterJoint* joint);
  void JointChanged(CharacterJoint* joint);
  void AddWheel(WheelCollider* wheel);
  void RemoveWheel(WheelCollider* wheel);
  // A wheel's mount or size changed: the vehicles are built anew.
  void WheelsChanged() { _wheelsDirty = true; }
  // A body's centre of mass was set by code.
  void CenterOfMassChanged(Rigidbody* body);
  // A built wheel's centre and turn; false when it is not on a vehicle.
  bool WheelPose(const physics_internal::WheelState& wheel, Vector3& position, Quaternion& rotation) const;
  // Every pair is filtered anew (the layer matrix changed).
  void RefilterAll() { _refilterAll = true; }
  void GravityChanged();

  // Applies pending structural changes, then transforms moved by code.
  void Sync();
  // One step: sync, simulate, joint projection, write-back, events.
  void Step(float dt);

  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
               bool hitTriggers, RaycastHit* hit);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                     uint32_t layerMask, bool hitTriggers);
  std::vector<Collider*> OverlapSphere(const Vector3& centre, float radius, uint32_t layerMask, bool hitTriggers);

  // The world pose of a registered collider's volume as the simulation holds it.
  btTransform ShapeWorldTransform(const physics_internal::ColliderState& state) const;
  // The collider behind a simulation object and a child index of its shape.
  static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
  // Static, or on a sleeping body: its contacts are not being updated.
  static bool IsAtRest(const Collider* collider);

 private:
  PhysicsWorld();

  void DetectChanges();
  void ApplyStructure();
  void ApplyPoses();
  void ApplyJoints();
  void BuildJoint(physics_internal::JointState& j);
  void WriteBack();
  void ProjectJoints();
  void ApplyWheels();
  void DriveWheels(float dt);
  void ReadWheels(float dt);
  void RemoveVehicleOf(const Rigidbody* body);

  void RebuildCollider(physics_internal::ColliderState& c);
  void DetachCollider(physics_internal::ColliderState& c);
  bool ResizeTriggerInPlace(physics_internal::ColliderState& c, const Vector3& scale);
  void RebuildBody(physics_internal::BodyState& b);
  void AddBodyToWorld(physics_internal::BodyState& b);
  void RemoveBodyFromWorld(physics_internal::BodyState& b);
  void AddObjectToWorld(physics_internal::ColliderState& c);
  void RemoveObjectFromWorld(physics_internal::ColliderState& c);
  void UpdateFollowers(physics_internal::BodyState& b);
  void PlaceBody(physics_internal::BodyState& b, bool wake);
  void RemoveJointConstraint(physics_internal::JointState& j);
  void RemoveConstraintsOf(const Rigidbody* body);
  void RefreshBodyInfo(physics_internal::BodyState& b);
  Rigidbody* ResolveBody(const Collider* collider) const;

  std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
  std::unique_ptr<btCollisionDispatcher> _dispatcher;
  std::unique_ptr<btDbvtBroadphase> _broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
  std::unique_ptr<btDiscreteDynamicsWorld> _world;
  std::unique_ptr<btOverlapFilterCallback> _filter;

  std::vector<physics_internal::ColliderState*> _colliders;
  std::vector<physics_internal::BodyState*> _bodies;
  std::vector<physics_internal::JointState*> _joints;
  std::vector<physics_internal::WheelState*> _wheels;
  std::vector<std::unique_ptr<physics_internal::VehicleState>> _vehicles;
  bool _wheelsDirty = false;
  ContactTracker _contacts;
  bool _structureDirty = false;
  bool _refilterAll = false;
  bool _aabbsStale = false;
  // The scene version at the start of the last sync that rebuilt nothing: a
  // sync at the same version has no poses or layers to take over.
  uint64_t _quietSceneVersion = ~0ull;

  struct Written {
    int depth;
    physics_internal::BodyState* body;
    btTransform pose;
  };
  std::vector<Written> _written;
};

namespace physics_internal {
// The engine-internal state of a component, for the physics sources.
struct Access {
  static ColliderState& Of(const Collider& c) { return *c._state; }
  static BodyState& Of(const Rigidbody& b) { return *b._state; }
  static JointState& Of(const CharacterJoint& j) { return *j._state; }
  static WheelState& Of(const WheelCollider& w) { return *w._state; }
};
}  // namespace physics_internal

}  // namespace engine
