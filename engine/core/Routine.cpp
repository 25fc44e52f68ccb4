/*
 * Starts, suspends, resumes and frees coroutines on behalf of the behaviours that host them. Start
 * takes the frame out of its Routine, lists it in a shared state and runs it to its first
 * suspension; a co_await leaves a Wait in the promise, which Tick tests through IsReady before
 * resuming. Stopping a routine only marks it while its body is on the stack, and Resume frees the
 * frame once control is back. Handles refer weakly to the state, so they neither keep a routine
 * alive nor dangle.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace detail {
Wait MakeWait(WaitKind kind, double seconds, std::function<bool()> predicate) {
  Wait w;
  w.kind = kind;
  // IsReady wants a later frame than this one, so even a wait of 0 seconds lasts until the next
  // frame. Seconds(0.5) made in frame 10 at time 2.0 is first tested in frame 11 and met from time
  // 2.5.
  w.frame = Time::frameCount();
  if (kind == WaitKind::Seconds) w.until = Time::time() + seconds;
  if (kind == WaitKind::SecondsRealtime) w.until = Time::realtimeSinceStartup() + seconds;
  w.predicate = std::move(predicate);
  return w;
}
}  // namespace detail

// Swallowing the exception lets the coroutine reach its final suspension, so Resume sees it as
// done and frees it, and the frame loop carries on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Write(LogType::Exception, std::string("[Routine] Unhandled exception: ") + e.what());
  } catch (...) {
    Log::Write(LogType::Exception, "[Routine] Unhandled exception");
  }
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(const RoutineHandle& other) {
  // An empty handle, or one whose routine has already ended, counts as met at the first test.
  return {this, detail::MakeWait(detail::WaitKind::Until, 0, [other] { return !other.IsRunning(); })};
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (_handle) _handle.destroy();
    _handle = other._handle;
    // Emptying the source leaves one owner, so the frame is not destroyed twice.
    other._handle = {};
  }
  return *this;
}

Routine::~Routine() {
  if (_handle) _handle.destroy();
}

bool RoutineHandle::IsRunning() const {
  auto state = _state.lock();
  return state && !state->finished;
}

RoutineScheduler& RoutineScheduler::Get() {
  static RoutineScheduler scheduler;
  return scheduler;
}

RoutineHandle RoutineScheduler::Start(Behaviour* host, Routine routine, std::shared_ptr<void> callable) {
  // On this and the other early returns a frame still belongs to the parameter, whose destructor
  // frees it.
  if (!routine) return {};
  if (!IsPresent(host)) {
    Log::Error("[Routine] StartRoutine: the host is destroyed");
    return {};
  }
  if (!host->gameObject() || !host->gameObject()->activeInHierarchy()) {
    Log::Error("[Routine] StartRoutine: Coroutine couldn't be started because the game object '" +
               host->GetName() + "' is inactive!");
    return {};
  }
  auto state = std::make_shared<detail::RoutineState>();
  state->callable = std::move(callable);
  state->handle = routine.Release();
  state->host = host->Handle();
  // Listed before it first runs, so that a StopAll made by the routine's own body finds it.
  _routines.push_back(state);
  RoutineHandle handle(state);
  Resume(state);
  return handle;
}

void RoutineScheduler::Resume(const std::shared_ptr<detail::RoutineState>& state) {
  if (state->finished || !state->handle) return;
  // Destroying a coroutine that is not suspended is undefined; this flag makes Finish leave the
  // frame alone until resume returns.
  state->running = true;
  state->handle.resume();
  state->running = false;
  if (state->handle && state->handle.done()) Finish(*state);
  // A routine stopped from inside itself is finished; free its frame now.
  if (state->finished && state->handle) {
    state->handle.destroy();
    state->handle = {};
  }
}

void RoutineScheduler::Finish(detail::RoutineState& state) {
  state.finished = true;
  if (!state.running && state.handle) {
    state.handle.destroy();
    state.handle = {};
  }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (auto state = handle._state.lock()) Finish(*state);
}

void RoutineScheduler::StopAll(const Behaviour* host) {
  const ObjectHandle h = ObjectHandle::Of(host);
  // Entries are marked but not erased, so a Tick that is looping over the list keeps its indices.
  for (auto& state : _routines)
    if (state->host == h) Finish(*state);
}

bool RoutineScheduler::IsReady(const detail::RoutineState& state, bool endOfFrame) const {
  const detail::Wait& w = state.handle.promise().wait;
  // The frame number is not compared here: a routine that awaits EndOfFrame during Update resumes
  // in the same frame.
  if (endOfFrame) return w.kind == detail::WaitKind::EndOfFrame;
  if (w.kind == detail::WaitKind::EndOfFrame) return false;
  if (Time::frameCount() <= w.frame) return false;
  switch (w.kind) {
    case detail::WaitKind::None:
    case detail::WaitKind::NextFrame: return true;
    case detail::WaitKind::Seconds: return Time::time() >= w.until;
    case detail::WaitKind::SecondsRealtime: return Time::realtimeSinceStartup() >= w.until;
    case detail::WaitKind::Until: return !w.predicate || w.predicate();
    case detail::WaitKind::EndOfFrame: return false;
  }
  return false;
}

void RoutineScheduler::Tick(bool endOfFrame) {
  ++_tickDepth;
  // Routines started during the pass are appended past this count; they have already run to their
  // first wait.
  const size_t count = _routines.size();
  for (size_t i = 0; i < count; ++i) {
    // A copy, because a routine that starts another can make the vector reallocate.
    std::shared_ptr<detail::RoutineState> state = _routines[i];
    if (state->finished) continue;
    auto* host = static_cast<Behaviour*>(state->host.Get());
    if (!host || !host->gameObject() || !host->gameObject()->activeInHierarchy()) {
      // An inactive host ends the routine for good; activating the host again does not resume it.
      Finish(*state);
      continue;
    }
    if (IsReady(*state, endOfFrame)) Resume(state);
  }
  --_tickDepth;
  // Erasing in a nested pass would shift the indices an outer one still uses.
  if (_tickDepth == 0) Compact();
}

void RoutineScheduler::Compact() {
  _routines.erase(std::remove_if(_routines.begin(), _routines.end(),
                                 [](const auto& s) { return s->finished && !s->running; }),
                  _routines.end());
}

void RoutineScheduler::TickFrame() { Tick(false); }
void RoutineScheduler::TickEndOfFrame() { Tick(true); }

size_t RoutineScheduler::Count() const {
  size_t n = 0;
  for (auto& s : _routines)
    if (!s->finished) ++n;
  return n;
}

void RoutineScheduler::Reset() {
  for (auto& s : _routines) {
    s->finished = true;
    // A running routine keeps its frame here; Resume sees the finished mark and frees it
    // afterwards.
    if (s->handle && !s->running) {
      s->handle.destroy();
      s->handle = {};
    }
  }
  _routines.clear();
}

}  // namespace engine
