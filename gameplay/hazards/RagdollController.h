#pragma once

#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class Animator;
class Collider;
class Rigidbody;
}  // namespace engine

// The forklift's robot driver: animated with kinematic limbs and its
// colliders off while driving; after a crash it leaves the forklift and
// goes limp, its limbs free bodies held by their character joints.
class RagdollController final : public engine::Behaviour {
  ENGINE_TYPE(RagdollController, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[RagdollController] ";

  void Awake() override;

  void Initialise();
  void ToggleRagdoll(bool isActive);

  bool _pIsRagdoll() const { return _isRagdoll; }
  const std::vector<engine::Ref<engine::Rigidbody>>& _pBodies() const { return _bodies; }
  const std::vector<engine::Ref<engine::Collider>>& _pColliders() const { return _colliders; }

  // Set in the level's data; without it the robot never goes limp.
  engine::Ref<engine::Animator> _animator;

 private:
  std::vector<engine::Ref<engine::Rigidbody>> _bodies;
  std::vector<engine::Ref<engine::Collider>> _colliders;
  bool _isRagdoll = false;
};
