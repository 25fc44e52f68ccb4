// A level's frame (logic and physics, headless) while its shelving
// collapses, on the shipped level with the most shelving, against plain
// Bullet replaying the same bodies and the same collapse in the same run.
//
// The engine side plays the level's collapsing solution through the level
// runner and keeps stepping frames after the level is over, for as long as
// the collapse is timed. From the frame in which the collapse begins it
// records the bodies (volumes, poses, masses, velocities, layers), every
// body the game lets go or knocks over later (its velocity right after the
// kick), the support ray each resting box casts down every physics step and
// the physics steps of each frame; the plain side builds those bodies in a
// bare world and replays the frames, kicks and rays included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelServices.h"
#include "runner/LevelRunner.h"
#include "runner/Solution.h"

#include "bench/support/BenchGoal.h"
#include "bench/support/RecordedBodies.h"
#include "bench/support/SupportRays.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kGoal = "shelf_collapse_frame_vs_bullet";
constexpr double kBound = 1.5;
// Frames timed from the collapse's start: the pieces fall, bring their
// neighbours down a moment later and come to rest.
constexpr int kCollapseFrames = 180;

// Components of one scene or template object, its template's included, whose
// type `counts`.
template <typename P>
int CountComponents(const json& object, const fs::path& templates, const P& counts, int depth = 0) {
  if (!object.is_object() || depth > 16) return 0;
  int count = 0;
  if (object.contains("components") && object["components"].is_array())
    for (const json& c : object["components"])
      if (c.is_object() && counts(c.value("type", ""))) ++count;
  if (object.contains("template") && object["template"].is_string()) {
    std::ifstream in(templates / (object["template"].get<std::string>() + ".template.json"));
    const json t = json::parse(in, nullptr, false);
    if (!t.is_discarded()) count += CountComponents(t, templates, counts, depth + 1);
  }
  for (const char* list : {"children", "objects"})
    if (object.contains(list) && object[list].is_array())
      for (const json& child : object[list]) count += CountComponents(child, templates, counts, depth + 1);
  return count;
}

struct Choice {
  int level = 0;
  int pieces = 0;
  int colliders = 0;
  fs::path solution;
  std::vector<int> tied;  // other levels with as many shelf pieces
};

// The shipped level with the most shelf pieces that has a solution ending
// in a shelf collapse; between levels with as many, the one with the most
// colliders (the heavier scene), then the first.
std::optional<Choice> ChooseLevel(std::string& why) {
  const fs::path content = engine::Paths::ContentPath();
  const fs::path templates = content / "templates";
  std::optional<Choice> best;
  std::vector<Choice> all;
  for (int level = 1;; ++level) {
    const std::string scene = GameDefines::GlobalDefines::LevelSceneName(level - 1);
    std::ifstream in(content / "scenes" / (scene + ".scene.json"));
    if (!in) break;
    const json tree = json::parse(in, nullptr, false);
    if (tree.is_discarded()) continue;
    Choice choice;
    choice.level = level;
    choice.pieces = CountComponents(tree, templates, [](const std::string& type) { return type == "ShelfPart"; });
    choice.colliders = CountComponents(tree, templates, [](const std::string& type) {
      return type.size() > 8 && type.compare(type.size() - 8, 8, "Collider") == 0;
    });
    if (choice.pieces == 0) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(content / "levels"))
      if (entry.path().filename().string().rfind(scene + ".", 0) == 0) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string error;
      const std::optional<Solution> solution = Solution::Load(file, error);
      const std::optional<ELevelEndCause> cause = solution ? solution->expect.cause : std::nullopt;
      if (cause == ELevelEndCause::SHELF_HEAD_ON || cause == ELevelEndCause::SHELF_HIT_BY_BOX) {
        choice.solution = file;
        break;
      }
    }
    if (choice.solution.empty()) continue;
    all.push_back(choice);
    if (!best || choice.pieces > best->pieces || (choice.pieces == best->pieces && choice.colliders > best->colliders))
      best = choice;
  }
  if (!best) {
    why = "no shipped level has shelving and a solution that collapses it";
    return best;
  }
  for (const Choice& c : all)
    if (c.level != best->level && c.pieces == best->pieces) best->tied.push_back(c.level);
  return best;
}

