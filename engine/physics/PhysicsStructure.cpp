// Keeping the simulation in step with the scene: colliders and bodies
// (re)built, poses moved by code picked up, before every step and query.
#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_internal;

namespace {

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& g) {
  constexpr float kMin = 1e-4f;
  switch (g.kind) {
    case ColliderShape::EKind::BOX: {
      const Vector3 he = glm::max(g.halfExtents, Vector3(kMin));
      auto box = std::make_unique<btBoxShape>(ToBt(he));
      // The margin lies inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(0.04f, 0.5f * std::min({he.x, he.y, he.z})));
      return box;
    }
    case ColliderShape::EKind::SPHERE: return std::make_unique<btSphereShape>(std::max(g.radius, kMin));
    case ColliderShape::EKind::CAPSULE: {
      const float r = std::max(g.radius, kMin);
      const float h = 2.0f * g.halfSegment;
      if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return std::make_unique<btSphereShape>(kMin);
}

template <typename T>
void Erase(std::vector<T>& list, const T& item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool SamePose(const Vector3& p0, const Quaternion& q0, const Vector3& p1, const Quaternion& q1) {
  constexpr float kEps = 1e-5f;
  return glm::all(glm::lessThanEqual(glm::abs(p0 - p1), Vector3(kEps))) && std::abs(glm::dot(q0, q1)) >= 1.0f - kEps;
}

}  // namespace

// ---- structure ----------------------------------------------------------------

void PhysicsWorld::DetachCollider(ColliderState& c) {
  RemoveObjectFromWorld(c);
  c.object.reset();
  if (!c.attached) return;
  BodyState& b = *c.attached->_state;
  if (c.attachedAsSolid) {
    Erase(b.solids, c.owner);
    // The body's shape still holds this volume: take the body out until rebuilt.
    RemoveBodyFromWorld(b);
    b.ClearShape();
    b.shapeDirty = true;
    _structureDirty = true;
  } else {
    Erase(b.triggers, c.owner);
  }
  c.attached = nullptr;
  c.attachedAsSolid = false;
}

void PhysicsWorld::RebuildCollider(ColliderState& c) {
  DetachCollider(c);
  Collider* owner = c.owner;
  c.dirty = false;
  c.filterDirty = false;
  c.poseDirty = false;
  c.layer = owner->gameObject()->layer();
  c.syncedVersion = c.transform->version();
  c.builtScale = c.transform->lossyScale();
  if (!IsFinite(c.builtScale)) {
    Log::Error("[Physics] Collider on " + owner->GetName() + " has a non-finite scale; it is left out");
    c.shape.reset();
    return;
  }
  c.geometry = owner->Shape(c.builtScale);
  c.shape = MakeShape(c.geometry);
  c.shape->setUserPointer(&c);
  c.info = ObjectInfo{};
  c.info.collider = owner;
  c.info.layers = 1u << c.layer;
  c.info.trigger = owner->isTrigger();

  if (Rigidbody* body = ResolveBody(owner)) {
    BodyState& b = *body->_state;
    c.attached = body;
    const Quaternion inverse = glm::inverse(b.transform->rotation());
    c.poseInBody = inverse * (owner->WorldCenter() - b.transform->position());
    c.rotationInBody = glm::normalize(inverse * c.transform->rotation());
    if (!owner->isTrigger()) {
      c.attachedAsSolid = true;
      b.solids.push_back(owner);
      RemoveBodyFromWorld(b);
      b.shapeDirty = true;
      return;
    }
    c.attachedAsSolid = false;
    b.triggers.push_back(owner);
    c.info.kind = EObjectKind::FOLLOWER;
    c.info.body = body;
    c.info.hasBody = true;
    c.info.dynamic = !body->isKinematic();
    c.localToBody = btTransform(btQuaternion::getIdentity(), ToBt(-b.com)) * ToBt(c.poseInBody, c.rotationInBody);
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape.get());
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
    object->setUserPointer(&c.info);
    object->setWorldTransform(b.body->getWorldTransform() * c.localToBody);
    c.object = std::move(object);
    AddObjectToWorld(c);
    return;
  }

  c.info.kind = EObjectKind::STATIC;
  const Vector3 centre = owner->WorldCenter();
  const Quaternion rotation = c.transform->rotation();
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.get());
  if (IsFinite(centre) && IsFinite(rotation)) {
    info.m_startWorldTransform = ToBt(centre, glm::normalize(rotation));
  } else {
    Log::Error("[Physics] Collider on " + owner->GetName() + " has a non-finite pose; placed at the origin");
  }
  auto object = std::make_unique<btRigidBody>(info);
  if (c.info.trigger)
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  object->setUserPointer(&c.info);
  c.object = std::move(object);
  AddObjectToWorld(c);
}

