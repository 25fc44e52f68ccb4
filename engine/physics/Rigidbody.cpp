/*
 * Wraps a Bullet rigid body as an engine component, with the settings held in fields and the live
 * motion held in the body inside `_state`. Setters for mass, drag, gravity, mode and constraints
 * store a field, then call ApplyMotionSettings, which writes the whole set to Bullet again.
 * Velocity and force calls go straight to the body, while position and rotation setters write the
 * transform and the Move calls leave a target in `_state`. Bullet places a body by its centre of
 * mass, so poses are shifted by `com` on the way out. OnEnable adds the body to the PhysicsWorld;
 * OnDisable, OnDestroy and the destructor take it out.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using physics_internal::FromBt;
using physics_internal::IsFinite;
using physics_internal::Settings;
using physics_internal::ToBt;

// Bound to the setters rather than the fields, so a value written through a property meets the
// same checks and reaches Bullet.
ENGINE_REGISTER_TYPE(Rigidbody) {
  t.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass);
  t.Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag);
  t.Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag);
  t.Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity);
  t.Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic);
  t.Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints);
}

// One bit per axis, and the group names are sums: FREEZE_POSITION is 2 + 4 + 8 = 14,
// FREEZE_ROTATION is 16 + 32 + 64 = 112, FREEZE_ALL is 14 + 112 = 126.
ENGINE_REGISTER_ENUM(ERigidbodyConstraints,
                     {{"NONE", 0},
                      {"FREEZE_POSITION_X", 2},
                      {"FREEZE_POSITION_Y", 4},
                      {"FREEZE_POSITION_Z", 8},
                      {"FREEZE_ROTATION_X", 16},
                      {"FREEZE_ROTATION_Y", 32},
                      {"FREEZE_ROTATION_Z", 64},
                      {"FREEZE_POSITION", 14},
                      {"FREEZE_ROTATION", 112},
                      {"FREEZE_ALL", 126}});

namespace {
// Drag as a share of velocity lost per second, turned into the library's
// per-step damping so that one step keeps 1 / (1 + drag * dt) of the speed.
btScalar DampingFor(float drag) {
  // The floor keeps the division by dt below finite when the step length is zero.
  const double dt = std::max(1e-6, static_cast<double>(Time::fixedDeltaTime()));
  // Bullet multiplies velocity by (1 - damping)^dt each step, so the exponent -1/dt cancels its
  // dt. With drag 1 and dt 0.02, keep is 1.02^-50, about 0.372, and damping about 0.628; one step
  // then keeps 0.372^0.02, about 0.980, which is 1 / 1.02.
  const double keep = std::pow(1.0 + static_cast<double>(drag) * dt, -1.0 / dt);
  return static_cast<btScalar>(std::clamp(1.0 - keep, 0.0, 1.0));
}

// Bullet multiplies motion by this vector per axis, so 0 locks an axis and 1 leaves it free: a
// frozen Y alone gives (1, 0, 1).
btVector3 Factor(ERigidbodyConstraints c, ERigidbodyConstraints x, ERigidbodyConstraints y, ERigidbodyConstraints z) {
  return btVector3(HasAny(c, x) ? 0 : 1, HasAny(c, y) ? 0 : 1, HasAny(c, z) ? 0 : 1);
}
}  // namespace

// The body starts on the placeholder shape `empty`, with the inertia that ApplyMotionSettings
// gives a shapeless body of mass 1. The user pointer leads from a Bullet object back to this
// component through `info`, which lives in `_state` and so keeps its address as long as the body
// does.
Rigidbody::Rigidbody() : _state(std::make_unique<physics_internal::BodyState>()) {
  auto& s = *_state;
  s.owner = this;
  btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, &s.empty, btVector3(0.4f, 0.4f, 0.4f));
  s.body = std::make_unique<btRigidBody>(info);
  s.info.kind = physics_internal::EObjectKind::BODY;
  s.info.body = this;
  s.info.hasBody = true;
  s.body->setUserPointer(&s.info);
  ApplyMotionSettings();
}

// Runs before `_state` is freed, so the world lets go of the body while it still exists. Current()
// may return null, and then there is nothing to leave.
Rigidbody::~Rigidbody() {
  if (_state->registered)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

bool Rigidbody::Accept(const Vector3& v, const char* what) const {
  if (IsFinite(v)) return true;
  Log::Error(std::string("[Rigidbody] ") + what + ": non-finite value refused on " + GetName());
  return false;
}

// Works from the fields alone, so it can be called again after any change. Order matters:
// setGravity turns the acceleration into a force with the body's current mass, and
// updateInertiaTensor reads the local inertia, so both follow setMassProps.
void Rigidbody::ApplyMotionSettings() {
  btRigidBody& rb = *_state->body;
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (_isKinematic) {
    // Mass 0 makes Bullet set the static flag by itself; the `flags` copy taken earlier lacks it,
    // so writing the flags afterwards removes it again.
    rb.setMassProps(0, btVector3(0, 0, 0));
    // Kinematic without the static flag, so that the library works out its
    // velocity from its moves and lets it sleep when it stops.
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    btVector3 inertia(0.4f * _mass, 0.4f * _mass, 0.4f * _mass);
    const btCollisionShape* shape = rb.getCollisionShape();
    if (shape && shape != &_state->empty) shape->calculateLocalInertia(_mass, inertia);
    rb.setCollisionFlags(flags);
    rb.setMassProps(_mass, inertia);
  }
  rb.updateInertiaTensor();
  if (!_isKinematic && _useGravity) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(ToBt(Settings::gravity));
  } else {
    // Without this flag Bullet gives the body the world's gravity when it is added to the world or
    // when the world's gravity changes, undoing the zero set here.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  using C = ERigidbodyConstraints;
  rb.setLinearFactor(Factor(_constraints, C::FREEZE_POSITION_X, C::FREEZE_POSITION_Y, C::FREEZE_POSITION_Z));
  rb.setAngularFactor(Factor(_constraints, C::FREEZE_ROTATION_X, C::FREEZE_ROTATION_Y, C::FREEZE_ROTATION_Z));
  rb.setDamping(DampingFor(_drag), DampingFor(_angularDrag));
  _state->info.dynamic = !_isKinematic;
}

// NaN compares false with `<= 0`, so the isfinite test is what stops it. Zero is refused because
// Bullet takes a massless body as immovable. On a kinematic body the mass is kept and takes effect
// once it turns dynamic.
void Rigidbody::SetMass(float mass) {
  if (!std::isfinite(mass) || mass <= 0) {
    Log::Error("[Rigidbody] SetMass: mass must be positive and finite on " + GetName());
    return;
  }
  _mass = mass;
  ApplyMotionSettings();
}

void Rigidbody::SetDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    Log::Error("[Rigidbody] SetDrag: negative or non-finite drag refused on " + GetName());
    return;
  }
  _drag = drag;
  ApplyMotionSettings();
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    Log::Error("[Rigidbody] SetAngularDrag: negative or non-finite drag refused on " + GetName());
    return;
  }
  _angularDrag = drag;
  ApplyMotionSettings();
}

// Turning gravity on wakes the body, since a sleeping one would hang where it is. On a kinematic
// body the choice is only stored for its return to dynamic.
void Rigidbody::SetUseGravity(bool use) {
  if (_useGravity == use) return;
  _useGravity = use;
  ApplyMotionSettings();
  if (use) WakeUp();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (_isKinematic == kinematic) return;
  _isKinematic = kinematic;
  btRigidBody& rb = *_state->body;
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  // Bullet keeps these apart from the plain velocities, so they are cleared too or the old motion
  // would linger in them.
  rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  ApplyMotionSettings();
  // Forced, because a plain activate() passes over kinematic bodies. The world is told last, when
  // the body already carries its new flags.
  rb.activate(true);
  if (_state->registered)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->BodyModeChanged(this);
}

void Rigidbody::SetConstraints(ERigidbodyConstraints constraints) {
  _constraints = constraints;
  ApplyMotionSettings();
  // A frozen axis stops at once.
  btRigidBody& rb = *_state->body;
  // Uses the factors ApplyMotionSettings has just set, so it must come after that call: velocity
  // (3, 4, 0) with Y frozen becomes (3, 0, 0).
  rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
  rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
}

// Keeps the position bits and replaces all three rotation bits. From 20 (position Y and rotation
// X), true gives 4 + 112 = 116 and false gives 4, which also frees the single axis set before.
void Rigidbody::SetFreezeRotation(bool freeze) {
  const auto positions = _constraints & ERigidbodyConstraints::FREEZE_POSITION;
  SetConstraints(freeze ? positions | ERigidbodyConstraints::FREEZE_ROTATION : positions);
}

Vector3 Rigidbody::velocity() const { return FromBt(_state->body->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!Accept(v, "SetVelocity")) return;
  btRigidBody& rb = *_state->body;
  rb.setLinearVelocity(ToBt(v) * rb.getLinearFactor());
  // A zero velocity does not wake a sleeping body, so code may write zero every frame and let it
  // rest.
  if (v != Vector3(0, 0, 0)) rb.activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return FromBt(_state->body->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vector3& v) {
  if (!Accept(v, "SetAngularVelocity")) return;
  btRigidBody& rb = *_state->body;
  rb.setAngularVelocity(ToBt(v) * rb.getAngularFactor());
  if (v != Vector3(0, 0, 0)) rb.activate(true);
}

// Adds spin × arm to the linear velocity, with the arm measured from the centre of mass in world
// axes: spin (0, 2, 0) and arm (1, 0, 0) add (0, 0, -2). A non-finite point gets the linear
// velocity alone.
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  if (!IsFinite(worldPoint)) return velocity();
  const btRigidBody& rb = *_state->body;
  return FromBt(rb.getVelocityInLocalPoint(ToBt(worldPoint) - rb.getCenterOfMassPosition()));
}

// Trusts the body only when it is in the world, placed, and the transform still has the version
// last synced; otherwise the transform is newer. The object's origin lies at -com in the body's
// frame: com (0, 1, 0) and an unturned body at height 5 give height 4.
Vector3 Rigidbody::position() const {
  const auto& s = *_state;
  if (!s.inWorld || !s.placed || s.transform->version() != s.syncedVersion) return transform()->position();
  const btTransform& t = s.body->getWorldTransform();
  return FromBt(t * ToBt(-s.com));
}

Quaternion Rigidbody::rotation() const {
  const auto& s = *_state;
  if (!s.inWorld || !s.placed || s.transform->version() != s.syncedVersion) return transform()->rotation();
  return FromBt(s.body->getWorldTransform().getRotation());
}

void Rigidbody::SetPosition(const Vector3& p) {
  if (!Accept(p, "SetPosition")) return;
  transform()->SetPosition(p);
}

void Rigidbody::SetRotation(const Quaternion& q) {
  if (!IsFinite(q)) {
    Log::Error("[Rigidbody] SetRotation: non-finite value refused on " + GetName());
    return;
  }
  // Bullet needs unit rotations; GLM turns an all-zero quaternion into the identity here.
  transform()->SetRotation(glm::normalize(q));
}

// Only records the target, so a second call before the step replaces the first, and rotation can
// be targeted separately. The transform stays untouched, which is why the scene version is raised
// by hand.
void Rigidbody::MovePosition(const Vector3& p) {
  if (!Accept(p, "MovePosition")) return;
  _state->movePosition = p;
  Transform::RaiseSceneVersion();
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!IsFinite(q)) {
    Log::Error("[Rigidbody] MoveRotation: non-finite value refused on " + GetName());
    return;
  }
  _state->moveRotation = glm::normalize(q);
  Transform::RaiseSceneVersion();
}

// Answers with a point set by code at once, whereas worldCenterOfMass uses `com`, which
// SetCenterOfMass does not write itself.
Vector3 Rigidbody::centerOfMass() const { return _state->customCom.value_or(_state->com); }

void Rigidbody::SetCenterOfMass(const Vector3& localPoint) {
  if (!Accept(localPoint, "SetCenterOfMass")) return;
  _state->customCom = localPoint;
  if (_state->registered)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->CenterOfMassChanged(this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  const Transform* t = transform();
  return t->position() + t->rotation() * _state->com;
}

// Forces add up until the step, while impulses change the velocity at once. Bullet divides by the
// mass, so the mass-independent modes multiply by it first: a VELOCITY_CHANGE of 3 on mass 4 is an
// impulse of 12, and 12 / 4 = 3. Kinematic bodies ignore the call.
void Rigidbody::AddForce(const Vector3& force, EForceMode mode) {
  if (!Accept(force, "AddForce") || _isKinematic) return;
  btRigidBody& rb = *_state->body;
  switch (mode) {
    case EForceMode::FORCE: rb.applyCentralForce(ToBt(force)); break;
    case EForceMode::ACCELERATION: rb.applyCentralForce(ToBt(force * _mass)); break;
    case EForceMode::IMPULSE: rb.applyCentralImpulse(ToBt(force)); break;
    case EForceMode::VELOCITY_CHANGE: rb.applyCentralImpulse(ToBt(force * _mass)); break;
  }
  if (force != Vector3(0, 0, 0)) rb.activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, EForceMode mode) {
  if (!Accept(torque, "AddTorque") || _isKinematic) return;
  btRigidBody& rb = *_state->body;
  switch (mode) {
    case EForceMode::FORCE: rb.applyTorque(ToBt(torque)); break;
    case EForceMode::IMPULSE: rb.applyTorqueImpulse(ToBt(torque)); break;
    // Mass-independent turns change the spin directly (over one step for ACCELERATION).
    case EForceMode::ACCELERATION:
      // Written to the velocity directly, so the frozen axes must be masked here: 10 over a step
      // of 0.02 adds 0.2 radians per second on a free axis.
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque * Time::fixedDeltaTime()) * rb.getAngularFactor());
      break;
    case EForceMode::VELOCITY_CHANGE:
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque) * rb.getAngularFactor());
      break;
  }
  if (torque != Vector3(0, 0, 0)) rb.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, EForceMode mode) {
  if (!Accept(force, "AddForceAtPosition") || !Accept(worldPoint, "AddForceAtPosition") || _isKinematic) return;
  btRigidBody& rb = *_state->body;
  // Bullet wants the arm from the centre of mass in world axes. A force (0, 0, 10) at arm (2, 0,
  // 0) gives a torque of (0, -20, 0).
  const btVector3 arm = ToBt(worldPoint - worldCenterOfMass());
  switch (mode) {
    case EForceMode::FORCE: rb.applyForce(ToBt(force), arm); break;
    case EForceMode::ACCELERATION: rb.applyForce(ToBt(force * _mass), arm); break;
    case EForceMode::IMPULSE: rb.applyImpulse(ToBt(force), arm); break;
    case EForceMode::VELOCITY_CHANGE: rb.applyImpulse(ToBt(force * _mass), arm); break;
  }
  if (force != Vector3(0, 0, 0)) rb.activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, EForceMode mode) {
  if (!Accept(localForce, "AddRelativeForce")) return;
  AddForce(transform()->rotation() * localForce, mode);
}

void Rigidbody::AddRelativeTorque(const Vector3& localTorque, EForceMode mode) {
  if (!Accept(localTorque, "AddRelativeTorque")) return;
  AddTorque(transform()->rotation() * localTorque, mode);
}

// Pending forces are dropped with the velocities, so nothing left over acts on the body when it
// wakes.
void Rigidbody::Sleep() {
  btRigidBody& rb = *_state->body;
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  rb.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() { _state->body->activate(true); }

bool Rigidbody::IsSleeping() const { return _state->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

}  // namespace engine
