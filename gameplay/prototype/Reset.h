/*
 * Declares a behaviour that takes its transform and starting position in Awake and checks for its
 * key in Update.
 */
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

// Prototype control: R reloads the active scene.
class Reset : public engine::Behaviour {
  ENGINE_TYPE(Reset, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[Reset] ";

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::Transform> _tr;
  engine::Vector3 curPos{0, 0, 0};
};