void PhysicsWorld::RebuildBody(BodyState& b) {
  RemoveBodyFromWorld(b);
  b.ClearShape();
  // Each solid volume's pose relative to the body, and the centre of mass
  // as their volume-weighted centre.
  const Quaternion inverse = glm::inverse(b.transform->rotation());
  const Vector3 origin = b.transform->position();
  Vector3 weighted{0, 0, 0};
  float total = 0;
  for (Collider* c : b.solids) {
    ColliderState& cs = *c->_state;
    cs.poseInBody = inverse * (c->WorldCenter() - origin);
    cs.rotationInBody = glm::normalize(inverse * cs.transform->rotation());
    const float w = std::max(cs.geometry.Volume(), 1e-9f);
    weighted += cs.poseInBody * w;
    total += w;
  }
  b.com = total > 0 ? weighted / total : Vector3{0, 0, 0};
  if (!IsFinite(b.com)) b.com = Vector3{0, 0, 0};

  if (b.customCom) b.com = *b.customCom;

  btCollisionShape* shape = &b.empty;
  if (!b.customCom && b.solids.size() == 1 && std::abs(b.solids[0]->_state->rotationInBody.w) >= 1.0f - 1e-6f) {
    // One volume, not turned against the body: the shape itself, no compound.
    ColliderState& cs = *b.solids[0]->_state;
    b.com = cs.poseInBody;
    cs.localToBody = btTransform::getIdentity();
    shape = cs.shape.get();
  } else if (!b.solids.empty()) {
    if (!b.compound) b.compound = std::make_unique<btCompoundShape>();
    for (Collider* c : b.solids) {
      ColliderState& cs = *c->_state;
      cs.localToBody = ToBt(cs.poseInBody - b.com, cs.rotationInBody);
      b.compound->addChildShape(cs.localToBody, cs.shape.get());
    }
    shape = b.compound.get();
  }
  b.body->setCollisionShape(shape);
  b.owner->ApplyMotionSettings();
  RefreshBodyInfo(b);
  for (Collider* c : b.triggers) {
    ColliderState& cs = *c->_state;
    cs.localToBody = btTransform(btQuaternion::getIdentity(), ToBt(-b.com)) * ToBt(cs.poseInBody, cs.rotationInBody);
  }
  // A new centre of mass: placed afresh, without a velocity jump; the body
  // keeps whatever activation code gave it.
  b.placed = false;
  PlaceBody(b, false);
  AddBodyToWorld(b);
  b.shapeDirty = false;
  b.filterDirty = false;
  b.poseDirty = false;
}

void PhysicsWorld::PlaceBody(BodyState& b, bool wake) {
  const Vector3 p = b.transform->position();
  const Quaternion q = b.transform->rotation();
  b.syncedVersion = b.transform->version();
  if (!IsFinite(p) || !IsFinite(q)) {
    if (!b.nanReported)
      Log::Error("[Physics] " + b.owner->GetName() + " has a non-finite pose; its body keeps its last pose");
    b.nanReported = true;
    return;
  }
  b.nanReported = false;
  const btTransform t = ToBt(p, glm::normalize(q)) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
  btRigidBody& rb = *b.body;
  // A transform moved by code is a jump, for kinematic bodies too (only
  // MovePosition sweeps, with the velocity of the move).
  rb.setWorldTransform(t);
  rb.setInterpolationWorldTransform(t);
  if (wake && b.placed) rb.activate(true);
  b.placed = true;
  if (b.inWorld) _world->updateSingleAabb(&rb);
  UpdateFollowers(b);
}

