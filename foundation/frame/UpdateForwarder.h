#pragma once

#include <functional>

#include "engine/core/Behaviour.h"

// A scene component that calls one callback every frame, for a plain object
// that needs a per-frame step. Its scene object is kept across scene loads;
// the owner destroys it when its work ends.
class UpdateForwarder : public engine::Behaviour {
  ENGINE_TYPE(UpdateForwarder, engine::Behaviour)

 public:
  UpdateForwarder() = default;

  // Set by the owner; replaced, not combined.
  std::function<void()> OnUpdateFunction;

  void Awake() override;
  void Update() override;
};
