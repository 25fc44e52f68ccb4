#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Invoker.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/frame/ModuleHooks.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
// A frame runs at most this many fixed steps, however far game time jumped.
constexpr int kMaxFixedStepsPerFrame = 1000;
}  // namespace

const char* FrameStageName(FrameStage stage) {
  switch (stage) {
    case FrameStage::Input: return "Input";
    case FrameStage::FixedUpdate: return "FixedUpdate";
    case FrameStage::Physics: return "Physics";
    case FrameStage::Update: return "Update";
    case FrameStage::Routines: return "Routines";
    case FrameStage::Animation: return "Animation";
    case FrameStage::LateUpdate: return "LateUpdate";
    case FrameStage::Render: return "Render";
    case FrameStage::EndOfFrame: return "EndOfFrame";
    case FrameStage::Destroy: return "Destroy";
  }
  return "?";
}

Runtime& Runtime::Get() {
  static Runtime runtime;
  return runtime;
}

Runtime::Runtime() {
  for (const ModuleHook& m : ModuleHooks()) Insert(m.stage, m.name, m.run, m.order, m.module);
}

StageHookToken Runtime::Insert(FrameStage stage, std::string name, std::function<void()> hook, int order,
                               const char* module) {
  const uint64_t id = _nextHookId++;
  _hooks.push_back(
      {id, stage, std::move(name), std::make_shared<const std::function<void()>>(std::move(hook)), order, module});
  // Stable: the module hooks, inserted first, stay ahead of added hooks of their order.
  std::stable_sort(_hooks.begin(), _hooks.end(), [](const Hook& a, const Hook& b) {
    return a.stage != b.stage ? a.stage < b.stage : a.order < b.order;
  });
  return {id};
}

StageHookToken Runtime::AddStageHook(FrameStage stage, std::string name, std::function<void()> hook, int order) {
  return Insert(stage, std::move(name), std::move(hook), order, nullptr);
}

void Runtime::RemoveStageHook(StageHookToken token) {
  // A module hook is the module's for good: no token removes it.
  _hooks.erase(std::remove_if(_hooks.begin(), _hooks.end(),
                              [&](const Hook& h) { return h.id == token.id && !h.module; }),
               _hooks.end());
}

FrameDescription Runtime::DescribeFrame() const {
  FrameDescription frame;
  for (int s = static_cast<int>(FrameStage::Input); s <= static_cast<int>(FrameStage::Destroy); ++s) {
    StageInfo stage{static_cast<FrameStage>(s), {}};
    for (const Hook& h : _hooks)
      if (h.stage == stage.stage) stage.hooks.push_back({h.name, h.order, h.module ? h.module : ""});
    frame.stages.push_back(std::move(stage));
  }
  return frame;
}

std::string FrameDescription::ToText() const {
  std::string text;
  for (const StageInfo& stage : stages) {
    text += FrameStageName(stage.stage);
    text += ':';
    for (size_t i = 0; i < stage.hooks.size(); ++i) {
      const StageHookInfo& h = stage.hooks[i];
      text += (i == 0 ? " " : ", ") + h.name + ' ' + std::to_string(h.order);
      if (h.module.empty()) text += " (added)";
    }
    text += '\n';
  }
  return text;
}

void Runtime::RunHooks(FrameStage stage) {
  // The hooks of the stage as it begins; one removed by an earlier hook of
  // the same stage is looked up again and no longer runs. Hooks added during
  // the stage wait for its next run.
  std::vector<uint64_t> due;
  for (const Hook& h : _hooks)
    if (h.stage == stage) due.push_back(h.id);
  for (uint64_t id : due) {
    auto it = std::find_if(_hooks.begin(), _hooks.end(), [id](const Hook& h) { return h.id == id; });
    if (it == _hooks.end()) continue;
    const std::shared_ptr<const std::function<void()>> run = it->run;
    if (*run) (*run)();
  }
}

void Runtime::RunStage(FrameStage stage) {
  _lastStages.push_back(stage);
  Lifecycle& lifecycle = Lifecycle::Get();
  switch (stage) {
    case FrameStage::FixedUpdate: lifecycle.RunFixedUpdates(); break;
    case FrameStage::Update:
      lifecycle.RunStarts();
      lifecycle.RunUpdates();
      break;
    case FrameStage::Routines:
      SceneManager::Tick();
      Invoker::Get().Tick();
      RoutineScheduler::Get().TickFrame();
      break;
    case FrameStage::LateUpdate: lifecycle.RunLateUpdates(); break;
    case FrameStage::EndOfFrame: RoutineScheduler::Get().TickEndOfFrame(); break;
    case FrameStage::Destroy:
      RunHooks(stage);
      lifecycle.RunDeferredDestroys();
      return;
    default: break;
  }
  RunHooks(stage);
}

void Runtime::RunFrame() {
  _lastStages.clear();
  const double now = Time::Clock().MonotonicSeconds();
  // The first frame covers the time since the clock started.
  double unscaled = now - (_lastClockSeconds < 0 ? Time::_sStartupSeconds : _lastClockSeconds);
  if (!std::isfinite(unscaled) || unscaled < 0) unscaled = 0;
  _lastClockSeconds = now;

  Time::_sFrameCount++;
  Time::_sUnscaledDeltaTime = static_cast<float>(unscaled);
  Time::_sUnscaledTime += unscaled;
  const double clamped = std::min(unscaled, static_cast<double>(Time::_sMaximumDeltaTime));
  const double scaled = clamped * Time::_sTimeScale;
  Time::_sDeltaTime = static_cast<float>(scaled);

  Log::DeliverQueued();
  RunStage(FrameStage::Input);

  // Fixed steps catch game time up in 0.02 s increments.
  _fixedAccumulator += scaled;
  const double fixed = Time::_sFixedDeltaTime;
  const double gameTimeAtFrameStart = Time::_sTime;
  Time::_sInFixedStep = true;
  int steps = 0;
  while (_fixedAccumulator + 1e-9 >= fixed && steps < kMaxFixedStepsPerFrame) {
    _fixedAccumulator -= fixed;
    Time::_sFixedTime += fixed;
    Time::_sTime = Time::_sFixedTime;
    const float frameDelta = Time::_sDeltaTime;
    Time::_sDeltaTime = static_cast<float>(fixed);
    RunStage(FrameStage::FixedUpdate);
    RunStage(FrameStage::Physics);
    Time::_sDeltaTime = frameDelta;
    ++steps;
  }
  if (steps == kMaxFixedStepsPerFrame && _fixedAccumulator + 1e-9 >= fixed) {
    // The steps left over are dropped, not carried: fixed time skips them so
    // that it stays with game time instead of lagging ever further behind.
    const double skipped = std::floor((_fixedAccumulator + 1e-9) / fixed) * fixed;
    _fixedAccumulator = std::max(0.0, _fixedAccumulator - skipped);
    Time::_sFixedTime += skipped;
  }
  Time::_sInFixedStep = false;
  Time::_sTime = gameTimeAtFrameStart + scaled;

  RunStage(FrameStage::Update);
  RunStage(FrameStage::Routines);
  RunStage(FrameStage::Animation);
  RunStage(FrameStage::LateUpdate);
  RunStage(FrameStage::Render);
  RunStage(FrameStage::EndOfFrame);
  RunStage(FrameStage::Destroy);
}

void Runtime::Reset() {
  _hooks.erase(std::remove_if(_hooks.begin(), _hooks.end(), [](const Hook& h) { return !h.module; }), _hooks.end());
  _lastStages.clear();
  _lastClockSeconds = -1;
  _fixedAccumulator = 0;
}

}  // namespace engine
