#pragma once

#include "engine/core/Behaviour.h"
#include "gameplay/prototype/NewCarController.h"

// Prototype control: drives the car on the same object from the input axes
// "Horizontal" (steering), "Vertical" (throttle, and brake or reverse when
// negative) and "Jump" (handbrake).
class NewCarUserControl : public engine::Behaviour {
  ENGINE_TYPE(NewCarUserControl, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[NewCarUserControl] ";

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  engine::Ref<NewCarController> m_Car;
};
