#pragma once

#include "shell/screens/ScreenBaseProject.h"

// The screen that covers every scene load. It has no behaviour of its own:
// its creation and per-frame steps are empty (no fade, no completion
// check), so its show completes inside the request and the load that waits
// for it starts at once.
class ScreenLoading final : public ScreenBaseProject<ScreenLoading> {
  ENGINE_TYPE(ScreenLoading, ScreenBaseProject<ScreenLoading>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ScreenLoading] ";

  void Awake() override {}
  void Update() override {}
};
