#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;

// What a routine can wait for.
struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
  double seconds = 0;
};
struct SecondsRealtime {
  double seconds = 0;
};
struct Until {
  std::function<bool()> predicate;
};

class RoutineHandle;

namespace detail {
enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, Until, EndOfFrame };
struct Wait {
  WaitKind kind = WaitKind::None;
  double until = 0;
  uint64_t frame = 0;
  std::function<bool()> predicate;
};
Wait MakeWait(WaitKind kind, double seconds = 0, std::function<bool()> predicate = {});
}  // namespace detail

// Anything with IsDone() can be awaited through a shared pointer (scene
// loads, web requests).
template <typename T>
concept Completable = requires(const T& t) {
  { t.IsDone() } -> std::convertible_to<bool>;
};

// The return type of a routine: a C++20 coroutine that the frame loop
// resumes when what it waits for has happened.
class Routine {
 public:
  struct promise_type {
    detail::Wait wait;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Awaiter {
      promise_type* promise;
      detail::Wait wait;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) { promise->wait = std::move(wait); }
      void await_resume() const noexcept {}
    };

    Awaiter await_transform(NextFrame) { return {this, detail::MakeWait(detail::WaitKind::NextFrame)}; }
    Awaiter await_transform(EndOfFrame) { return {this, detail::MakeWait(detail::WaitKind::EndOfFrame)}; }
    Awaiter await_transform(Seconds s) { return {this, detail::MakeWait(detail::WaitKind::Seconds, s.seconds)}; }
    Awaiter await_transform(SecondsRealtime s) {
      return {this, detail::MakeWait(detail::WaitKind::SecondsRealtime, s.seconds)};
    }
    Awaiter await_transform(Until u) {
      return {this, detail::MakeWait(detail::WaitKind::Until, 0, std::move(u.predicate))};
    }
    Awaiter await_transform(const RoutineHandle& other);
    template <Completable T>
    Awaiter await_transform(std::shared_ptr<T> operation) {
      return {this, detail::MakeWait(detail::WaitKind::Until, 0, [operation] { return !operation || operation->IsDone(); })};
    }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  explicit operator bool() const { return static_cast<bool>(_handle); }

 private:
  friend class RoutineScheduler;
  explicit Routine(std::coroutine_handle<promise_type> handle) : _handle(handle) {}
  std::coroutine_handle<promise_type> Release() {
    auto h = _handle;
    _handle = {};
    return h;
  }
  std::coroutine_handle<promise_type> _handle;
};

namespace detail {
struct RoutineState {
  // The callable that made the routine (a capturing lambda): its captures
  // are what the routine's frame reads, so it lives as long as the frame.
  std::shared_ptr<void> callable;
  std::coroutine_handle<Routine::promise_type> handle;
  ObjectHandle host;
  bool running = false;
  bool finished = false;

  RoutineState() = default;
  RoutineState(const RoutineState&) = delete;
  RoutineState& operator=(const RoutineState&) = delete;
  // The frame goes before the callable it may point into.
  ~RoutineState() {
    if (handle) handle.destroy();
  }
};
}  // namespace detail

// A handle to a started routine; it reads as not running once the routine
// ended or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  bool operator==(const RoutineHandle& other) const { return _state.lock() == other._state.lock(); }

 private:
  friend class RoutineScheduler;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineState> state) : _state(std::move(state)) {}
  std::weak_ptr<detail::RoutineState> _state;
};

// Runs every routine of every host. The frame loop ticks it twice a frame:
// after Update for the ordinary waits, and at the end of the frame.
class RoutineScheduler {
 public:
  static RoutineScheduler& Get();

  // Runs the routine at once up to its first wait. `callable`, when given,
  // is what made the routine; it is kept until the routine's frame is gone.
  RoutineHandle Start(Behaviour* host, Routine routine, std::shared_ptr<void> callable = {});
  void Stop(const RoutineHandle& handle);
  void StopAll(const Behaviour* host);
  void TickFrame();
  void TickEndOfFrame();
  size_t Count() const;
  void Reset();

 private:
  void Resume(const std::shared_ptr<detail::RoutineState>& state);
  void Finish(detail::RoutineState& state);
  bool IsReady(const detail::RoutineState& state, bool endOfFrame) const;
  void Tick(bool endOfFrame);
  void Compact();

  std::vector<std::shared_ptr<detail::RoutineState>> _routines;
  int _tickDepth = 0;
};

}  // namespace engine
