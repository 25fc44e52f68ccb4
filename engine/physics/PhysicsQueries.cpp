// Ray casts and overlap tests of the physics world.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_internal;

namespace {

// A ray that starts this close to a volume's surface counts as starting inside it.
constexpr float kInsideSlack = 1e-4f;

const ObjectInfo* InfoOf(const btCollisionObject* o) { return static_cast<const ObjectInfo*>(o->getUserPointer()); }

bool IsTriggerVolume(const ColliderState& c) { return !c.attachedAsSolid && c.info.trigger; }

// Filters ray hits per collider: layer, trigger setting, and volumes that
// contain the ray's origin. Keeps the closest hit, or one hit per collider.
struct RayFilter final : btCollisionWorld::RayResultCallback {
  struct Found {
    Collider* collider;
    btScalar fraction;
    btVector3 normal;
  };

  RayFilter(const PhysicsWorld& world, const btVector3& from, uint32_t mask, bool triggers, bool all)
      : _world(world), _from(from), _mask(mask), _triggers(triggers), _all(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ObjectInfo* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!info || (info->layers & _mask) == 0) return false;
    if (info->trigger && !_triggers) return false;
    // A volume of its own that holds the ray's origin would be dropped in
    // addSingleResult: the cast against it is skipped.
    if (info->kind != EObjectKind::BODY && info->collider && Holds(Access::Of(*info->collider))) return false;
    return true;
  }

  // The volume holds the ray's origin (on its surface counts).
  bool Holds(const ColliderState& c) const {
    return c.geometry.Contains(FromBt(_world.ShapeWorldTransform(c).invXform(_from)), kInsideSlack);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* collider = PhysicsWorld::ColliderOf(r.m_collisionObject, child);
    if (!collider) return m_closestHitFraction;
    const ColliderState& c = Access::Of(*collider);
    if (((1u << c.layer) & _mask) == 0 || (IsTriggerVolume(c) && !_triggers)) return m_closestHitFraction;
    if (Holds(c)) return m_closestHitFraction;
    btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (normal.length2() > 0) normal.normalize();
    if (_all) {
      auto it = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.collider == collider; });
      if (it == found.end())
        found.push_back({collider, r.m_hitFraction, normal});
      else if (r.m_hitFraction < it->fraction)
        *it = {collider, r.m_hitFraction, normal};
      return m_closestHitFraction;
    }
    // The nearest hit; between hits at one distance the collider made
    // first, the order in which RaycastAll lists them.
    const bool nearer = found.empty() || r.m_hitFraction * _length < found[0].fraction * _length ||
                        (r.m_hitFraction * _length == found[0].fraction * _length &&
                         collider->GetInstanceID() < found[0].collider->GetInstanceID());
    if (nearer) {
      m_collisionObject = r.m_collisionObject;
      found.assign(1, {collider, r.m_hitFraction, normal});
      // Hits at the same distance still reach this callback.
      m_closestHitFraction = std::nextafter(r.m_hitFraction, btScalar(2));
    }
    return m_closestHitFraction;
  }

  void SetLength(float length) { _length = length; }
  btScalar Best() const { return found.empty() ? btScalar(1) : found[0].fraction; }

  std::vector<Found> found;

 private:
  const PhysicsWorld& _world;
  btVector3 _from;
  uint32_t _mask;
  bool _triggers;
  bool _all;
  float _length = 1;
};

// The objects whose bounding boxes a ray crosses, with where it enters each
// box (a fraction of the ray; 0 when it starts inside).
struct RayCandidates final : btBroadphaseRayCallback {
  struct Candidate {
    btScalar entry;
    btCollisionObject* object;
  };

  RayCandidates(const btVector3& from, const btVector3& to, const RayFilter& filter)
      : _from(from), _to(to), _filter(filter) {
    const btVector3 d = to - from;
    m_rayDirectionInverse = btVector3(d.x() == 0 ? BT_LARGE_FLOAT : 1 / d.x(), d.y() == 0 ? BT_LARGE_FLOAT : 1 / d.y(),
                                      d.z() == 0 ? BT_LARGE_FLOAT : 1 / d.z());
    m_signs[0] = m_rayDirectionInverse[0] < 0;
    m_signs[1] = m_rayDirectionInverse[1] < 0;
    m_signs[2] = m_rayDirectionInverse[2] < 0;
    m_lambda_max = d.dot(d) > 0 ? btScalar(1) : btScalar(0);
    list.reserve(16);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!_filter.needsCollision(object->getBroadphaseHandle())) return true;
    // btRayAabb reads the furthest fraction from `entry`; a miss it reports
    // (rounding at a corner) keeps the object first in line.
    btScalar entry = 1;
    btVector3 normal;
    if (!btRayAabb(_from, _to, proxy->m_aabbMin, proxy->m_aabbMax, entry, normal)) entry = 0;
    list.push_back({entry, object});
    return true;
  }

  std::vector<Candidate> list;

 private:
  btVector3 _from, _to;
  const RayFilter& _filter;
};