void PhysicsWorld::UpdateFollowers(BodyState& b) {
  if (b.triggers.empty()) return;
  const btTransform& t = b.body->getWorldTransform();
  const int activation = b.body->getActivationState() == ISLAND_SLEEPING ? ISLAND_SLEEPING : ACTIVE_TAG;
  for (Collider* c : b.triggers) {
    ColliderState& cs = *c->_state;
    if (!cs.object) continue;
    cs.object->setWorldTransform(t * cs.localToBody);
    cs.object->forceActivationState(activation);
    if (cs.inWorld) _world->updateSingleAabb(cs.object.get());
  }
}

// A trigger volume that only changed size (a box that pulses while it is
// marked) takes its new shape where it is. Taking it out of the world and
// back in would drop and find again every pair it is in, each frame it
// pulses. Its pairs stay; the contact points they hold on the old shape go.
bool PhysicsWorld::ResizeTriggerInPlace(ColliderState& c, const Vector3& scale) {
  if (!c.object || !c.inWorld || c.attachedAsSolid || !c.info.trigger || !c.owner->isTrigger() || !IsFinite(scale))
    return false;
  const ColliderShape geometry = c.owner->Shape(scale);
  if (geometry.kind != c.geometry.kind) return false;
  std::unique_ptr<btCollisionShape> shape = MakeShape(geometry);
  shape->setUserPointer(&c);
  _world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(c.object->getBroadphaseHandle(),
                                                                          _world->getDispatcher());
  c.object->setCollisionShape(shape.get());
  c.shape = std::move(shape);
  c.geometry = geometry;
  c.builtScale = scale;
  if (!c.attached) {
    c.poseDirty = true;  // the volume's centre scales with it
    return true;
  }
  // The centre may lie off the body's origin, and scale with the volume.
  BodyState& b = *c.attached->_state;
  const Quaternion inverse = glm::inverse(b.transform->rotation());
  c.poseInBody = inverse * (c.owner->WorldCenter() - b.transform->position());
  c.rotationInBody = glm::normalize(inverse * c.transform->rotation());
  c.localToBody = btTransform(btQuaternion::getIdentity(), ToBt(-b.com)) * ToBt(c.poseInBody, c.rotationInBody);
  c.object->setWorldTransform(b.body->getWorldTransform() * c.localToBody);
  _world->updateSingleAabb(c.object.get());
  return true;
}

// ---- sync -----------------------------------------------------------------------

void PhysicsWorld::Sync() {
  if (_aabbsStale) {
    // Poses moved in the last step; queries need the boxes where they are now.
    // Only dynamic bodies move in a step: static volumes, kinematic bodies
    // (which have no motion state) and the triggers that follow bodies are
    // brought up to date wherever they are placed, and the step itself
    // refreshed every box before it ran.
    const btCollisionObjectArray& objects = _world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
      if (!objects[i]->isStaticOrKinematicObject()) _world->updateSingleAabb(objects[i]);
    _aabbsStale = false;
  }
  const uint64_t sceneVersion = Transform::sceneVersion();
  const bool quiet = sceneVersion == _quietSceneVersion && !_structureDirty && !_refilterAll;
  if (!quiet) DetectChanges();
  const bool rebuilds = _structureDirty || _refilterAll;
  ApplyStructure();
  if (!quiet) ApplyPoses();
  ApplyJoints();
  ApplyWheels();
  _quietSceneVersion = rebuilds ? ~0ull : sceneVersion;
}

