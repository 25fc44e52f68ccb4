/*
 * Paces frames by sleeping until points one period apart, with _next holding the latest such point
 * between calls.
 */
#include "engine/window/FrameLimiter.h"

#include <cmath>
#include <thread>

#include "engine/core/Application.h"

namespace engine {

double FrameLimiter::SecondsToWait(int targetFps, double elapsedSeconds) {
  if (targetFps <= 0 || !std::isfinite(elapsedSeconds)) return 0.0;
  const double left = 1.0 / targetFps - elapsedSeconds;
  return left > 0 ? left : 0.0;
}

int FrameLimiter::EffectiveTargetFps() {
  if (Application::isPaused()) return 10;
  const int target = Application::targetFrameRate();
  return target > 0 ? target : 60;
}

void FrameLimiter::WaitForNextFrame(int targetFps) {
  const Clock::time_point now = Clock::now();
  if (targetFps <= 0) {
    _started = false;
    return;
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
  // At 50 fps the period is 20 ms: a call 5 ms after _next sleeps 15 ms, while one more than 80 ms
  // late restarts from now.
  if (!_started || now - _next > period * 4) {
    _next = now;
    _started = true;
  }
  _next += period;
  if (_next > now) std::this_thread::sleep_until(_next);
}

}  // namespace engine
