#pragma once

#include "engine/core/Behaviour.h"

// Added to every ragdoll limb: a limb that lands on standing shelving
// brings the shelving down.
class RagdollCollisionCheck final : public engine::Behaviour {
  ENGINE_TYPE(RagdollCollisionCheck, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[RagdollCollisionCheck] ";

  void OnCollisionEnter(const engine::Collision& collision) override;
};
