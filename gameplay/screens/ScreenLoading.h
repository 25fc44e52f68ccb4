#pragma once

#include "shell/screens/ScreenBaseProject.h"

// The screen that covers every scene load. It has no behaviour of its own:
// its creation step is empty and its per-frame step skips the game screens'
// fade and completion check. Only the screen animators' end is watched each
// frame: its template's show puts it fully up in a few frames (the load
// waits for that), and the fade out it plays when the next screen takes its
// place ends.
class ScreenLoading final : public ScreenBaseProject<ScreenLoading> {
  ENGINE_TYPE(ScreenLoading, ScreenBaseProject<ScreenLoading>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ScreenLoading] ";

  void Awake() override {}
  void Update() override { ScreenBase::Update(); }
};
