#pragma once

#include "engine/core/Behaviour.h"
#include "gameplay/level/LevelEndCause.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

// A box that blows up when a forklift drives into it: the level ends, the
// forklift is thrown and the nearest shelving falls. Touching shelving
// brings the shelving down without setting the box off.
class ExplosiveBox final : public engine::Behaviour {
  ENGINE_TYPE(ExplosiveBox, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ExplosiveBox] ";
  static constexpr float COLLISION_FORCE = 8000.0f;
  static constexpr float COLLISION_TORQUE = 5000.0f;
  static constexpr float EXPLOSIVE_FORCE_UP = 20.0f;
  static constexpr ELevelEndCause CAUSE = ELevelEndCause::EXPLOSIVE;

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  void Explode();

  bool _pHasExploded() const { return _hasExploded; }

  // Set in the level's data; optional.
  engine::Ref<engine::GameObject> _explosiveFx;

 private:
  engine::Ref<engine::Rigidbody> _body;
  bool _hasExploded = false;
};
