#pragma once

#include <array>
#include <cstdint>

namespace VeltoEngine {

// Scores the device from three facts (processor count, system memory,
// graphics memory) against a small table of benchmark rows: each fact is
// placed on the piecewise-linear line through the rows, and the overall
// score is the mean of the three. All arithmetic is single precision.
class DeviceAnalyser {
 public:
  struct Benchmark {
    int32_t _benchmarkScore;
    int32_t _numProcessors;
    int32_t _systemMemory;    // megabytes
    int32_t _graphicsMemory;  // megabytes
  };

  static constexpr std::array<Benchmark, 3> ANDROID_BENCHMARKS{{{250, 2, 500, 128}, {500, 4, 2000, 512}, {1000, 8, 3000, 1024}}};
  // The other mobile platform's table; scoring here never reads it.
  static constexpr std::array<Benchmark, 3> IOS_BENCHMARKS{{{250, 1, 500, 128}, {500, 2, 1000, 512}, {1000, 4, 2785, 1024}}};

  // From the engine's device facts.
  void CalculateScores();
  // From given facts (the same computation).
  void CalculateScores(int processors, int systemMemory, int graphicsMemory);

  float _pOverallScore() const { return _overallScore; }
  float _pProcessorScore() const { return _processorScore; }
  float _pRAMScore() const { return _ramScore; }
  float _pGraphicsRAMScore() const { return _graphicsRamScore; }

  // One fact's score along one column of the table.
  static float Score(float value, int32_t Benchmark::*column);

 private:
  float _overallScore = 0;
  float _processorScore = 0;
  float _ramScore = 0;
  float _graphicsRamScore = 0;
};

}  // namespace VeltoEngine
