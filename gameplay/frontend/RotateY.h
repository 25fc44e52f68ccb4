#pragma once

#include "engine/core/Behaviour.h"

// Scenery that turns in place about its up axis, one degree a second.
class RotateY final : public engine::Behaviour {
  ENGINE_TYPE(RotateY, engine::Behaviour)

 public:
  void Update() override;
};
