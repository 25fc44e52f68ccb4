// The save at an app-close event of 10 save-data groups with 100 changed
// values each, against a hand-written SQLite transaction that writes the
// same rows (full keys, kinds and values) into the same schema with the
// same settings (write-ahead log, synchronous FULL).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchGoal.h"
#include "bench/support/PlainSqliteBaseline.h"

#include "engine/core/Application.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/time/InternetTime.h"

namespace {

namespace fs = std::filesystem;
using VeltoEngine::SaveData::SaveDataFacade;
using VeltoEngine::SaveData::SaveDataGroup;

// Ten groups of 100 values make 1,000 rows per save on either side.
constexpr int GROUPS = 10;
constexpr int VALUES = 100;
constexpr double GOAL_RATIO = 2.0;
const char* const GOAL = "app_close_save";

// Empty until main fills it in, which must happen before the benchmark runs because both databases
// are placed below it.
fs::path& Folder() {
  static fs::path folder;
  return folder;
}

std::string GroupId(int g) { return "bench" + std::to_string(g); }
std::string Key(int i) { return "value" + std::to_string(i); }
// The generation is part of each value, so every round really changes it: value 5 goes from 5002
// in generation 2 to 5003 in generation 3.
int32_t IntValue(int i, int gen) { return i * 1000 + gen; }
float FloatValue(int i, int gen) { return static_cast<float>(i) * 0.5f + static_cast<float>(gen); }
std::string TextValue(int i, int gen) { return "value " + std::to_string(i) + " of generation " + std::to_string(gen); }

// The kind follows from i % 3, so the 100 values of a group are 34 integers, 33 floats and 33
// texts. FillPlain uses the same rule, and the two must change together.
void ChangeEverything(const std::vector<std::shared_ptr<SaveDataGroup>>& groups, int gen) {
  for (const auto& group : groups) {
    for (int i = 0; i < VALUES; ++i) {
      switch (i % 3) {
        case 0: group->SetInt(Key(i), IntValue(i, gen)); break;
        case 1: group->SetFloat(Key(i), FloatValue(i, gen)); break;
        default: group->SetString(Key(i), TextValue(i, gen)); break;
      }
    }
  }
}

// Value 7 of group 3 becomes the key "bench3_value7" with kind 1. A row carries its number, real
// and text whatever its kind.
void FillPlain(std::vector<bench::PlainRow>& rows, int gen) {
  rows.clear();
  for (int g = 0; g < GROUPS; ++g)
    for (int i = 0; i < VALUES; ++i)
      rows.push_back({GroupId(g) + "_" + Key(i), i % 3, IntValue(i, gen), static_cast<double>(FloatValue(i, gen)),
                      TextValue(i, gen)});
}

bench::Pairs gPairs;

// Each pair: an app close saves a new generation of every value, and the
// plain transaction writes the same generation of the same rows.
void BM_SavePairs(benchmark::State& state) {
  engine::Paths::SetPersistentDataPath((Folder() / "game").string());
  // Points at the machine itself, so the run needs no outside time server. It is set, like the
  // data path, before the start-up phases run.
  VeltoEngine::InternetTime::SetDefaultTimeServerUrl("http://127.0.0.1:9/");
  engine::Initialisers::RunPhase(engine::InitPhase::SubsystemRegistration);
  engine::Initialisers::RunPhase(engine::InitPhase::AfterAssembliesLoaded);
  engine::Initialisers::RunPhase(engine::InitPhase::BeforeSceneLoad);
  engine::Runtime::Get().RunFrame();  // the first app-open event
  std::vector<std::shared_ptr<SaveDataGroup>> groups;
  for (int g = 0; g < GROUPS; ++g) groups.push_back(SaveDataFacade::FindOrCreateSaveDataGroup(GroupId(g)));
  int generation = 0;
  // Generation 0 is saved outside the timing, so the measured rounds begin at generation 1.
  ChangeEverything(groups, generation);
  engine::Application::SetPaused(true);  // the keys exist: each close updates them, as a game does
  engine::Application::SetPaused(false);
  bench::PlainSqliteBaseline plain(state, (Folder() / "plain.sqlite").string(), FillPlain);
  bench::RunPairs(
      state, gPairs,
      [&] {
        ChangeEverything(groups, ++generation);
        // Only the pause is timed; changing the values before it and resuming after it are not.
        const double seconds = bench::SecondsOf([] { engine::Application::SetPaused(true); });
        // Back to running, so that the next round's pause is again a change of state.
        engine::Application::SetPaused(false);
        return seconds;
      },
      [&] { return plain.WriteNextGeneration(); });
  // Stays false unless the callback reports success before Save returns, since it is read straight
  // afterwards.
  bool saved = false;
  SaveDataFacade::Save([&](bool ok) { saved = ok; });
  if (!saved) state.SkipWithError("the save failed");
}

// With manual time the library reports the seconds handed to it instead of timing the loop, which
// also holds untimed work.
BENCHMARK(BM_SavePairs)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {GOAL})) return 0;
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;

  std::error_code ec;
  // The process id keeps runs that overlap from sharing a folder.
  Folder() = fs::temp_directory_path(ec) / ("bench-app-close-save-" + std::to_string(::getpid()));
  // Creates the parent too, where the plain database goes.
  fs::create_directories(Folder() / "game", ec);
  engine::Log::SetEchoToStderr(false);

  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The store is closed before the folder is deleted.
  engine::PreferenceStore::Close();
  fs::remove_all(Folder(), ec);

  if (!gPairs.Empty())
    std::printf("app-close save, medians over %zu pairs: save %.2f ms, plain %.2f ms\n", gPairs.ratio.size(),
                bench::Median(gPairs.measured) * 1e3, bench::Median(gPairs.baseline) * 1e3);
  bench::PrintRatioGoal(GOAL, gPairs, GOAL_RATIO);
  return 0;
}
