#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Rigidbody;
}

// Loose scenery that sleeps until something hits it, so a still warehouse
// costs the physics nothing.
class CollisionObject final : public engine::Behaviour {
  ENGINE_TYPE(CollisionObject, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[CollisionObject] ";

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Ref<engine::Rigidbody> _body;
};
