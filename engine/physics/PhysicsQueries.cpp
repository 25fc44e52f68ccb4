// Ray casts and overlap tests of the physics world.
#include <algorithm>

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
    return !info->trigger || _triggers;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* collider = PhysicsWorld::ColliderOf(r.m_collisionObject, child);
    if (!collider) return m_closestHitFraction;
    const ColliderState& c = Access::Of(*collider);
    if (((1u << c.layer) & _mask) == 0 || (IsTriggerVolume(c) && !_triggers)) return m_closestHitFraction;
    const btTransform volume = _world.ShapeWorldTransform(c);
    if (c.geometry.Contains(FromBt(volume.invXform(_from)), kInsideSlack)) return m_closestHitFraction;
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
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      found.assign(1, {collider, r.m_hitFraction, normal});
    }
    return m_closestHitFraction;
  }

  std::vector<Found> found;

 private:
  const PhysicsWorld& _world;
  btVector3 _from;
  uint32_t _mask;
  bool _triggers;
  bool _all;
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

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                           bool hitTriggers, RaycastHit* hit) {
  RayFilter filter(*this, ToBt(origin), layerMask, hitTriggers, false);
  Vector3 unit;
  float length = 0;
  if (!CastRay(*this, *_world, origin, direction, maxDistance, filter, unit, length) || filter.found.empty())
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