RaycastHit MakeHit(Collider* collider, const Vector3& origin, const Vector3& direction, float distance,
                   const btVector3& normal) {
  RaycastHit hit;
  hit.collider = collider;
  hit.distance = distance;
  hit.point = origin + direction * distance;
  hit.normal = FromBt(normal);
  hit.rigidbody = collider->attachedRigidbody();
  hit.transform = hit.rigidbody ? hit.rigidbody->transform() : collider->transform();
  hit.gameObject = collider->gameObject();
  return hit;
}

struct AabbCollect final : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<const btCollisionObject*> objects;
};

bool CastRay(const PhysicsWorld& world, btCollisionWorld& bullet, const Vector3& origin, const Vector3& direction,
             float maxDistance, RayFilter& filter, Vector3& unit, float& length) {
  const float dirLength = glm::length(direction);
  if (!IsFinite(origin) || !IsFinite(direction) || !(dirLength > 0) || std::isnan(maxDistance)) return false;
  unit = direction / dirLength;
  length = std::min(maxDistance, Physics::MAX_RAY_DISTANCE);
  if (!(length > 0)) return false;
  (void)world;
  bullet.rayTest(ToBt(origin), ToBt(origin + unit * length), filter);
  return true;
}

// The nearest hit only: the crossed objects in the order the ray enters
// their bounding boxes, each cast as the library's own ray test casts it,
// until the next box begins beyond the nearest hit so far. A box holds its
// object, so nothing further can be nearer; the result is the library's.
bool CastNearest(btCollisionWorld& bullet, btBroadphaseInterface& broadphase, const Vector3& origin,
                 const Vector3& direction, float maxDistance, RayFilter& filter, Vector3& unit, float& length) {
  const float dirLength = glm::length(direction);
  if (!IsFinite(origin) || !IsFinite(direction) || !(dirLength > 0) || std::isnan(maxDistance)) return false;
  unit = direction / dirLength;
  length = std::min(maxDistance, Physics::MAX_RAY_DISTANCE);
  if (!(length > 0)) return false;
  filter.SetLength(length);
  const btVector3 from = ToBt(origin), to = ToBt(origin + unit * length);
  RayCandidates candidates(from, to, filter);
  broadphase.rayTest(from, to, candidates);
  std::stable_sort(candidates.list.begin(), candidates.list.end(),
                   [](const RayCandidates::Candidate& a, const RayCandidates::Candidate& b) { return a.entry < b.entry; });
  const btTransform fromPose(btQuaternion::getIdentity(), from), toPose(btQuaternion::getIdentity(), to);
  for (const RayCandidates::Candidate& c : candidates.list) {
    if (!filter.found.empty() && c.entry > filter.Best()) break;
    btCollisionWorld::rayTestSingle(fromPose, toPose, c.object, c.object->getCollisionShape(),
                                    c.object->getWorldTransform(), filter);
  }
  (void)bullet;
  return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                           bool hitTriggers, RaycastHit* hit) {
  RayFilter filter(*this, ToBt(origin), layerMask, hitTriggers, false);
  Vector3 unit;
  float length = 0;
  if (!CastNearest(*_world, *_broadphase, origin, direction, maxDistance, filter, unit, length) || filter.found.empty())
    return false;
  const RayFilter::Found& f = filter.found.front();
  if (hit) *hit = MakeHit(f.collider, origin, unit, f.fraction * length, f.normal);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 uint32_t layerMask, bool hitTriggers) {
  RayFilter filter(*this, ToBt(origin), layerMask, hitTriggers, true);
  Vector3 unit;
  float length = 0;
  std::vector<RaycastHit> hits;
  if (!CastRay(*this, *_world, origin, direction, maxDistance, filter, unit, length)) return hits;
  for (const RayFilter::Found& f : filter.found) hits.push_back(MakeHit(f.collider, origin, unit, f.fraction * length, f.normal));
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance != b.distance ? a.distance < b.distance
                                    : a.collider->GetInstanceID() < b.collider->GetInstanceID();
  });
  return hits;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& centre, float radius, uint32_t layerMask,
                                                   bool hitTriggers) {
  std::vector<Collider*> result;
  if (!IsFinite(centre) || !std::isfinite(radius) || radius < 0) return result;
  AabbCollect candidates;
  _broadphase->aabbTest(ToBt(centre - Vector3(radius)), ToBt(centre + Vector3(radius)), candidates);
  auto test = [&](Collider* collider) {
    const ColliderState& c = *collider->_state;
    if (((1u << c.layer) & layerMask) == 0 || (IsTriggerVolume(c) && !hitTriggers)) return;
    const btTransform volume = ShapeWorldTransform(c);
    if (c.geometry.OverlapsSphere(FromBt(volume.invXform(ToBt(centre))), radius)) result.push_back(collider);
  };
  for (const btCollisionObject* object : candidates.objects) {
    const ObjectInfo* info = InfoOf(object);
    if (!info || (info->layers & layerMask) == 0) continue;
    if (info->kind == EObjectKind::BODY) {
      for (Collider* c : info->body->_state->solids) test(c);
    } else {
      test(info->collider);
    }
  }
  std::sort(result.begin(), result.end(),
            [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

}  // namespace engine
