#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace engine {

// The one source of time. Tests replace it with a ManualClock.
class IClock {
 public:
  virtual ~IClock() = default;
  // Monotonic seconds since an arbitrary start.
  virtual double MonotonicSeconds() = 0;
  // Wall-clock time in UTC.
  virtual std::chrono::system_clock::time_point UtcNow() = 0;
  // Offset of the device's local time from UTC, in minutes.
  virtual int LocalUtcOffsetMinutes() = 0;
};

class SystemClock final : public IClock {
 public:
  double MonotonicSeconds() override;
  std::chrono::system_clock::time_point UtcNow() override;
  int LocalUtcOffsetMinutes() override;
};

// A clock that moves only when told; wall-clock time moves with it.
class ManualClock final : public IClock {
 public:
  double MonotonicSeconds() override { return _seconds; }
  std::chrono::system_clock::time_point UtcNow() override;
  int LocalUtcOffsetMinutes() override { return _utcOffsetMinutes; }

  void Advance(double seconds) { _seconds += seconds; }
  void SetUtcNow(std::chrono::system_clock::time_point utc);
  void SetLocalUtcOffsetMinutes(int minutes) { _utcOffsetMinutes = minutes; }

 private:
  double _seconds = 0.0;
  double _utcBaseSeconds = 1.7e9;  // a fixed, plausible date
  double _utcBaseMonotonic = 0.0;
  int _utcOffsetMinutes = 0;
};

// Game time of the current frame, as the frame loop advances it.
class Time {
 public:
  static double time() { return _sTime; }
  static float deltaTime() { return _sDeltaTime; }
  static double unscaledTime() { return _sUnscaledTime; }
  static float unscaledDeltaTime() { return _sUnscaledDeltaTime; }
  static double fixedTime() { return _sFixedTime; }
  static float fixedDeltaTime() { return _sFixedDeltaTime; }
  static float fixedUnscaledDeltaTime() { return _sFixedDeltaTime; }
  // Seconds since start-up, read live from the clock.
  static double realtimeSinceStartup();
  static uint64_t frameCount() { return _sFrameCount; }
  static float timeScale() { return _sTimeScale; }
  // Negative or non-finite scales are refused (they would run time backwards).
  static void SetTimeScale(float scale);
  static float maximumDeltaTime() { return _sMaximumDeltaTime; }
  static void SetMaximumDeltaTime(float seconds);
  static bool inFixedTimeStep() { return _sInFixedStep; }

  static IClock& Clock();
  static void SetClock(std::shared_ptr<IClock> clock);
  static std::chrono::system_clock::time_point UtcNow() { return Clock().UtcNow(); }

  static void Reset();

 private:
  friend class Runtime;
  static double _sTime;
  static float _sDeltaTime;
  static double _sUnscaledTime;
  static float _sUnscaledDeltaTime;
  static double _sFixedTime;
  static float _sFixedDeltaTime;
  static uint64_t _sFrameCount;
  static float _sTimeScale;
  static float _sMaximumDeltaTime;
  static bool _sInFixedStep;
  static double _sStartupSeconds;
};

}  // namespace engine
