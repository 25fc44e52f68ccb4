/*
 * The static entry point to the physics scene: it validates arguments, stores settings and passes
 * the work to PhysicsWorld. The settings are static data separate from the world, so they can be
 * changed while none exists; when there is one, changes to gravity or layer filters are also
 * announced to it. Queries share one route, which checks the input, fetches the world, syncs it if
 * the setting asks for that, and resolves the trigger option to a plain bool. Without a world they
 * report no hits.
 */
#include "engine/physics/Physics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using physics_internal::IsFinite;
using physics_internal::Settings;

Vector3 Settings::gravity{0.0f, -9.81f, 0.0f};
bool Settings::queriesHitTriggers = true;
bool Settings::autoSimulation = true;
bool Settings::autoSyncTransforms = true;
namespace {
// Sets every bit of every row, so each layer collides with all 32, itself included.
constexpr std::array<uint32_t, 32> AllCollide() {
  std::array<uint32_t, 32> rows{};
  for (uint32_t& row : rows) row = 0xFFFFFFFFu;
  return rows;
}
}  // namespace
std::array<uint32_t, 32> Settings::collidesWith = AllCollide();

// These values repeat the initialisers above, so a changed default must be changed in both places.
void Settings::Reset() {
  gravity = Vector3{0.0f, -9.81f, 0.0f};
  queriesHitTriggers = true;
  autoSimulation = true;
  autoSyncTransforms = true;
  collidesWith = AllCollide();
}

namespace {
// Layers serve as row indices and shift counts on 32-bit masks, and a shift by 32 or more is
// undefined.
bool ValidLayer(int layer, const char* what) {
  if (layer >= 0 && layer <= 31) return true;
  Log::Error(std::string("[Physics] ") + what + ": layer " + std::to_string(layer) + " is outside 0..31");
  return false;
}

// An explicit choice by the caller wins; the global setting is consulted only for USE_GLOBAL.
bool HitsTriggers(EQueryTriggerInteraction triggers) {
  switch (triggers) {
    case EQueryTriggerInteraction::IGNORE: return false;
    case EQueryTriggerInteraction::COLLIDE: return true;
    case EQueryTriggerInteraction::USE_GLOBAL: break;
  }
  return Settings::queriesHitTriggers;
}

// The world ready for a query, or none when nothing physical exists yet.
PhysicsWorld* QueryWorld() {
  PhysicsWorld* world = PhysicsWorld::Current();
  // With syncing off, a query works on the state of the last sync until SyncTransforms or another
  // sync runs.
  if (world && Settings::autoSyncTransforms) world->Sync();
  return world;
}
}  // namespace

ENGINE_STATIC_RESET("Physics", [] {
  PhysicsWorld::Shutdown();
  Physics::Reset();
});

void Physics::Reset() {
  Settings::Reset();
  // A live world has to be told, since writing the settings alone does not notify it.
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    w->GravityChanged();
    w->RefilterAll();
  }
}

Vector3 Physics::gravity() { return Settings::gravity; }

void Physics::SetGravity(const Vector3& gravity) {
  // The check comes before the store, so a refused value leaves both the setting and the world as
  // they were.
  if (!IsFinite(gravity)) {
    Log::Error("[Physics] SetGravity: non-finite gravity refused");
    return;
  }
  Settings::gravity = gravity;
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->GravityChanged();
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!ValidLayer(layer1, "IgnoreLayerCollision") || !ValidLayer(layer2, "IgnoreLayerCollision")) return;
  // LayersCollide reads a single row, so the matrix has to stay symmetric and both cells are
  // written. Ignoring layers 3 and 5 clears bit 5 of row 3 and bit 3 of row 5. When both layers
  // are equal, the same bit is simply written twice.
  auto set = [ignore](int row, int column) {
    if (ignore)
      Settings::collidesWith[row] &= ~(1u << column);
    else
      Settings::collidesWith[row] |= 1u << column;
  };
  set(layer1, layer2);
  set(layer2, layer1);
  // Pairs were filtered under the old matrix, so the world is asked to filter all of them again.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RefilterAll();
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  // An invalid layer gives false, which reads the same as a pair that is not ignored; only the log
  // tells them apart.
  if (!ValidLayer(layer1, "GetIgnoreLayerCollision") || !ValidLayer(layer2, "GetIgnoreLayerCollision")) return false;
  return !Settings::LayersCollide(layer1, layer2);
}

bool Physics::queriesHitTriggers() { return Settings::queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { Settings::queriesHitTriggers = hit; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, EQueryTriggerInteraction triggers) {
  // The distance is tested for NaN alone, because infinity is its default and means no limit set
  // by the caller.
  if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
    Log::Error("[Physics] Raycast: non-finite ray refused");
    return false;
  }
  PhysicsWorld* world = QueryWorld();
  return world && world->Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(triggers), &hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      EQueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, EQueryTriggerInteraction triggers) {
  // The world call needs somewhere to write the hit, so this yes-or-no form supplies a local and
  // discards it.
  RaycastHit ignored;
  return Raycast(ray.origin, ray.direction, ignored, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                            EQueryTriggerInteraction triggers) {
  if (!IsFinite(ray.origin) || !IsFinite(ray.direction) || std::isnan(maxDistance)) {
    Log::Error("[Physics] RaycastAll: non-finite ray refused");
    return {};
  }
  PhysicsWorld* world = QueryWorld();
  if (!world) return {};
  return world->RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, HitsTriggers(triggers));
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                              EQueryTriggerInteraction triggers) {
  // Unlike a ray's length, the radius may not be infinite.
  if (!IsFinite(center) || !std::isfinite(radius)) {
    Log::Error("[Physics] OverlapSphere: non-finite sphere refused");
    return {};
  }
  PhysicsWorld* world = QueryWorld();
  if (!world) return {};
  return world->OverlapSphere(center, radius, layerMask, HitsTriggers(triggers));
}

bool Physics::autoSimulation() { return Settings::autoSimulation; }
void Physics::SetAutoSimulation(bool automatic) { Settings::autoSimulation = automatic; }

// Does not look at autoSimulation, so a manual step also runs while automatic stepping is on and
// adds to it.
void Physics::Simulate(float step) {
  if (!std::isfinite(step) || step <= 0) {
    Log::Error("[Physics] Simulate: the step must be positive and finite");
    return;
  }
  // Uses Get, not the Current and null check found in the queries, so a step is not skipped for
  // lack of a world.
  PhysicsWorld::Get().Step(step);
}

bool Physics::autoSyncTransforms() { return Settings::autoSyncTransforms; }
void Physics::SetAutoSyncTransforms(bool automatic) { Settings::autoSyncTransforms = automatic; }

// Syncs whatever autoSyncTransforms says, which makes it the manual counterpart when that is off.
void Physics::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Sync();
}

}  // namespace engine
