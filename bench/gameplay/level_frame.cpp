// A level's frame (logic and physics, headless) on the three-forklift level
// while the forklifts drive; once at normal speed and once with the in-game
// FAST button held (three times the game time, so three times the physics
// steps per frame). The goal holds for both. How the frame scales with a
// level's size, against plain Bullet, is bench/gameplay/large_level_frame.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "gameplay/level/GameController.h"
#include "runner/LevelRunner.h"

#include "bench/support/BenchGoal.h"

namespace {

using bench::Median;

struct EngineSample {
  std::vector<double> drivingFrames;  // seconds
  std::string outcome;
};

EngineSample EngineRun(bool fast) {
  engine::ResetEngine();
  engine::Log::SetEchoToStderr(false);
  EngineSample sample;
  LevelRunner::Options options;
  options.level = 3;
  options.solution = std::string(engine::Paths::ContentPath()) + "/levels/ZerkLevel3.solution.json";
  if (fast) options.fast = LevelRunner::EFastHold::FROM_SET_OFF;
  options.onFrame = [&sample](int state, double seconds) {
    if (state == static_cast<int>(GameController::EGameState::MOVE_FORKLIFTS)) sample.drivingFrames.push_back(seconds);
  };
  LevelRunner::Outcome outcome;
  std::string error;
  if (LevelRunner::Play(options, outcome, error)) sample.outcome = outcome.ToLine();
  engine::ResetEngine();
  return sample;
}

struct Series {
  std::vector<double> engineFrame;
  std::string outcome;
};
Series gNormal, gFast;

void RunLevel(benchmark::State& state, Series& series, bool fast) {
  for (auto _ : state) {
    EngineSample sample = EngineRun(fast);
    if (sample.drivingFrames.empty()) {
      state.SkipWithError("the level did not drive");
      return;
    }
    series.outcome = sample.outcome;
    series.engineFrame.push_back(Median(sample.drivingFrames));
    state.SetIterationTime(series.engineFrame.back());
  }
}

void BM_LevelFrame(benchmark::State& state) { RunLevel(state, gNormal, false); }
void BM_LevelFrameFast(benchmark::State& state) { RunLevel(state, gFast, true); }
BENCHMARK(BM_LevelFrame)->UseManualTime()->Iterations(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFrameFast)->UseManualTime()->Iterations(7)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"level_frame_median_ms"})) return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (gNormal.engineFrame.empty() || gFast.engineFrame.empty()) {
    bench::PrintNotMeasured("level_frame_median_ms", "< 0.5");
    return 1;
  }
  for (const auto& [series, name] : {std::pair{&gNormal, "normal speed"}, std::pair{&gFast, "FAST held"}})
    std::printf("level 3 while driving at %s, median per frame over %zu runs: %.1f us (%s)\n", name,
                series->engineFrame.size(), Median(series->engineFrame) * 1e6, series->outcome.c_str());
  // The goal is judged on the worse of the two speeds.
  const double frameMs = std::max(Median(gNormal.engineFrame), Median(gFast.engineFrame)) * 1e3;
  bench::PrintGoal("level_frame_median_ms", bench::Figure("%.3f", frameMs), "< 0.5", frameMs < 0.5);
  return 0;
}
