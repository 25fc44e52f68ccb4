#pragma once

#include <chrono>

namespace engine {

// Holds the frame loop to the application's target frame rate.
class FrameLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // Seconds left to wait in a frame that began `elapsedSeconds` ago, for a
  // target of `targetFps` frames per second (0 or less: no wait).
  static double SecondsToWait(int targetFps, double elapsedSeconds);
  // The rate to hold: Application::targetFrameRate() when positive, else
  // 60 (a display's vertical sync cannot be relied on to pace: virtual and
  // remote displays do not wait); 10 while the application is paused.
  static int EffectiveTargetFps();

  // Sleeps until the next frame is due. Frames are scheduled on a fixed
  // grid, so short sleeps of one frame are made up in the next; after a
  // long stall the grid restarts instead of racing to catch up.
  void WaitForNextFrame(int targetFps);

 private:
  Clock::time_point _next{};
  bool _started = false;
};

}  // namespace engine
