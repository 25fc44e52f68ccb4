#pragma once

#include "engine/core/Behaviour.h"

// A trigger at the edge of the play area: a forklift that enters it has
// left the level, which ends it.
class LevelBounds final : public engine::Behaviour {
  ENGINE_TYPE(LevelBounds, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LevelBounds] ";

  void OnTriggerEnter(engine::Collider* other) override;
};