// One frame after the level is over (a function of its own, so that a
// profiler can take these frames alone: callgrind --toggle-collect=).
[[gnu::noinline]] double StepCollapseFrame(engine::ManualClock& clock) {
  const auto start = std::chrono::steady_clock::now();
  clock.Advance(LevelRunner::FRAME_SECONDS);
  engine::Runtime::Get().RunFrame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct EngineSample {
  bench::Recording recording;
  std::vector<double> frames;  // seconds of each frame from the collapse's start
  std::string outcome;
};

// One run of the level: the frames until the collapse begins untimed, then
// kCollapseFrames timed and recorded.
EngineSample EngineRun(const Choice& choice) {
  engine::ResetEngine();
  engine::Log::SetEchoToStderr(false);
  EngineSample sample;
  bench::BodyRecorder recorder;
  bool recording = false;
  int steps = 0;
  const auto collapsing = [] {
    const LevelServices& services = LevelServices::Get();
    return services.isCollapsing && services.isCollapsing();
  };
  // Counts the fixed steps of each frame (the physics stage runs once a step).
  const auto addStepCounter = [&steps] {
    engine::Runtime::Get().AddStageHook(engine::FrameStage::Physics, "step counter", [&steps] { ++steps; }, 100);
  };
  addStepCounter();
  const auto endFrame = [&](double seconds) {
    if (recording) {
      sample.frames.push_back(seconds);
      recorder.EndFrame(steps);
    } else if (collapsing()) {
      recorder.Begin(sample.recording);
      recording = true;
    }
    if (recording) bench::AddSupportRays(recorder);
    steps = 0;
  };
  LevelRunner::Options options;
  options.level = choice.level;
  options.solution = choice.solution;
  options.onFrame = [&](int, double seconds) { endFrame(seconds); };
  LevelRunner::Outcome outcome;
  std::string error;
  if (!LevelRunner::Play(options, outcome, error)) {
    sample.outcome = error;
    sample.frames.clear();
    engine::ResetEngine();
    return sample;
  }
  sample.outcome = outcome.ToLine();
  // The level is over; the shelving goes on falling.
  auto* clock = dynamic_cast<engine::ManualClock*>(&engine::Time::Clock());
  while (recording && clock && sample.frames.size() < static_cast<size_t>(kCollapseFrames))
    endFrame(StepCollapseFrame(*clock));
  if (recording) recorder.End();
  // Rays recorded for a frame that was not played are not the engine's.
  auto& rays = sample.recording.rays;
  const size_t played = sample.recording.stepsPerFrame.size();
  rays.erase(std::remove_if(rays.begin(), rays.end(), [played](const bench::RecordedRay& r) { return r.frame >= played; }),
             rays.end());
  if (sample.frames.size() < static_cast<size_t>(kCollapseFrames)) sample.frames.clear();
  engine::ResetEngine();
  return sample;
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

std::optional<Choice> gChoice;
std::string gWhyNot;
bench::Pairs gPairs;
bench::Recording gRecording;
std::string gOutcome;
size_t gKicks = 0, gEngineRays = 0, gPlainRays = 0;
bool gSameRays = true;
double gDeviationMedian = -1, gDeviationMax = -1;
int gMoving = 0;

// How far the replayed bodies ended from where the game's did.
void CompareEnds(const bench::Recording& recording, const bench::ReplayWorld& world) {
  std::vector<double> deviation;
  for (size_t i = 0; i < recording.finalCentres.size(); ++i) {
    if (!recording.finalCentres[i]) continue;
    deviation.push_back(glm::length(world.CentreOf(i) - *recording.finalCentres[i]));
  }
  gMoving = static_cast<int>(deviation.size());
  gDeviationMedian = bench::Median(deviation);
  gDeviationMax = deviation.empty() ? 0 : *std::max_element(deviation.begin(), deviation.end());
}

std::string Tied(const Choice& choice) {
  std::string text;
  for (int level : choice.tied) text += (text.empty() ? ", as many as level " : " and ") + std::to_string(level);
  return text;
}

void BM_ShelfCollapseFramePair(benchmark::State& state) {
  if (!gChoice) {
    state.SkipWithError(gWhyNot.c_str());
    return;
  }
  bool failed = false;
  bench::RunPairs(
      state, gPairs,
      [&] {
        EngineSample sample = EngineRun(*gChoice);
        if (sample.frames.empty()) {
          failed = true;
          gOutcome = sample.outcome;
          return 0.0;
        }
        gRecording = std::move(sample.recording);
        gOutcome = sample.outcome;
        gKicks = gRecording.kicks.size();
        gEngineRays = 0;
        for (const bench::RecordedRay& r : gRecording.rays)
          gEngineRays += static_cast<size_t>(gRecording.stepsPerFrame[r.frame]);
        return Mean(sample.frames);
      },
      [&] {
        if (gRecording.stepsPerFrame.empty()) return 0.0;
        bench::ReplayWorld world(gRecording);
        const double seconds = world.Run();
        CompareEnds(gRecording, world);
        gPlainRays = world.RaysCast();
        if (gPlainRays != gEngineRays) gSameRays = false;
        return seconds / static_cast<double>(gRecording.stepsPerFrame.size());
      });
  if (failed) state.SkipWithError(("the level did not collapse: " + gOutcome).c_str());
}
BENCHMARK(BM_ShelfCollapseFramePair)->UseManualTime()->Iterations(9)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {kGoal})) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // No sound device, and save data in a folder of the run's own.
  setenv("WAREHOUSE_AUDIO_OUTPUT", "silent", 0);
  const fs::path data = fs::temp_directory_path() / ("shelf-collapse-bench-" + std::to_string(::getpid()));
  fs::create_directories(data);
  engine::Paths::SetPersistentDataPath(data.string());
  gChoice = ChooseLevel(gWhyNot);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(data, ec);
  const std::string bound = bench::Figure("<= %.1f", kBound);
  if (!gChoice) {
    bench::PrintNotMeasured(kGoal, bound, gWhyNot);
    return 0;
  }
  if (!gPairs.Empty()) {
    std::printf(
        "level %d (%d shelf pieces%s, %d colliders, %s), %d frames from the collapse's start, %zu bodies, %zu kicks replayed, "
        "support rays %zu cast by the engine and %zu by plain Bullet: "
        "per frame (mean over the frames, median over the pairs) engine %.1f us, plain Bullet %.1f us; "
        "replayed moving bodies ended a median %.3f "
        "(at most %.3f) units from the game's (%d bodies)\n%s\n",
        gChoice->level, gChoice->pieces, Tied(*gChoice).c_str(), gChoice->colliders,
        gChoice->solution.filename().string().c_str(), kCollapseFrames,
        gRecording.bodies.size(), gKicks, gEngineRays, gPlainRays, bench::Median(gPairs.measured) * 1e6, bench::Median(gPairs.baseline) * 1e6,
        gDeviationMedian, gDeviationMax, gMoving, gOutcome.c_str());
  }
  if (!gSameRays) {
    bench::PrintNotMeasured(kGoal, bound, "the plain side did not cast the engine's rays");
    return 0;
  }
  bench::PrintRatioGoal(kGoal, gPairs, kBound);
  return 0;
}
