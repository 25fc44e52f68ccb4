#pragma once

#include "engine/core/Behaviour.h"

// A patch of oil on the floor (a trigger volume) that sends a driving
// forklift into its spin.
class OilSlick final : public engine::Behaviour {
  ENGINE_TYPE(OilSlick, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[OilSlick] ";

  void OnTriggerEnter(engine::Collider* other) override;
};
