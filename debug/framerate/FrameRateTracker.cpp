/*
 * Counts frames up to a real-time deadline, then publishes the rate and sets the next deadline.
 */
#include "debug/framerate/FrameRateTracker.h"

#include "engine/core/Time.h"

namespace VeltoEngine {

void FrameRateTracker::Reset() {
  _frameCounter = 0;
  _currentFps = 0;
  _nextMeasureTime = engine::Time::realtimeSinceStartup() + _measurePeriod;
}

void FrameRateTracker::Update() {
  ++_frameCounter;
  const double now = engine::Time::realtimeSinceStartup();
  if (now <= _nextMeasureTime) return;
  // 30 frames in a 0.5 s period read as 60.
  _currentFps = static_cast<float>(_frameCounter) / _measurePeriod;
  _frameCounter = 0;
  _nextMeasureTime = now + _measurePeriod;
}

}  // namespace VeltoEngine
