/*
 * Supplies clock readings and holds the static frame-time values behind the Time accessors. Real
 * time comes through a replaceable IClock in one shared slot: Clock() fills an empty slot with a
 * SystemClock and records its reading as the start-up point, which realtimeSinceStartup()
 * subtracts. SetClock() and Reset() change that slot, so the start-up point always belongs to the
 * clock in use.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace engine {

double SystemClock::MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::chrono::system_clock::time_point SystemClock::UtcNow() { return std::chrono::system_clock::now(); }

int SystemClock::LocalUtcOffsetMinutes() {
  // tm_gmtoff counts seconds east of UTC, so 19800 becomes 330 minutes.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

std::chrono::system_clock::time_point ManualClock::UtcNow() {
  using namespace std::chrono;
  // Wall time is the base plus what has been advanced since the base was set: with the initial
  // values, Advance(5) gives 1.7e9 + 5.
  const double seconds = _utcBaseSeconds + (_seconds - _utcBaseMonotonic);
  return system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(seconds)));
}

void ManualClock::SetUtcNow(std::chrono::system_clock::time_point utc) {
  using namespace std::chrono;
  _utcBaseSeconds = duration<double>(utc.time_since_epoch()).count();
  _utcBaseMonotonic = _seconds;
}

double Time::_sTime = 0;
float Time::_sDeltaTime = 0;
double Time::_sUnscaledTime = 0;
float Time::_sUnscaledDeltaTime = 0;
double Time::_sFixedTime = 0;
float Time::_sFixedDeltaTime = 0.02f;
uint64_t Time::_sFrameCount = 0;
float Time::_sTimeScale = 1;
float Time::_sMaximumDeltaTime = 1.0f / 3.0f;
bool Time::_sInFixedStep = false;
double Time::_sStartupSeconds = 0;

namespace {
std::shared_ptr<IClock>& ClockSlot() {
  static std::shared_ptr<IClock> clock;
  return clock;
}
}  // namespace

IClock& Time::Clock() {
  auto& clock = ClockSlot();
  if (!clock) {
    clock = std::make_shared<SystemClock>();
    _sStartupSeconds = clock->MonotonicSeconds();
  }
  return *clock;
}

void Time::SetClock(std::shared_ptr<IClock> clock) {
  ClockSlot() = std::move(clock);
  // Going through Clock() also covers a null argument, which leaves a new SystemClock installed.
  _sStartupSeconds = Clock().MonotonicSeconds();
}

double Time::realtimeSinceStartup() { return Clock().MonotonicSeconds() - _sStartupSeconds; }

void Time::SetTimeScale(float scale) {
  // NaN compares false with everything, so the sign test alone would let it through.
  if (!std::isfinite(scale) || scale < 0) {
    Log::Error("[Time] SetTimeScale: refused scale that is negative or not finite");
    return;
  }
  _sTimeScale = scale;
}

void Time::SetMaximumDeltaTime(float seconds) {
  if (std::isfinite(seconds) && seconds > 0) _sMaximumDeltaTime = seconds;
}

void Time::Reset() {
  _sTime = _sUnscaledTime = _sFixedTime = 0;
  _sDeltaTime = _sUnscaledDeltaTime = 0;
  _sFixedDeltaTime = 0.02f;
  _sFrameCount = 0;
  _sTimeScale = 1;
  _sMaximumDeltaTime = 1.0f / 3.0f;
  _sInFixedStep = false;
  // With the slot empty, the next Clock() call starts a SystemClock and takes a new start-up
  // point.
  ClockSlot().reset();
}

}  // namespace engine
