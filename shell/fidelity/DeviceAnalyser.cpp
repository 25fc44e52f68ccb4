#include "shell/fidelity/DeviceAnalyser.h"

#include "engine/device/SystemInfo.h"

namespace VeltoEngine {

float DeviceAnalyser::Score(float v, int32_t Benchmark::*column) {
  const auto& rows = ANDROID_BENCHMARKS;
  auto x = [&](size_t i) { return static_cast<float>(rows[i].*column); };
  auto s = [&](size_t i) { return static_cast<float>(rows[i]._benchmarkScore); };
  if (v <= x(0)) return v / x(0) * s(0);
  for (size_t i = 1; i < rows.size(); ++i)
    if (v <= x(i)) return s(i - 1) + (v - x(i - 1)) / (x(i) - x(i - 1)) * (s(i) - s(i - 1));
  const size_t last = rows.size() - 1;
  return v / x(last) * s(last);
}

void DeviceAnalyser::CalculateScores(int processors, int systemMemory, int graphicsMemory) {
  _processorScore = Score(static_cast<float>(processors), &Benchmark::_numProcessors);
  _ramScore = Score(static_cast<float>(systemMemory), &Benchmark::_systemMemory);
  _graphicsRamScore = Score(static_cast<float>(graphicsMemory), &Benchmark::_graphicsMemory);
  _overallScore = (_processorScore + _ramScore + _graphicsRamScore) / 3.0f;
}

void DeviceAnalyser::CalculateScores() {
  CalculateScores(engine::SystemInfo::processorCount(), engine::SystemInfo::systemMemorySize(),
                  engine::SystemInfo::graphicsMemorySize());
}

}  // namespace VeltoEngine