void PhysicsWorld::DetectChanges() {
  for (ColliderState* c : _colliders) {
    const int layer = c->owner->gameObject()->layer();
    if (layer != c->layer && !c->dirty) {
      c->layer = layer;
      c->info.layers = 1u << layer;
      if (c->attached) {
        BodyState& b = *c->attached->_state;
        RefreshBodyInfo(b);
        b.filterDirty = true;
        b.wakeOnRefilter = true;
      }
      c->filterDirty = true;
      _structureDirty = true;
    }
    const uint64_t version = c->transform->version();
    if (version == c->syncedVersion) continue;
    c->syncedVersion = version;
    if (c->dirty) continue;
    if (const Vector3 scale = c->transform->lossyScale(); scale != c->builtScale) {
      if (ResolveBody(c->owner) == c->attached && ResizeTriggerInPlace(*c, scale)) continue;
      c->dirty = true;
      _structureDirty = true;
      continue;
    }
    if (ResolveBody(c->owner) != c->attached) {  // re-parented under or away from a body
      c->dirty = true;
      _structureDirty = true;
      continue;
    }
    if (!c->attached) {
      c->poseDirty = true;
      continue;
    }
    BodyState& b = *c->attached->_state;
    if (c->owner->gameObject() == c->attached->gameObject()) continue;  // moves with the body
    // A child volume moved against its body (animated parts).
    const Quaternion inverse = glm::inverse(b.transform->rotation());
    const Vector3 pose = inverse * (c->owner->WorldCenter() - b.transform->position());
    const Quaternion rotation = glm::normalize(inverse * c->transform->rotation());
    if (SamePose(pose, rotation, c->poseInBody, c->rotationInBody)) continue;
    c->poseInBody = pose;
    c->rotationInBody = rotation;
    if (c->attachedAsSolid) {
      b.shapeDirty = true;
      _structureDirty = true;
    } else {
      c->localToBody = btTransform(btQuaternion::getIdentity(), ToBt(-b.com)) * ToBt(pose, rotation);
      b.poseDirty = true;
    }
  }
  for (BodyState* b : _bodies)
    if (b->transform->version() != b->syncedVersion) b->poseDirty = true;
}

void PhysicsWorld::ApplyStructure() {
  if (!_structureDirty && !_refilterAll) return;
  _structureDirty = false;
  if (_refilterAll) {
    _refilterAll = false;
    for (BodyState* b : _bodies) b->filterDirty = true;
    for (ColliderState* c : _colliders) c->filterDirty = true;
  }
  for (ColliderState* c : _colliders)
    if (c->dirty) RebuildCollider(*c);
  for (BodyState* b : _bodies) {
    if (b->shapeDirty) {
      RebuildBody(*b);
    } else if (b->filterDirty) {
      // Taking the body out and back in drops its pairs and finds them
      // again through the filter.
      RemoveBodyFromWorld(*b);
      AddBodyToWorld(*b);
      if (b->wakeOnRefilter) b->body->activate(true);
    }
    b->filterDirty = false;
    b->wakeOnRefilter = false;
  }
  for (ColliderState* c : _colliders) {
    if (c->filterDirty && c->inWorld) {
      RemoveObjectFromWorld(*c);
      AddObjectToWorld(*c);
    }
    c->filterDirty = false;
  }
}

void PhysicsWorld::ApplyPoses() {
  for (BodyState* b : _bodies) {
    if (!b->inWorld) continue;
    if (b->poseDirty) {
      PlaceBody(*b, true);
      b->poseDirty = false;
    }
    if (!b->movePosition && !b->moveRotation) continue;
    btRigidBody& rb = *b->body;
    const btTransform current = rb.getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-b->com));
    const Vector3 p = b->movePosition.value_or(FromBt(current.getOrigin()));
    const Quaternion q = b->moveRotation.value_or(FromBt(current.getRotation()));
    b->movePosition.reset();
    b->moveRotation.reset();
    const btTransform t = ToBt(p, q) * btTransform(btQuaternion::getIdentity(), ToBt(b->com));
    // A kinematic body keeps its last pose as the start of the move, so the
    // simulation sees the move as velocity and pushes what is in the way.
    rb.setWorldTransform(t);
    if (b->info.dynamic) rb.setInterpolationWorldTransform(t);
    rb.activate(true);
    _world->updateSingleAabb(&rb);
    UpdateFollowers(*b);
    b->movedThisStep = true;
  }
  for (ColliderState* c : _colliders) {
    if (!c->poseDirty) continue;
    c->poseDirty = false;
    if (!c->object || c->info.kind != EObjectKind::STATIC) continue;
    const Vector3 centre = c->owner->WorldCenter();
    const Quaternion rotation = c->transform->rotation();
    if (!IsFinite(centre) || !IsFinite(rotation)) {
      if (!c->nanReported) Log::Error("[Physics] " + c->owner->GetName() + " has a non-finite pose; its collider stays");
      c->nanReported = true;
      continue;
    }
    c->nanReported = false;
    const btTransform t = ToBt(centre, glm::normalize(rotation));
    c->object->setWorldTransform(t);
    c->object->setInterpolationWorldTransform(t);
    if (c->inWorld) _world->updateSingleAabb(c->object.get());
  }
}

}  // namespace engine
