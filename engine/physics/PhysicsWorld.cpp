/*
 * Runs the simulation and keeps it tied to the scene. Components register and report changes,
 * which mostly just raise dirty flags; the next Step applies them in Sync, drives the wheels,
 * steps Bullet, projects the joints, writes the moved poses back to the transforms and updates the
 * contacts. Solid colliders of a body are pieces of its one shape, while triggers have simulation
 * objects of their own, so many methods treat the two lists differently. Bullet holds plain
 * pointers to these objects, so they must leave the world before they are destroyed.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_internal;

namespace {

// Owned here: Get creates it, Shutdown deletes it, and it is null before and after.
PhysicsWorld* sWorld = nullptr;

const ObjectInfo* InfoOf(const btCollisionObject* o) { return static_cast<const ObjectInfo*>(o->getUserPointer()); }

// Which object pairs the simulation looks at: layers that collide, never two
// parts of one body; a trigger needs a body on one side, two solids need a
// dynamic body on one side (nothing else would move or report).
bool PairAllowed(const ObjectInfo& a, const ObjectInfo& b) {
  if (a.body && a.body == b.body) return false;
  if (!Settings::LayerSetsCollide(a.layers, b.layers)) return false;
  // Decided before the solid rules, so a trigger on a kinematic body still pairs with a static
  // collider.
  if (a.trigger || b.trigger) return a.hasBody || b.hasBody;
  // A body without solid colliders has nothing to touch with; its triggers are separate objects
  // and pair on their own.
  if ((a.kind == EObjectKind::BODY && !a.solid) || (b.kind == EObjectKind::BODY && !b.solid)) return false;
  // Two kinematic bodies, or a kinematic body and a static collider, end here without a pair.
  return a.dynamic || b.dynamic;
}

struct PairFilter final : btOverlapFilterCallback {
  // Replaces Bullet's own group and mask test for broadphase pairs. An object without ObjectInfo
  // is let through.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectInfo* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectInfo* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    return PairAllowed(*a, *b);
  }
};

// Pieces of a body can sit on different layers: each pair of pieces is
// checked against the layer matrix.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  // The broadphase sees only the union of a body's layers, so a pair of bodies can pass there
  // although some of their pieces must not touch; those pieces are sorted out here. A shape
  // without a ColliderState is let through.
  const auto* c0 = static_cast<const ColliderState*>(s0->getUserPointer());
  const auto* c1 = static_cast<const ColliderState*>(s1->getUserPointer());
  if (!c0 || !c1) return true;
  return Settings::LayersCollide(c0->layer, c1->layer);
}

// Removes in constant time but does not keep the order: taking index 1 out of five items moves the
// item at 4 to 1 and updates its stored index. An item whose index does not lead back to it is
// left alone.
template <typename T>
void SwapRemove(std::vector<T*>& list, T* item) {
  const size_t i = item->index;
  if (i >= list.size() || list[i] != item) return;
  list[i] = list.back();
  list[i]->index = i;
  list.pop_back();
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
  if (!sWorld) sWorld = new PhysicsWorld();
  return *sWorld;
}

PhysicsWorld* PhysicsWorld::Current() { return sWorld; }

void PhysicsWorld::StepCurrent() {
  // Tests sWorld instead of calling Get, so a scene without physics does not create a world just
  // by running.
  if (sWorld && Settings::autoSimulation) sWorld->Step(Time::fixedDeltaTime());
}

void PhysicsWorld::Shutdown() {
  delete sWorld;
  sWorld = nullptr;
}

PhysicsWorld::PhysicsWorld() {
  _configuration = std::make_unique<btDefaultCollisionConfiguration>();
  _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
  _broadphase = std::make_unique<btDbvtBroadphase>();
  _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                     _configuration.get());
  _world->setGravity(ToBt(Settings::gravity));
  _filter = std::make_unique<PairFilter>();
  // The pair cache keeps a plain pointer, so _filter has to live as long as the world tests pairs.
  _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
  // These two are global variables of Bullet, not settings of this world; the destructor clears
  // them again.
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

// Takes things down from the dependent to the depended on: vehicles and constraints first, as they
// point at bodies, then collider objects and bodies, and the Bullet world last. The components can
// outlive the world, so their states are marked unregistered and could be added to a new one.
PhysicsWorld::~PhysicsWorld() {
  while (!_vehicles.empty()) RemoveVehicleOf(_vehicles.front()->body);
  for (WheelState* w : _wheels) w->registered = false;
  for (JointState* j : _joints) {
    RemoveJointConstraint(*j);
    j->registered = false;
  }
  for (ColliderState* c : _colliders) {
    RemoveObjectFromWorld(*c);
    c->object.reset();
    c->attached = nullptr;
    c->registered = false;
  }
  for (BodyState* b : _bodies) {
    RemoveBodyFromWorld(*b);
    b->ClearShape();
    b->solids.clear();
    b->triggers.clear();
    b->registered = false;
    b->placed = false;
  }
  _world.reset();
  _filter.reset();
  gCompoundChildShapePairCallback = nullptr;
  gCompoundCompoundChildShapePairCallback = nullptr;
}

// ---- registration ----------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* collider) {
  ColliderState& s = *collider->_state;
  if (s.registered) return;
  s.registered = true;
  s.transform = collider->transform();
  s.dirty = true;
  // Stands for a pose that was not synced yet, so the transform's present version should not pass
  // for one already taken over.
  s.syncedVersion = ~0ull;
  s.index = _colliders.size();
  _colliders.push_back(&s);
  _structureDirty = true;
}

// The order matters: the collider is detached while its shape still exists, and the shape is
// released after that.
void PhysicsWorld::RemoveCollider(Collider* collider) {
  ColliderState& s = *collider->_state;
  if (!s.registered) return;
  DetachCollider(s);
  s.shape.reset();
  SwapRemove(_colliders, &s);
  s.registered = false;
  s.dirty = true;
  _contacts.Forget(collider);
}

void PhysicsWorld::ColliderChanged(Collider* collider) {
  collider->_state->dirty = true;
  _structureDirty = true;
}

// Colliders under another, nearer body are marked as well; ResolveBody simply finds that nearer
// body for them again. Wheels need a new grouping because this body may now be the first one above
// them.
void PhysicsWorld::AddBody(Rigidbody* body) {
  BodyState& b = *body->_state;
  if (b.registered) return;
  b.registered = true;
  b.transform = body->transform();
  b.shapeDirty = true;
  b.placed = false;
  b.index = _bodies.size();
  _bodies.push_back(&b);
  // The colliders below join this body at the next sync.
  for (Collider* c : body->GetComponentsInChildren<Collider>())
    if (c->_state->registered) c->_state->dirty = true;
  _structureDirty = true;
  if (!_wheels.empty()) _wheelsDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* body) {
  BodyState& b = *body->_state;
  if (!b.registered) return;
  // Goes first, because it also drops the constraints and the vehicle that point at this body.
  RemoveBodyFromWorld(b);
  // Solids have no object of their own to remove. Marked dirty, they look for a new owner at the
  // next sync: a registered body further up, or none, which makes them static.
  for (Collider* c : b.solids) {
    c->_state->attached = nullptr;
    c->_state->dirty = true;
  }
  for (Collider* c : b.triggers) {
    ColliderState& cs = *c->_state;
    RemoveObjectFromWorld(cs);
    cs.object.reset();
    cs.attached = nullptr;
    cs.dirty = true;
  }
  b.solids.clear();
  b.triggers.clear();
  b.ClearShape();
  SwapRemove(_bodies, &b);
  b.registered = false;
  b.placed = false;
  _structureDirty = true;
}

// The info is refreshed first, as the pair filter reads it when the pairs are tested again.
// Triggers have their own objects and therefore their own filter flags. Wheels are regrouped
// because a kinematic body cannot carry them.
void PhysicsWorld::BodyModeChanged(Rigidbody* body) {
  BodyState& b = *body->_state;
  RefreshBodyInfo(b);
  b.filterDirty = true;
  for (Collider* c : b.triggers) c->_state->filterDirty = true;
  _structureDirty = true;
  if (!_wheels.empty()) _wheelsDirty = true;
}

// The simulation body has its origin at the centre of mass, so moving that centre shifts the
// pieces within the shape.
void PhysicsWorld::CenterOfMassChanged(Rigidbody* body) {
  body->_state->shapeDirty = true;
  _structureDirty = true;
}

void PhysicsWorld::AddJoint(CharacterJoint* joint) {
  JointState& j = *joint->_state;
  if (j.registered) return;
  j.registered = true;
  j.dirty = true;
  j.framesValid = false;
  j.index = _joints.size();
  _joints.push_back(&j);
  _structureDirty = true;
}

void PhysicsWorld::RemoveJoint(CharacterJoint* joint) {
  JointState& j = *joint->_state;
  if (!j.registered) return;
  RemoveJointConstraint(j);
  SwapRemove(_joints, &j);
  j.registered = false;
}

// The old constraint goes at once, so no step runs with outdated settings; the new one waits for
// the next sync, and framesValid makes it start from fresh frames.
void PhysicsWorld::JointChanged(CharacterJoint* joint) {
  JointState& j = *joint->_state;
  RemoveJointConstraint(j);
  j.dirty = true;
  j.framesValid = false;
  _structureDirty = true;
}

void PhysicsWorld::GravityChanged() { _world->setGravity(ToBt(Settings::gravity)); }

// ---- world membership -------------------------------------------------------

void PhysicsWorld::AddBodyToWorld(BodyState& b) {
  if (b.inWorld) return;
  _world->addRigidBody(b.body.get());
  b.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  // Constraints and the vehicle hold pointers to the body, so they have to be gone before it
  // leaves the world.
  RemoveConstraintsOf(b.owner);
  RemoveVehicleOf(b.owner);
  _world->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::AddObjectToWorld(ColliderState& c) {
  if (c.inWorld || !c.object) return;
  // Rigid bodies go through addRigidBody so that the dynamics world lists them as such; other
  // collision objects are only registered for collision.
  if (btRigidBody* rb = btRigidBody::upcast(c.object.get()))
    _world->addRigidBody(rb);
  else
    _world->addCollisionObject(c.object.get());
  c.inWorld = true;
}

void PhysicsWorld::RemoveObjectFromWorld(ColliderState& c) {
  if (!c.inWorld || !c.object) return;
  if (btRigidBody* rb = btRigidBody::upcast(c.object.get()))
    _world->removeRigidBody(rb);
  else
    _world->removeCollisionObject(c.object.get());
  c.inWorld = false;
}

// The nearest registered body wins, starting at the collider's own object. Null means the collider
// is static.
Rigidbody* PhysicsWorld::ResolveBody(const Collider* collider) const {
  for (Transform* t = collider->_state->transform; t; t = t->parent()) {
    Rigidbody* body = t->gameObject()->GetComponent<Rigidbody>();
    if (body && body->_state->registered) return body;
  }
  return nullptr;
}

void PhysicsWorld::RefreshBodyInfo(BodyState& b) {
  b.info.layers = 0;
  // One bit per layer in use: pieces on layers 3 and 5 give 8 | 32 = 40.
  for (Collider* c : b.solids) b.info.layers |= 1u << c->_state->layer;
  b.info.solid = !b.solids.empty();
  b.info.dynamic = !b.owner->isKinematic();
  // Triggers carry a copy of the flag in their own info, which would go stale if only the body's
  // were updated.
  for (Collider* c : b.triggers) c->_state->info.dynamic = b.info.dynamic;
}

// ---- step ----------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  // Written as !(dt > 0) so that NaN is turned away along with zero and negative values; isfinite
  // stops infinity.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  _aabbsStale = false;  // the step brings every box up to date itself
  Sync();
  DriveWheels(dt);
  // With zero substeps allowed, Bullet takes dt as one single step instead of saving up time and
  // interpolating, so the poses read afterwards are the simulated ones.
  _world->stepSimulation(dt, 0, dt);
  // Bullet computes the boxes before it moves the bodies, so after the step they trail behind the
  // new poses.
  _aabbsStale = true;
  ReadWheels(dt);
  // Comes before WriteBack so that the scene receives the corrected poses. Contacts are updated
  // last, when the transforms already show the result of the step.
  ProjectJoints();
  WriteBack();
  _contacts.Update(*_dispatcher);
}

void PhysicsWorld::WriteBack() {
  _written.clear();
  bool nested = false;
  for (BodyState* b : _bodies) {
    if (!b->inWorld || !b->placed) continue;
    btRigidBody& rb = *b->body;
    const bool active = rb.isActive();
    // wasActive gives a body that fell asleep in this step one last write, so its final pose
    // reaches the scene; from the next step on it is skipped until it wakes or is moved.
    const bool moved = b->movedThisStep || (b->info.dynamic && (active || b->wasActive));
    b->wasActive = active;
    b->movedThisStep = false;
    if (!moved) continue;
    const btTransform& t = rb.getWorldTransform();
    if (!IsFinite(t)) {
      Log::Error("[Physics] " + b->owner->GetName() + " left the simulation with a non-finite pose; put back");
      // The transform still holds the last good pose, since nothing was written to it. The body is
      // stopped and placed from there, and the continue keeps the bad pose out of _written.
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      b->placed = false;
      PlaceBody(*b, false);
      continue;
    }
    int depth = 0;
    for (const Transform* p = b->transform->parent(); p; p = p->parent()) ++depth;
    nested |= depth > 0;
    // The simulated pose is that of the centre of mass. With com (0, 0.5, 0), an unrotated body at
    // height 2 puts its object at 1.5; a zero com saves the multiplication.
    if (b->com == Vector3(0, 0, 0))
      _written.push_back({depth, b, t});
    else
      _written.push_back({depth, b, t * btTransform(btQuaternion::getIdentity(), ToBt(-b->com))});
  }
  // Parents first: a child's world pose is set after its parent has moved.
  if (nested)
    std::stable_sort(_written.begin(), _written.end(), [](const Written& x, const Written& y) { return x.depth < y.depth; });
  for (const Written& w : _written) {
    Transform* t = w.body->transform;
    const Vector3 p = FromBt(w.pose.getOrigin());
    const Quaternion q = glm::normalize(FromBt(w.pose.getRotation()));
    // Without a parent, local and world pose are the same, so the conversion is skipped.
    if (t->parent())
      t->SetPositionAndRotation(p, q);
    else
      t->SetLocalPositionAndRotation(p, q);
  }
  // A second pass, because setting one transform can change the version of others below it.
  // Recorded too early, a version would look outdated at the next sync, as if code had moved the
  // object.
  for (const Written& w : _written) {
    BodyState& b = *w.body;
    b.syncedVersion = b.transform->version();
    for (Collider* c : b.solids) c->_state->syncedVersion = c->_state->transform->version();
    for (Collider* c : b.triggers) c->_state->syncedVersion = c->_state->transform->version();
    UpdateFollowers(b);
  }
}

// ---- lookups ---------------------------------------------------------------------

bool PhysicsWorld::IsAtRest(const Collider* collider) {
  const ColliderState& c = *collider->_state;
  // No body means static. A body with a vehicle does not count as at rest, since ApplyWheels keeps
  // it from sleeping.
  if (!c.attached) return true;
  return c.attached->_state->body->getActivationState() == ISLAND_SLEEPING;
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
  const ObjectInfo* info = InfoOf(object);
  if (!info) return nullptr;
  // Objects other than bodies belong to one collider and name it directly; for a body the answer
  // comes from the shape.
  if (info->kind != EObjectKind::BODY) return info->collider;
  const btCollisionShape* shape = object->getCollisionShape();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    // Covers the -1 a ray reports when it has no child index. A body whose shape is not a compound
    // ignores the index.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    shape = compound->getChildShape(childIndex);
  }
  const auto* state = static_cast<const ColliderState*>(shape->getUserPointer());
  return state ? state->owner : nullptr;
}

// A collider with its own object has its pose there; a solid piece is found through its body. With
// neither, as before its first sync, the pose comes from the scene.
btTransform PhysicsWorld::ShapeWorldTransform(const ColliderState& c) const {
  if (c.object) return c.object->getWorldTransform();
  if (c.attached) return c.attached->_state->body->getWorldTransform() * c.localToBody;
  return ToBt(c.owner->WorldCenter(), c.transform->rotation());
}

}  // namespace engine
