// Cold start: from process start to the title screen shown, headless, with
// the shipped content and every layer linked as in the game, against the
// engine alone starting an empty scene, in the same run. Each iteration
// starts one fresh process of each, in alternating order, with a fresh data
// folder; the goal is the median of the per-pair ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchGoal.h"
#include "bench/support/ChildStart.h"
#include "engine/core/Application.h"
#include "engine/core/Player.h"
#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "gameplay/frontend/ScreenFrontEnd.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGoal = "cold_start_to_title_screen";
constexpr const char* kBootMarker = "TITLE_SCREEN_SHOWN";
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
// which the title screen shows (its show animation may still be running:
// the screen is on view from its first frame).
int RunBootChild() {
  engine::Runtime::Get().AddStageHook(engine::FrameStage::EndOfFrame, "cold start marker", [] {
    const ScreenFrontEnd* title = ScreenFrontEnd::_pInstance();
    if (!title || !title->_pIsShowing()) return;
    std::printf("%s\n", kBootMarker);
    std::fflush(stdout);
    engine::Application::RequestQuit("title screen shown");
  });
  engine::PlayerOptions options;
  options.headless = true;
  return engine::Player::Run(options);
}

std::vector<std::string> ChildEnv(const fs::path& dataFolder) {
  return {"WAREHOUSE_DATA_DIR=" + dataFolder.string(), "WAREHOUSE_AUDIO_OUTPUT=silent"};
}

// Seconds from spawning `program` until it prints `marker`; negative when
// it never does (its output then in `output`).
double TimeOneStart(const std::string& program, const std::vector<std::string>& args, const char* marker,
                    std::string& output) {
  const fs::path data = TempFolder("cold-start-data-");
  const double seconds = bench::TimeChildUntilMarker(program, args, ChildEnv(data), marker, kTimeoutSeconds, &output);
  std::error_code ec;
  fs::remove_all(data, ec);
  return seconds;
}

bench::Pairs gPairs;

void BM_ColdStartPair(benchmark::State& state) {
  const fs::path content = TempFolder("cold-start-content-");
  fs::create_directories(content / "scenes");
  std::ofstream(content / "scenes" / "build.json") << R"({"scenes": ["Empty"]})";
  std::ofstream(content / "scenes" / "Empty.scene.json") << R"({"objects": []})";
  const std::string helper = (SelfPath().parent_path() / "cold_start_empty_scene").string();
  std::string failure;
  auto side = [&](const std::string& program, const std::vector<std::string>& args, const char* marker) {
    if (!failure.empty()) return 0.0;
    std::string output;
    const double seconds = TimeOneStart(program, args, marker, output);
    if (seconds < 0) failure = program + " never printed " + marker + "; its output:\n" + output;
    return std::max(seconds, 0.0);
  };
  bench::RunPairs(
      state, gPairs, [&] { return side(SelfPath().string(), {"--boot-child"}, kBootMarker); },
      [&] { return side(helper, {content.string()}, kEmptyMarker); });
  std::error_code ec;
  fs::remove_all(content, ec);
  if (!failure.empty()) {
    gPairs = bench::Pairs{};
    state.SkipWithError(failure.c_str());
  }
}
BENCHMARK(BM_ColdStartPair)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--boot-child") return RunBootChild();
  if (bench::ListGoalsIfAsked(argc, argv, {kGoal})) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::string bound = bench::Figure("<= %.1fx the engine's empty-scene start", kGoalRatio);
  if (gPairs.Empty()) {
    bench::PrintNotMeasured(kGoal, bound);
    return 0;
  }
  const double ratio = gPairs.MedianRatio();
  char figure[160];
  std::snprintf(figure, sizeof figure, "%.2fx (medians over %zu pairs: title %.1f ms, empty scene %.1f ms)", ratio,
                gPairs.ratio.size(), bench::Median(gPairs.measured) * 1e3, bench::Median(gPairs.baseline) * 1e3);
  bench::PrintGoal(kGoal, figure, bound, ratio <= kGoalRatio);
  return 0;
}
