// Flushing 1,000 changed preference keys, against a hand-written SQLite
// transaction that writes the same rows into the same schema with the same
// settings (write-ahead log, synchronous FULL).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchGoal.h"
#include "bench/support/PlainSqliteBaseline.h"

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;

constexpr int ROWS = 1000;
constexpr double GOAL_RATIO = 1.5;
const char* const GOAL = "preference_flush";

fs::path& Folder() {
  static fs::path folder;
  return folder;
}

// Row i of generation g: a third each of integers, floats and texts.
std::string Key(int i) { return "bench/key/" + std::to_string(i); }
int32_t IntValue(int i, int g) { return i * 1000 + g; }
float FloatValue(int i, int g) { return static_cast<float>(i) * 0.5f + static_cast<float>(g); }
std::string TextValue(int i, int g) { return "value " + std::to_string(i) + " of generation " + std::to_string(g); }

void SetGeneration(int g) {
  for (int i = 0; i < ROWS; ++i) {
    switch (i % 3) {
      case 0:
        PreferenceStore::SetInt(Key(i), IntValue(i, g));
        break;
      case 1:
        PreferenceStore::SetFloat(Key(i), FloatValue(i, g));
        break;
      default:
        PreferenceStore::SetString(Key(i), TextValue(i, g));
        break;
    }
  }
}

void FillPlain(std::vector<bench::PlainRow>& rows, int g) {
  rows.resize(ROWS);
  for (int i = 0; i < ROWS; ++i) {
    bench::PlainRow& row = rows[static_cast<size_t>(i)];
    row.key = Key(i);
    row.kind = i % 3;
    row.number = IntValue(i, g);
    row.real = static_cast<double>(FloatValue(i, g));
    row.text = TextValue(i, g);
  }
}

bench::Pairs gPairs;

// Each pair: the store flushes a new generation of every key, and the plain
// transaction writes the same generation of the same rows.
void BM_FlushPairs(benchmark::State& state) {
  if (!PreferenceStore::Open((Folder() / "store.sqlite").string())) {
    state.SkipWithError("cannot open the store");
    return;
  }
  int generation = 0;
  SetGeneration(generation);
  PreferenceStore::Flush();  // the keys exist: each run updates them, as a game does
  bench::PlainSqliteBaseline plain(state, (Folder() / "plain.sqlite").string(), FillPlain);
  bench::RunPairs(
      state, gPairs,
      [&] {
        SetGeneration(++generation);
        return bench::SecondsOf([&] {
          if (!PreferenceStore::Flush()) state.SkipWithError("flush failed");
        });
      },
      [&] { return plain.WriteNextGeneration(); });
  PreferenceStore::Close();
}

BENCHMARK(BM_FlushPairs)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {GOAL})) return 0;
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;

  std::error_code ec;
  Folder() = fs::temp_directory_path(ec) / ("bench-preference-store-" + std::to_string(::getpid()));
  fs::create_directories(Folder(), ec);
  engine::Log::SetEchoToStderr(true);

  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(Folder(), ec);

  if (!gPairs.Empty())
    std::printf("preference flush, medians over %zu pairs: store %.2f ms, plain %.2f ms\n", gPairs.ratio.size(),
                bench::Median(gPairs.measured) * 1e3, bench::Median(gPairs.baseline) * 1e3);
  bench::PrintRatioGoal(GOAL, gPairs, GOAL_RATIO);
  return 0;
}
