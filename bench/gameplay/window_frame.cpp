// The game's frame in a 1280x720 window under Xvfb (Mesa's software
// renderer), playing the three-forklift level from its solution with the
// fidelity level the device score chooses, against a minimal SDL2 + OpenGL
// program that draws the same meshes (the scene's mesh renderers as they
// stood when the forklifts set off) in a window of the same size, for as
// many frames. Each pair runs both as child processes, in alternating order,
// so that load changes hit both alike; each side's peak memory comes from
// its own process.
//
// Goals, over the pairs' ratios: the game's median frame at most 1.5 times
// the minimal program's, its 99th percentile at most 2 times, and the game
// window's peak memory at most 40 MB above the minimal program's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchGoal.h"
#include "bench/support/ChildPeakMemory.h"
#include "bench/support/MeshDump.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "gameplay/level/GameController.h"
#include "runner/LevelRunner.h"
#include "runner/RunnerProcess.h"
#include "shell/fidelity/FidelityFacade.h"

namespace {

#ifdef WINDOW_FRAME_MINIMAL
const char* const MINIMAL = WINDOW_FRAME_MINIMAL;
#else
const char* const MINIMAL = "window_frame_minimal";
#endif

// Picks both the level that is played and the solution file, here ZerkLevel3.solution.json, so the
// two stay in step.
constexpr int LEVEL = 3;
// Width and height go only to the minimal program as arguments. PlayInWindow sets no size, so
// these must equal the window the game opens.
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
// An odd count makes each final median one real pair's figure. With 5, the game goes first in
// three pairs and the minimal program in two.
constexpr int PAIRS = 5;
constexpr double MEDIAN_GOAL = 1.5;
constexpr double P99_GOAL = 2.0;
constexpr double MEMORY_GOAL_MB = 40;
const char* const MEDIAN_NAME = "window_frame_median_vs_minimal";
const char* const P99_NAME = "window_frame_p99_vs_minimal";
const char* const MEMORY_NAME = "level_memory_window_over_minimal_mb";

// The value below which `fraction` of the values lie (nearest rank).
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank counts from 1. With 150 values and a fraction of 0.99, 148.5 rounds up to rank
  // 149, which is index 148 of the sorted copy.
  const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  // Rank 0, from a fraction of 0, maps to the smallest value instead of wrapping below zero, and a
  // rank past the end maps to the largest.
  return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// Copies the matrix in memory order, so it relies on the 16 floats lying one after another.
// Nothing is transposed.
std::array<float, 16> Flat(const engine::Matrix4x4& m) {
  std::array<float, 16> out{};
  std::memcpy(out.data(), &m[0][0], sizeof out);
  return out;
}

// The scene's drawn mesh renderers with their meshes, as the main camera sees them.
bench::MeshDump DumpScene() {
  bench::MeshDump dump;
  engine::Camera* camera = engine::Camera::main();
  // Without a main camera the dump holds no meshes and no instances.
  if (!camera) return dump;
  dump.viewProjection = Flat(camera->BuildRenderState().viewProjection);
  const engine::Color clear = camera->backgroundColor();
  dump.clearColour = {clear.r, clear.g, clear.b, 1};
  // Maps each mesh to its place in dump.meshes, so a mesh shared by ten renderers is stored once
  // and drawn through ten instances.
  std::map<const engine::Mesh*, uint32_t> index;
  for (engine::Renderer* r : engine::RenderSystem::Renderers()) {
    auto* renderer = dynamic_cast<engine::MeshRenderer*>(r);
    if (!renderer || !renderer->isActiveAndEnabled()) continue;
    auto* filter = renderer->GetComponent<engine::MeshFilter>();
    const engine::Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    // Index lists are taken as triangles, so other topologies are left out, as are meshes that
    // have nothing to draw.
    if (!mesh || mesh->indices().empty() || mesh->topology() != engine::EMeshTopology::TRIANGLES) continue;
    // The size is read before the mesh is pushed, so it is the slot the new mesh will fill: 0 for
    // the first, 1 for the second. For a known mesh emplace changes nothing and returns the old
    // entry.
    auto [it, added] = index.emplace(mesh, static_cast<uint32_t>(dump.meshes.size()));
    if (added) {
      bench::DumpedMesh m;
      // Normals are read by vertex index below, so they are used only if there is one for each
      // vertex. Otherwise each vertex gets a normal pointing up, which keeps both arrays the same
      // length.
      const bool hasNormals = mesh->normals().size() == mesh->vertices().size();
      for (size_t v = 0; v < mesh->vertices().size(); ++v) {
        const engine::Vector3 p = mesh->vertices()[v];
        const engine::Vector3 n = hasNormals ? mesh->normals()[v] : engine::Vector3(0, 1, 0);
        m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
        m.normals.insert(m.normals.end(), {n.x, n.y, n.z});
      }
      m.indices = mesh->indices();
      dump.meshes.push_back(std::move(m));
    }
    bench::DumpedInstance instance;
    // Correct for new and known meshes alike, since the iterator points at the entry in both
    // cases.
    instance.mesh = it->second;
    instance.model = Flat(renderer->transform()->localToWorldMatrix());
    const engine::Material* material = renderer->sharedMaterial();
    // A renderer without a material is dumped as opaque white.
    const engine::Color c = material ? material->color() : engine::Color(1, 1, 1, 1);
    instance.colour = {c.r, c.g, c.b, c.a};
    dump.instances.push_back(instance);
  }
  return dump;
}

// The game side, in a child process: plays the level in a window and writes
// its frame seconds and (on the first frame of driving) the scene's meshes.
int PlayInWindow(const std::string& secondsFile, const std::string& meshFile) {
  RunnerProcess process;
  std::string error;
  // Exit code 2 means that the process or the level could not run. Code 1, at the end, means that
  // it ran but left no complete result.
  if (!process.Begin({}, false, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  LevelRunner::Options options;
  options.headless = false;
  options.level = LEVEL;
  options.solution = engine::Paths::ContentPath() + "/levels/ZerkLevel" + std::to_string(LEVEL) + ".solution.json";
  std::vector<double> seconds;
  bool dumped = false;
  // Runs during Play and captures by reference, so the vector and the flag must outlive that call.
  options.onFrame = [&](int state, double frameSeconds) {
    seconds.push_back(frameSeconds);
    // The time is recorded above this test, so every reported frame counts, while the dump happens
    // only once, at the first frame in the driving state.
    if (dumped || state != static_cast<int>(GameController::EGameState::MOVE_FORKLIFTS)) return;
    // Set before the write, so a failed write is reported once and not tried again on each later
    // frame.
    dumped = true;
    if (!DumpScene().Write(meshFile)) std::fprintf(stderr, "cannot write %s\n", meshFile.c_str());
  };
  LevelRunner::Outcome outcome;
  if (!LevelRunner::Play(options, outcome, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const VeltoEngine::FidelityFacade* facade =
      VeltoEngine::FidelityFacade::_pExists() ? VeltoEngine::FidelityFacade::_pInstance() : nullptr;
  // main picks lines out of this log by their first words, so "device score" has to stay at the
  // start of its line. A score of -1 means that no facade exists.
  std::printf("%s\ndevice score %d, quality level \"%s\", renderer %s\n", outcome.ToLine().c_str(),
              facade ? facade->_pDeviceScore() : -1, engine::QualitySettings::current().name.c_str(),
              engine::RenderSystem::Backend().deviceInfo().name.c_str());
  // Reads as (written and dumped) ? 0 : 1, so a level that never reached the driving state also
  // ends with 1.
  return bench::WriteSeconds(secondsFile, seconds) && dumped ? 0 : 1;
}

// One entry per completed pair in each vector: medians and p99s in seconds, peaks in megabytes.
struct Side {
  std::vector<double> medians, p99s, peaks;
};

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {MEDIAN_NAME, P99_NAME, MEMORY_NAME})) return 0;
  // The child mode: runGame starts this same program with "--play", the file for the frame seconds
  // and the file for the meshes.
  if (argc == 4 && std::strcmp(argv[1], "--play") == 0) return PlayInWindow(argv[2], argv[3]);
  const std::string medianBound = bench::Figure("<= %.1f", MEDIAN_GOAL);
  const std::string p99Bound = bench::Figure("<= %.1f", P99_GOAL);
  const std::string memoryBound = bench::Figure("<= %.0f", MEMORY_GOAL_MB);
  // A missing display is no failed goal: all three are reported as not measured and the exit code
  // is 0.
  if (!std::getenv("DISPLAY")) {
    for (const auto& [name, bound] : {std::pair{MEDIAN_NAME, medianBound}, std::pair{P99_NAME, p99Bound},
                                      std::pair{MEMORY_NAME, memoryBound}})
      bench::PrintNotMeasured(name, bound, "no display (run under tools/with-xvfb.sh)");
    return 0;
  }

  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char folderTemplate[] = "/tmp/bench-window-frame-XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (!folder) return 1;
  const std::string dir = folder;
  const std::string meshes = dir + "/meshes.bin", gameSeconds = dir + "/game.txt", minimalSeconds = dir + "/minimal.txt";
  const std::string gameLog = dir + "/game.log", minimalLog = dir + "/minimal.log";

  Side game, minimal;
  std::vector<double> medianRatio, p99Ratio, memoryOver;
  // Taken from the first game run that yields frames and then kept, so the minimal program draws
  // the same number in every pair.
  size_t frames = 0;
  for (int pair = 0; pair < PAIRS; ++pair) {
    // The first pair's game run makes the mesh dump; later pairs alternate.
    const bool minimalFirst = pair % 2 == 1;
    // Negative means failed, which is also how the check after both runs reads the result.
    double gamePeak = -1, minimalPeak = -1;
    auto runGame = [&] {
      gamePeak = bench::RunForPeakMegabytes({argv[0], "--play", gameSeconds, meshes}, gameLog,
                                            bench::ChildOutput::STDOUT_AND_STDERR);
      if (gamePeak >= 0 && frames == 0) frames = bench::ReadSeconds(gameSeconds).size();
    };
    auto runMinimal = [&] {
      minimalPeak = bench::RunForPeakMegabytes(
          {MINIMAL, meshes, std::to_string(frames), std::to_string(WIDTH), std::to_string(HEIGHT), minimalSeconds},
          minimalLog, bench::ChildOutput::STDOUT_AND_STDERR);
    };
    // Pairs 0, 2 and 4 start with the game. Pair 0 has to, because the minimal program needs both
    // the mesh file and the frame count.
    if (minimalFirst) {
      runMinimal();
      runGame();
    } else {
      runGame();
      runMinimal();
    }
    const std::vector<double> g = bench::ReadSeconds(gameSeconds), m = bench::ReadSeconds(minimalSeconds);
    // Empty timings would give a median with no meaning and a division by it, so the pair is
    // dropped whole. Stopping here leaves fewer than PAIRS ratios, which turns all three goals
    // into "not measured".
    if (gamePeak < 0 || minimalPeak < 0 || g.empty() || m.empty()) {
      std::printf("pair %d: a side failed (game log %s, minimal log %s)\n", pair + 1, gameLog.c_str(),
                  minimalLog.c_str());
      break;
    }
    game.medians.push_back(bench::Median(g));
    game.p99s.push_back(Percentile(g, 0.99));
    game.peaks.push_back(gamePeak);
    minimal.medians.push_back(bench::Median(m));
    minimal.p99s.push_back(Percentile(m, 0.99));
    minimal.peaks.push_back(minimalPeak);
    // Divided within the pair, so both figures come from neighbouring runs: 18 ms against 12 ms
    // gives 1.5, which still meets the goal.
    medianRatio.push_back(game.medians.back() / minimal.medians.back());
    p99Ratio.push_back(game.p99s.back() / minimal.p99s.back());
    memoryOver.push_back(gamePeak - minimalPeak);
    std::printf("pair %d (%s first): game median %.2f ms, p99 %.2f ms, peak %.1f MB over %zu frames; minimal median "
                "%.2f ms, p99 %.2f ms, peak %.1f MB\n",
                pair + 1, minimalFirst ? "minimal" : "game", game.medians.back() * 1e3, game.p99s.back() * 1e3,
                gamePeak, g.size(), minimal.medians.back() * 1e3, minimal.p99s.back() * 1e3, minimalPeak);
    // Shows each finished pair at once, even when the output goes to a pipe or a file.
    std::fflush(stdout);
  }
  // What the game side played and at which fidelity, and what the minimal program drew.
  for (const std::string& log : {gameLog, minimalLog}) {
    FILE* f = std::fopen(log.c_str(), "r");
    if (!f) continue;
    char line[1024];
    // Only the summary lines are copied. Those of the minimal program already begin with
    // "minimal:", so only the game's lines get a prefix.
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "outcome:", 8) == 0 || std::strncmp(line, "device score", 12) == 0 ||
          std::strncmp(line, "minimal:", 8) == 0)
        std::printf("%s%s", log == gameLog ? "game: " : "", line);
    std::fclose(f);
  }
  if (!medianRatio.empty())
    std::printf("medians over %zu pairs: game frame %.2f ms (p99 %.2f ms), minimal frame %.2f ms (p99 %.2f ms); "
                "peak memory game %.1f MB, minimal %.1f MB\n",
                medianRatio.size(), bench::Median(game.medians) * 1e3, bench::Median(game.p99s) * 1e3,
                bench::Median(minimal.medians) * 1e3, bench::Median(minimal.p99s) * 1e3, bench::Median(game.peaks),
                bench::Median(minimal.peaks));

