#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The stages of one frame, in the order they run. Engine modules (input,
// physics, animation, rendering) hook into their stage through the module
// table (engine/frame/ModuleHooks.cpp).
enum class FrameStage {
  Input,          // read devices and the simulated input source
  FixedUpdate,    // per fixed step: behaviours' FixedUpdate
  Physics,        // per fixed step: physics step, contact and trigger events
  Update,         // Start for new behaviours, then Update
  Routines,       // scene loads, delayed calls, routines waiting for frames, seconds or conditions
  Animation,      // animations and tweens
  LateUpdate,     // behaviours' LateUpdate
  Render,         // draw the frame
  EndOfFrame,     // routines waiting for the end of the frame
  Destroy,        // deferred destroys, memory release
};

const char* FrameStageName(FrameStage stage);

struct StageHookToken {
  uint64_t id = 0;
};

// One hook of a stage as the frame runs it.
struct StageHookInfo {
  std::string name;
  int order = 0;
  // The source file of the module for a hook of the module table; empty for
  // a hook added at run time with AddStageHook.
  std::string module;

  bool operator==(const StageHookInfo&) const = default;
};

// One stage of the frame with its hooks, in the order they run.
struct StageInfo {
  FrameStage stage;
  std::vector<StageHookInfo> hooks;

  bool operator==(const StageInfo&) const = default;
};

// The frame as the runtime runs it: every stage in run order with its hooks
// (the fixed stages, which run once a fixed step, are listed once).
struct FrameDescription {
  std::vector<StageInfo> stages;

  // One line a stage: "Render: RenderSystem 0, UiLayout 500, ...", a hook
  // added at run time followed by "(added)".
  std::string ToText() const;
  bool operator==(const FrameDescription&) const = default;
};

// Runs frames: reads the clock, advances time and runs every stage in order.
// The engine modules' hooks are installed once, when the runtime starts,
// from the module table, and stay through resets: every frame, the first
// one included, runs the same module hooks.
class Runtime {
 public:
  static Runtime& Get();

  // One frame, with the time elapsed on the clock since the last frame.
  void RunFrame();

  // A hook added at run time (tools, tests, optional debug overlays; engine
  // modules are in the module table instead). Hooks run in their stage after
  // the engine's own work of that stage, in ascending order of `order`; an
  // added hook runs after a module hook of the same order. Reset drops the
  // added hooks.
  StageHookToken AddStageHook(FrameStage stage, std::string name, std::function<void()> hook, int order = 0);
  void RemoveStageHook(StageHookToken token);

  // Every stage with its hooks by name and order, as the next frame runs them.
  FrameDescription DescribeFrame() const;

  // The stages as they ran in the last frame (fixed stages once per step).
  const std::vector<FrameStage>& LastFrameStages() const { return _lastStages; }

  // Back to the start-up state: the added hooks go, the module hooks stay
  // (each module resets its own state through a static reset).
  void Reset();

 private:
  struct Hook {
    uint64_t id;
    FrameStage stage;
    std::string name;
    // Shared so that a running hook survives its own removal.
    std::shared_ptr<const std::function<void()>> run;
    int order;
    // The module's source file for a hook of the module table, else null.
    const char* module;
  };
  Runtime();
  StageHookToken Insert(FrameStage stage, std::string name, std::function<void()> hook, int order,
                        const char* module);
  void RunStage(FrameStage stage);
  void RunHooks(FrameStage stage);

  std::vector<Hook> _hooks;
  std::vector<FrameStage> _lastStages;
  uint64_t _nextHookId = 1;
  double _lastClockSeconds = -1;
  double _fixedAccumulator = 0;
};

}  // namespace engine
