#pragma once

#include <span>

#include "engine/core/Runtime.h"

namespace engine {

// One engine module's per-frame work: the stage it runs in, its place among
// that stage's hooks (ascending `order`), its name in the frame's
// description and the source file of the module.
struct ModuleHook {
  FrameStage stage;
  int order;
  const char* name;
  const char* module;
  void (*run)();
};

// Every engine module's hook, in the order they run. The runtime installs
// them all when it starts and keeps them through resets, so every frame runs
// the same hooks from the first one on; a module with nothing to do (no
// window, no sound, nothing asked of it yet) returns at once. The table is
// shown in docs/architecture.md and a test holds the two together.
std::span<const ModuleHook> ModuleHooks();

}  // namespace engine
