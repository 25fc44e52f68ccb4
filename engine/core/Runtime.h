#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The stages of one frame, in the order they run. Engine modules (input,
// physics, animation, rendering) hook into their stage.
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

// Runs frames: reads the clock, advances time and runs every stage in order.
class Runtime {
 public:
  static Runtime& Get();

  // One frame, with the time elapsed on the clock since the last frame.
  void RunFrame();

  // A hook runs in its stage after the engine's own work of that stage,
  // hooks of one stage in ascending order of `order`.
  // Reset drops these hooks.
  StageHookToken AddStageHook(FrameStage stage, std::string name, std::function<void()> hook, int order = 0);
  // A hook of an engine module that lives for the whole process: Reset keeps
  // it (the module resets its own state through a static reset).
  StageHookToken AddPermanentStageHook(FrameStage stage, std::string name, std::function<void()> hook, int order = 0);
  void RemoveStageHook(StageHookToken token);

  // The stages as they ran in the last frame (fixed stages once per step).
  const std::vector<FrameStage>& LastFrameStages() const { return _lastStages; }

  void Reset();

 private:
  struct Hook {
    uint64_t id;
    FrameStage stage;
    std::string name;
    // Shared so that a running hook survives its own removal.
    std::shared_ptr<const std::function<void()>> run;
    int order;
    bool permanent;
  };
  void RunStage(FrameStage stage);
  void RunHooks(FrameStage stage);

  std::vector<Hook> _hooks;
  std::vector<FrameStage> _lastStages;
  uint64_t _nextHookId = 1;
  double _lastClockSeconds = -1;
  double _fixedAccumulator = 0;
};

}  // namespace engine