  // A partial set is never judged, although the medians of its completed pairs are printed above.
  if (medianRatio.size() < static_cast<size_t>(PAIRS)) {
    bench::PrintNotMeasured(MEDIAN_NAME, medianBound, "a side failed");
    bench::PrintNotMeasured(P99_NAME, p99Bound, "a side failed");
    bench::PrintNotMeasured(MEMORY_NAME, memoryBound, "a side failed");
  } else {
    // The median of the pairs' ratios, not the ratio of the two medians printed above, so one
    // disturbed pair hardly moves it.
    const double median = bench::Median(medianRatio), p99 = bench::Median(p99Ratio), over = bench::Median(memoryOver);
    bench::PrintGoal(MEDIAN_NAME, bench::Figure("%.3f", median), medianBound, median <= MEDIAN_GOAL);
    bench::PrintGoal(P99_NAME, bench::Figure("%.3f", p99), p99Bound, p99 <= P99_GOAL);
    bench::PrintGoal(MEMORY_NAME, bench::Figure("%.1f", over), memoryBound, over <= MEMORY_GOAL_MB);
  }
  if (medianRatio.size() < static_cast<size_t>(PAIRS)) {
    std::printf("the logs stay in %s\n", dir.c_str());
    return 0;
  }
  // rmdir removes only an empty folder, so the files go first.
  for (const std::string& f : {meshes, gameSeconds, minimalSeconds, gameLog, minimalLog}) std::remove(f.c_str());
  rmdir(dir.c_str());
  return 0;
}
