#pragma once

#include <cstdint>

#include "engine/math/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// How AddForce and AddTorque apply their argument.
enum class EForceMode {
  FORCE,            // continuous force (mass-dependent), over the next step
  ACCELERATION,     // continuous acceleration (ignores mass), over the next step
  IMPULSE,          // instant momentum change (mass-dependent)
  VELOCITY_CHANGE,  // instant velocity change (ignores mass)
};

// Whether a query reports trigger colliders.
enum class EQueryTriggerInteraction {
  USE_GLOBAL,  // Physics::queriesHitTriggers() decides
  IGNORE,
  COLLIDE,
};

// Axes a rigid body may not move or turn along (world axes), as bit flags.
enum class ERigidbodyConstraints : uint32_t {
  NONE = 0,
  FREEZE_POSITION_X = 2,
  FREEZE_POSITION_Y = 4,
  FREEZE_POSITION_Z = 8,
  FREEZE_ROTATION_X = 16,
  FREEZE_ROTATION_Y = 32,
  FREEZE_ROTATION_Z = 64,
  FREEZE_POSITION = 14,
  FREEZE_ROTATION = 112,
  FREEZE_ALL = 126,
};

constexpr ERigidbodyConstraints operator|(ERigidbodyConstraints a, ERigidbodyConstraints b) {
  return static_cast<ERigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr ERigidbodyConstraints operator&(ERigidbodyConstraints a, ERigidbodyConstraints b) {
  return static_cast<ERigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasAny(ERigidbodyConstraints set, ERigidbodyConstraints flags) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flags)) != 0;
}

// The closest (or one of all) ray hits.
struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // unit surface normal at the hit, facing the ray
  float distance = 0;       // from the ray origin, in world units
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, if it has one
  // The body's transform when the collider has a body, else the collider's.
  Transform* transform = nullptr;
  GameObject* gameObject = nullptr;  // the collider's object
};

// One point of contact between two colliders, seen from "this" side.
struct ContactPoint {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // points from the other collider towards this one
  float separation = 0;     // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

}  // namespace engine
