#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

// Sets the device's screen sleep time-out at its creation.
class SetScreenSleepTimeout final : public engine::Behaviour {
  ENGINE_TYPE(SetScreenSleepTimeout, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[SetScreenSleepTimeout] ";

  // Any other value is a time-out in seconds.
  enum class ESleepTimeout : int32_t { NEVER_SLEEP = -1, SYSTEM_SETTING = -2 };

  // Set in the scene.
  ESleepTimeout _sleepTimeout = ESleepTimeout::SYSTEM_SETTING;

 protected:
  void Awake() override;
};
