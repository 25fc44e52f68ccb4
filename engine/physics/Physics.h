#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math/Ray.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

// The physics scene: gravity, the layer collision matrix and queries. The
// world steps in the Physics stage of every fixed step (0.02 s of game time).
// Queries see every change made so far (colliders, bodies and transforms
// moved by code) unless automatic transform syncing is switched off.
class Physics {
 public:
  static constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
  static constexpr int IGNORE_RAYCAST_LAYER = 2;
  static constexpr uint32_t DEFAULT_RAYCAST_LAYERS = ~(1u << IGNORE_RAYCAST_LAYER);
  // Longest ray a query casts; longer rays are cut here to keep precision.
  static constexpr float MAX_RAY_DISTANCE = 10000.0f;
  static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

  static Vector3 gravity();
  // Non-finite values are refused with a logged error.
  static void SetGravity(const Vector3& gravity);

  // Layers 0..31; out-of-range layers are refused with a logged error.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  // Whether queries report triggers when they ask for the global setting.
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  // The closest hit along the ray within maxDistance, on the layers of
  // layerMask. A collider that contains the ray's origin is not hit.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = INFINITE_DISTANCE, uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                      EQueryTriggerInteraction triggers = EQueryTriggerInteraction::USE_GLOBAL);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
                      uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                      EQueryTriggerInteraction triggers = EQueryTriggerInteraction::USE_GLOBAL);
  static bool Raycast(const Ray& ray, float maxDistance = INFINITE_DISTANCE,
                      uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                      EQueryTriggerInteraction triggers = EQueryTriggerInteraction::USE_GLOBAL);
  // Every collider along the ray (one hit each), nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = INFINITE_DISTANCE,
                                            uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                                            EQueryTriggerInteraction triggers = EQueryTriggerInteraction::USE_GLOBAL);
  // Every collider touching or inside the sphere, in creation order.
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = ALL_LAYERS,
                                              EQueryTriggerInteraction triggers = EQueryTriggerInteraction::USE_GLOBAL);

  // Whether the world steps by itself in the Physics stage (on by default).
  static bool autoSimulation();
  static void SetAutoSimulation(bool automatic);
  // Steps the world once by `step` seconds: syncs, simulates, writes poses
  // back and delivers contact and trigger events.
  static void Simulate(float step);

  // Whether queries first pick up transforms moved by code (on by default).
  static bool autoSyncTransforms();
  static void SetAutoSyncTransforms(bool automatic);
  // Applies every pending change of colliders, bodies and transforms now.
  static void SyncTransforms();

  // Restores the defaults (tests and resets).
  static void Reset();
};

}  // namespace engine
