// Cold start: from process start to the first screen shown, headless, with
// the shipped content and every layer linked as in the game, against the
// engine alone starting an empty scene, in the same run. Each repetition
// starts one fresh process of each, interleaved, with a fresh data folder.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/BenchGoal.h"
#include "bench/support/ChildStart.h"
#include "engine/core/Application.h"
#include "engine/core/Player.h"
#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "shell/screens/ScreenBase.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBootMarker = "FIRST_SCREEN_SHOWN";
constexpr const char* kEmptyMarker = "FIRST_FRAME_SHOWN";
constexpr double kTimeoutSeconds = 60;
constexpr double kGoalRatio = 2.0;

fs::path SelfPath() { return fs::read_symlink("/proc/self/exe"); }

fs::path TempFolder(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// The child side: the game's start-up, until the end of the first frame in
// which a screen shows (its show animation may still be running: the
// screen is on view from its first frame).
int RunBootChild() {
  engine::Runtime::Get().AddStageHook(engine::FrameStage::EndOfFrame, "cold start marker", [] {
    bool onView = false;
    for (ScreenBase* screen : engine::FindObjectsOfType<ScreenBase>()) onView = onView || screen->_pIsShowing();
    if (!onView) return;
    std::printf("%s\n", kBootMarker);
    std::fflush(stdout);
    engine::Application::RequestQuit("first screen shown");
  });
  engine::PlayerOptions options;
  options.headless = true;
  return engine::Player::Run(options);
}

std::vector<std::string> ChildEnv(const fs::path& dataFolder) {
  return {"WAREHOUSE_DATA_DIR=" + dataFolder.string(), "WAREHOUSE_AUDIO_OUTPUT=silent"};
}

void TimeOneStart(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
                  const char* marker) {
  for (auto _ : state) {
    const fs::path data = TempFolder("cold-start-data-");
    std::string output;
    const double seconds = bench::TimeChildUntilMarker(program, args, ChildEnv(data), marker, kTimeoutSeconds, &output);
    std::error_code ec;
    fs::remove_all(data, ec);
    if (seconds < 0) {
      state.SkipWithError(("the child never printed " + std::string(marker) + "; its output:\n" + output).c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_ColdStartToFirstScreen(benchmark::State& state) {
  TimeOneStart(state, SelfPath().string(), {"--boot-child"}, kBootMarker);
}

void BM_EngineEmptySceneStart(benchmark::State& state) {
  const fs::path content = TempFolder("cold-start-content-");
  fs::create_directories(content / "scenes");
  std::ofstream(content / "scenes" / "build.json") << R"({"scenes": ["Empty"]})";
  std::ofstream(content / "scenes" / "Empty.scene.json") << R"({"objects": []})";
  const fs::path helper = SelfPath().parent_path() / "cold_start_empty_scene";
  TimeOneStart(state, helper.string(), {content.string()}, kEmptyMarker);
  std::error_code ec;
  fs::remove_all(content, ec);
}

BENCHMARK(BM_ColdStartToFirstScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineEmptySceneStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--boot-child") return RunBootChild();
  if (bench::ListGoalsIfAsked(argc, argv, {"cold_start_to_first_screen"})) return 0;
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto boot = reporter.medians.find("BM_ColdStartToFirstScreen");
  const auto empty = reporter.medians.find("BM_EngineEmptySceneStart");
  if (boot == reporter.medians.end() || empty == reporter.medians.end() || empty->second <= 0) {
    std::printf("goal cold_start_to_first_screen: not measured (goal <= %.1fx the engine's empty-scene start) missed\n",
                kGoalRatio);
    return 0;
  }
  const double ratio = boot->second / empty->second;
  std::printf("goal cold_start_to_first_screen: %.2fx the engine's empty-scene start (median %.1f ms vs %.1f ms) "
              "(goal <= %.1fx) %s\n",
              ratio, boot->second, empty->second, kGoalRatio, ratio <= kGoalRatio ? "met" : "missed");
  return 0;
}
