#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace VeltoEngine {

// Scores the device from three facts (processor count, system memory,
// graphics memory) against a small table of benchmark rows: each fact is
// placed on the piecewise-linear line through the rows, and the overall
// score is the mean of the three. All arithmetic is single precision.
// A device that draws with a software renderer (the processor rasterises,
// as Mesa's llvmpipe does) is placed in the lowest class whatever its
// processors and memory: its overall score is at most the first row's.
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

  // From the engine's device facts and the drawing device's name.
  void CalculateScores();
  // From given facts (the same computation); `rendererName` is what the
  // graphics driver calls itself (OpenGL's GL_RENDERER), empty when unknown.
  void CalculateScores(int processors, int systemMemory, int graphicsMemory, const std::string& rendererName = "");

  // True for the names software renderers report: Mesa's "llvmpipe (...)",
  // "softpipe" and "Software Rasterizer", and SwiftShader.
  static bool IsSoftwareRenderer(const std::string& rendererName);

  float _pOverallScore() const { return _overallScore; }
  float _pProcessorScore() const { return _processorScore; }
  float _pRAMScore() const { return _ramScore; }
  float _pGraphicsRAMScore() const { return _graphicsRamScore; }
  // Whether the last scoring met a software renderer.
  bool _pIsSoftwareRenderer() const { return _isSoftwareRenderer; }

  // One fact's score along one column of the table.
  static float Score(float value, int32_t Benchmark::*column);

 private:
  float _overallScore = 0;
  float _processorScore = 0;
  float _ramScore = 0;
  float _graphicsRamScore = 0;
  bool _isSoftwareRenderer = false;
};

}  // namespace VeltoEngine
