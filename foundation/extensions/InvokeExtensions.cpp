/*
 * Delays calls on a behaviour in two ways: by method name through the behaviour's own scheduler,
 * or by a callback carried in a routine that the behaviour runs. The entry points that take a
 * behaviour do nothing when it is missing. Both routines note their start, test the deadline
 * before their first wait, and test it again each time they are resumed.
 */
#include "foundation/extensions/InvokeExtensions.h"

#include <cmath>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"

namespace Extensions {

void Invoke(engine::Behaviour* mb, const std::string& methodName, float time) {
  if (engine::IsPresent(mb)) mb->Invoke(methodName, time);
}

void InvokeRepeating(engine::Behaviour* mb, const std::string& methodName, float time, float repeatRate) {
  if (engine::IsPresent(mb)) mb->InvokeRepeating(methodName, time, repeatRate);
}

void InvokeRepeating(engine::Behaviour* mb, const std::string& methodName, float interval) {
  InvokeRepeating(mb, methodName, interval, interval);
}

void CancelInvoke(engine::Behaviour* mb, const std::string& methodName) {
  if (engine::IsPresent(mb)) mb->CancelInvoke(methodName);
}

engine::Routine _Invoke_TimeScaleIndependent(DInvokedFunction method, float time) {
  const double start = engine::Time::realtimeSinceStartup();
  const double delay = std::isnan(time) ? 0.0 : static_cast<double>(time);
  for (;;) {
    // With a start of 10.0 and a delay of 0.5, the callback runs on the first resume that reads
    // 10.5 or later, so it can be late by up to a frame.
    if (!(engine::Time::realtimeSinceStartup() < start + delay)) {
      if (method) method();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

engine::Routine _Invoke_AfterFrames(DInvokedFunction method, int frames) {
  const uint64_t start = engine::Time::frameCount();
  // Started at frame 100 with 3 frames, it is due at 103; a negative count becomes 0.
  const uint64_t due = start + static_cast<uint64_t>(frames > 0 ? frames : 0);
  for (;;) {
    if (engine::Time::frameCount() >= due) {
      if (method) method();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

void Invoke_TimeScaleIndependent(engine::Behaviour* mb, DInvokedFunction method, float time) {
  if (engine::IsPresent(mb)) mb->StartRoutine(_Invoke_TimeScaleIndependent(std::move(method), time));
}

void Invoke_AfterFrames(engine::Behaviour* mb, DInvokedFunction method, int frames) {
  if (engine::IsPresent(mb)) mb->StartRoutine(_Invoke_AfterFrames(std::move(method), frames));
}

}  // namespace Extensions
