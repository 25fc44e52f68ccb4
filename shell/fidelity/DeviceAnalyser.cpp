/*
 * Turns three device facts into scores by interpolating in the Android benchmark rows, then
 * averages them. The CalculateScores without arguments gathers the facts from the engine and hands
 * them to the other overload, which stores the results that the getters return. Score and
 * IsSoftwareRenderer use no instance state, so they can be called on their own.
 */
#include "shell/fidelity/DeviceAnalyser.h"

#include <algorithm>
#include <cctype>

#include "engine/device/SystemInfo.h"
#include "engine/render/RenderSystem.h"

namespace VeltoEngine {

// The rows must ascend in the chosen column, since the first row not below v ends the search. 3
// processors lie between the rows for 2 and 4: 250 + (3 - 2) / (4 - 2) * 250 = 375. Beyond the
// last row the score keeps growing in proportion, without a cap: 16 processors give 16 / 8 * 1000
// = 2000.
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

bool DeviceAnalyser::IsSoftwareRenderer(const std::string& rendererName) {
  std::string name = rendererName;
  // std::tolower is undefined for negative values, which a plain char may hold, hence the unsigned
  // parameter.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swiftshader"})
    if (name.find(software) != std::string::npos) return true;
  return false;
}

void DeviceAnalyser::CalculateScores(int processors, int systemMemory, int graphicsMemory,
                                     const std::string& rendererName) {
  _processorScore = Score(static_cast<float>(processors), &Benchmark::_numProcessors);
  _ramScore = Score(static_cast<float>(systemMemory), &Benchmark::_systemMemory);
  _graphicsRamScore = Score(static_cast<float>(graphicsMemory), &Benchmark::_graphicsMemory);
  _overallScore = (_processorScore + _ramScore + _graphicsRamScore) / 3.0f;
  // Many processors and much memory do not make rasterising on them fast.
  _isSoftwareRenderer = IsSoftwareRenderer(rendererName);
  // Only the mean is capped; the three part scores keep their values. 8 processors, 3000 MB and
  // 1024 MB average 1000, which becomes 250 here.
  if (_isSoftwareRenderer)
    _overallScore = std::min(_overallScore, static_cast<float>(ANDROID_BENCHMARKS[0]._benchmarkScore));
}

void DeviceAnalyser::CalculateScores() {
  // Headless the null renderer names itself "Null Device": nothing is drawn,
  // so only the facts count.
  const engine::IRenderBackend& backend = engine::RenderSystem::Backend();
  CalculateScores(engine::SystemInfo::processorCount(), engine::SystemInfo::systemMemorySize(),
                  engine::SystemInfo::graphicsMemorySize(), backend.isNull() ? "" : backend.deviceInfo().name);
}

}  // namespace VeltoEngine
