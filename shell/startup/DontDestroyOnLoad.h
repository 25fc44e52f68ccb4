#pragma once

#include "engine/core/Behaviour.h"

// Keeps its object across scene loads.
class DontDestroyOnLoad final : public engine::Behaviour {
  ENGINE_TYPE(DontDestroyOnLoad, engine::Behaviour)

 protected:
  void Awake() override;
};
