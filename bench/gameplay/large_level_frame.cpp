// A level's driving frame (logic and physics, headless) on a level with many
// stacks, against plain Bullet replaying the same bodies in the same run.
//
// tools/make_large_level.py writes level 3 with 60 stacks (the same
// forklifts, paths and conveyors, the added stacks in halls of their own)
// into a content folder of this run's own, beside the shipped content; level
// 3's solution plays it. From the first frame the forklifts drive the engine
// side records the bodies (volumes, poses, masses, velocities, layers), every
// body the game lets go or knocks over later, every body it places (the
// forklifts along their paths, the boxes they carry), the support ray each
// resting box casts down every physics step, and the steps of each frame;
// the plain side builds those bodies in a bare world and replays the frames:
// the same steps, kicks, placements and rays. Shipped level 3 is played too,
// for the cost of each added stack.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"
#include "gameplay/level/GameController.h"
#include "runner/LevelRunner.h"
#include "gameplay/warehouse/BoxStack.h"

#include "bench/support/BenchGoal.h"
#include "bench/support/RecordedBodies.h"
#include "bench/support/SupportRays.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kGoal = "large_level_frame_vs_bullet";
constexpr double kBound = 3.0;
constexpr int kLevel = 3;
constexpr int kStacks = 60;

struct EngineSample {
  bench::Recording recording;
  std::vector<double> frames;  // seconds of each recorded driving frame
  std::string outcome;
  bool completed = false;
  size_t stacks = 0;
};

// One run of the level from `content`: the frames before the forklifts set
// off untimed, then every driving frame timed and recorded.
EngineSample EngineRun(const fs::path& content) {
  engine::ResetEngine();
  engine::Log::SetEchoToStderr(false);
  engine::Paths::SetContentPath(content.string());
  EngineSample sample;
  bench::BodyRecorder recorder;
  bool recording = false, done = false;
  int steps = 0;
  // Counts the fixed steps of each frame (the physics stage runs once a step).
  engine::Runtime::Get().AddStageHook(engine::FrameStage::Physics, "step counter", [&steps] { ++steps; }, 100);
  LevelRunner::Options options;
  options.level = kLevel;
  options.solution = content / "levels" / ("ZerkLevel" + std::to_string(kLevel) + ".solution.json");
  options.onFrame = [&](int state, double seconds) {
    const bool driving = state == static_cast<int>(GameController::EGameState::MOVE_FORKLIFTS);
    if (driving && !done) {
      if (recording) {
        sample.frames.push_back(seconds);
        recorder.EndFrame(steps);
      } else {
        recorder.Begin(sample.recording, true);
        recording = true;
        sample.stacks = engine::FindObjectsOfType<BoxStack>().size();
      }
      bench::AddSupportRays(recorder);
    } else if (recording && !done) {
      done = true;
      recorder.End();
    }
    steps = 0;
  };
  LevelRunner::Outcome outcome;
  std::string error;
  if (LevelRunner::Play(options, outcome, error)) {
    sample.outcome = outcome.ToLine();
    sample.completed = outcome.state == "LEVEL_COMPLETE";
  } else {
    sample.outcome = error;
  }
  if (recording && !done) recorder.End();
  // Rays recorded for a frame that was not played are not the engine's.
  auto& rays = sample.recording.rays;
  const size_t frames = sample.recording.stepsPerFrame.size();
  rays.erase(std::remove_if(rays.begin(), rays.end(), [frames](const bench::RecordedRay& r) { return r.frame >= frames; }),
             rays.end());
  engine::ResetEngine();
  engine::Paths::SetContentPath("");
  return sample;
}

// The rays the engine cast while the level drove: each frame's rays at each of its steps.
size_t RaysOf(const bench::Recording& recording) {
  size_t rays = 0;
  for (const bench::RecordedRay& r : recording.rays) rays += static_cast<size_t>(recording.stepsPerFrame[r.frame]);
  return rays;
}

// The content folder of the large level: the shipped content's folders
// linked, its scenes linked one by one but for level 3's, which the script
// writes. Empty with `why` when it could not be made.
fs::path MakeLargeContent(const fs::path& root, std::string& why) {
  const fs::path shipped = engine::Paths::ContentPath();
  const fs::path content = root / "content";
  std::error_code ec;
  fs::create_directories(content / "scenes", ec);
  for (const auto& entry : fs::directory_iterator(shipped, ec))
    if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), content / entry.path().filename(), ec);
  const std::string levelScene = "ZerkLevel" + std::to_string(kLevel) + ".scene.json";
  for (const auto& entry : fs::directory_iterator(shipped / "scenes", ec))
    if (entry.path().filename() != levelScene)
      fs::create_symlink(entry.path(), content / "scenes" / entry.path().filename(), ec);
  const std::string script = std::string(WAREHOUSE_SOURCE_DIR) + "/tools/make_large_level.py";
  const std::string output = (content / "scenes" / levelScene).string();
  const std::string source = (shipped / "scenes" / levelScene).string();
  const std::string stacks = std::to_string(kStacks);
  std::vector<std::string> args = {"python3", script, output, "--stacks", stacks, "--source", source};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = "tools/make_large_level.py did not write the level";
    return {};
  }
  return content;
}

