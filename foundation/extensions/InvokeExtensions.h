#pragma once

#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace engine {
class Behaviour;
}

// The delayed-call part of the utility set Extensions (its other parts are
// in their own headers; see Extensions.h).
namespace Extensions {

using DInvokedFunction = std::function<void()>;

// By name, on the engine's delayed-call scheduler in game time: the method
// registered under that name for mb's type (ENGINE_REGISTER_TYPE ...
// t.Method). A name mb's type lacks is the engine's affair (it warns).
void Invoke(engine::Behaviour* mb, const std::string& methodName, float time);
void InvokeRepeating(engine::Behaviour* mb, const std::string& methodName, float time, float repeatRate);
void InvokeRepeating(engine::Behaviour* mb, const std::string& methodName, float interval);
// Cancels every pending call by that name on mb (not the two routines below).
void CancelInvoke(engine::Behaviour* mb, const std::string& methodName);

// Routines of mb (they end with it) that call the callback itself: once
// `time` seconds of real time have passed (unaffected by the time scale),
// or once `frames` frames have passed. A delay of 0 or less, or 0 frames,
// calls it at once, inside the call; a delay that is not a number counts
// as 0.
void Invoke_TimeScaleIndependent(engine::Behaviour* mb, DInvokedFunction method, float time);
void Invoke_AfterFrames(engine::Behaviour* mb, DInvokedFunction method, int frames);

engine::Routine _Invoke_TimeScaleIndependent(DInvokedFunction method, float time);
engine::Routine _Invoke_AfterFrames(DInvokedFunction method, int frames);

}  // namespace Extensions
