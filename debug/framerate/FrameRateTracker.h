#pragma once

namespace VeltoEngine {

// Counts frames and, once per measuring period of real time, turns the
// count into frames per second: the count divided by the nominal period,
// not by the time that really passed (one frame of 2 s reads 2 fps).
class FrameRateTracker {
 public:
  static constexpr const char* LOG_TAG = "[FrameRateTracker] ";
  static constexpr float MEASURE_PERIOD_DEFAULT = 0.5f;

  FrameRateTracker() = default;
  // A period of 0 or less gives the default.
  explicit FrameRateTracker(float measurePeriod)
      : _measurePeriod(measurePeriod > 0 ? measurePeriod : MEASURE_PERIOD_DEFAULT) {}

  void Reset();
  // Once a frame.
  void Update();
  float _pCurrentFps() const { return _currentFps; }
  float _pMeasurePeriod() const { return _measurePeriod; }

 private:
  float _measurePeriod = MEASURE_PERIOD_DEFAULT;
  int _frameCounter = 0;
  double _nextMeasureTime = 0;
  float _currentFps = 0;
};

}  // namespace VeltoEngine