fs::path gLargeContent;
std::string gWhyNot;
bench::Pairs gPairs;
std::vector<double> gLevel3Frames;  // medians of level 3's driving frames
bench::Recording gRecording;
std::string gOutcome;
size_t gStacks = 0, gLevel3Stacks = 0;
size_t gEngineRays = 0, gPlainRays = 0, gPlainBodies = 0, gPlainObjects = 0;
bool gSameWork = true;

void BM_LargeLevelFramePair(benchmark::State& state) {
  if (gLargeContent.empty()) {
    state.SkipWithError(gWhyNot.c_str());
    return;
  }
  bool failed = false;
  bench::RunPairs(
      state, gPairs,
      [&] {
        EngineSample sample = EngineRun(gLargeContent);
        gOutcome = sample.outcome;
        if (!sample.completed || sample.frames.empty()) {
          failed = true;
          return 0.0;
        }
        gRecording = std::move(sample.recording);
        gStacks = sample.stacks;
        gEngineRays = RaysOf(gRecording);
        return bench::Median(sample.frames);
      },
      [&] {
        if (gRecording.stepsPerFrame.empty()) return 0.0;
        bench::ReplayWorld world(gRecording);
        const double seconds = world.Run();
        gPlainRays = world.RaysCast();
        gPlainBodies = world.RecordedBodyCount();
        gPlainObjects = world.ObjectCount();
        if (gPlainRays != RaysOf(gRecording) || gPlainBodies != gRecording.bodies.size()) gSameWork = false;
        // The per-frame median of a replay is its mean: frames are not timed one by one there.
        return seconds / static_cast<double>(gRecording.stepsPerFrame.size());
      });
  if (failed) state.SkipWithError(("the large level did not complete: " + gOutcome).c_str());
}
BENCHMARK(BM_LargeLevelFramePair)->UseManualTime()->Iterations(7)->Unit(benchmark::kMicrosecond);

// Shipped level 3, for the cost of each added stack.
void BM_Level3Frame(benchmark::State& state) {
  for (auto _ : state) {
    EngineSample sample = EngineRun(engine::Paths::ContentPath());
    gLevel3Stacks = sample.stacks;
    if (!sample.completed || sample.frames.empty()) {
      state.SkipWithError(("level 3 did not complete: " + sample.outcome).c_str());
      return;
    }
    gLevel3Frames.push_back(bench::Median(sample.frames));
    state.SetIterationTime(gLevel3Frames.back());
  }
}
BENCHMARK(BM_Level3Frame)->UseManualTime()->Iterations(7)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {kGoal})) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("WAREHOUSE_AUDIO_OUTPUT", "silent", 0);
  const fs::path root = fs::temp_directory_path() / ("large-level-bench-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::create_directories(root / "data", ec);
  engine::Paths::SetPersistentDataPath((root / "data").string());
  gLargeContent = MakeLargeContent(root, gWhyNot);
  // A first run, untimed, gives the plain side of the first pair its bodies.
  if (!gLargeContent.empty()) {
    EngineSample first = EngineRun(gLargeContent);
    gRecording = std::move(first.recording);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(root, ec);
  const std::string bound = bench::Figure("<= %.1f", kBound);
  if (gLargeContent.empty()) {
    bench::PrintNotMeasured(kGoal, bound, gWhyNot);
    return 0;
  }
  if (gPairs.Empty()) {
    bench::PrintNotMeasured(kGoal, bound, "the large level did not complete");
    return 0;
  }
  const double engineFrame = bench::Median(gPairs.measured), plainFrame = bench::Median(gPairs.baseline);
  std::printf(
      "level %d with %zu stacks while driving, %zu frames, %zu bodies (%zu in the plain world, %zu volumes), %zu kicks, "
      "%zu placements, support rays %zu cast by the engine and %zu by plain Bullet; medians per frame over %zu pairs: "
      "engine %.1f us, plain Bullet %.1f us\n%s\n",
      kLevel, gStacks, gRecording.stepsPerFrame.size(), gRecording.bodies.size(), gPlainBodies, gPlainObjects,
      gRecording.kicks.size(), gRecording.moves.size(), gEngineRays, gPlainRays, gPairs.ratio.size(), engineFrame * 1e6,
      plainFrame * 1e6, gOutcome.c_str());
  if (!gLevel3Frames.empty() && gStacks > gLevel3Stacks) {
    const double level3 = bench::Median(gLevel3Frames);
    std::printf("shipped level %d (%zu stacks) while driving: engine %.1f us per frame; %.2f us per added stack per frame\n",
                kLevel, gLevel3Stacks, level3 * 1e6,
                (engineFrame - level3) * 1e6 / static_cast<double>(gStacks - gLevel3Stacks));
  }
  if (!gSameWork) {
    bench::PrintNotMeasured(kGoal, bound, "the plain side did not replay the same bodies and rays");
    return 0;
  }
  bench::PrintRatioGoal(kGoal, gPairs, kBound);
  return 0;
}
