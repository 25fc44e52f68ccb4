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
const char* const STORE_BENCHMARK = "PreferenceStore.Flush";
const char* const PLAIN_BENCHMARK = "PlainSqlite.Transaction";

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

void BM_PreferenceStoreFlush(benchmark::State& state) {
  if (!PreferenceStore::Open((Folder() / "store.sqlite").string())) {
    state.SkipWithError("cannot open the store");
    return;
  }
  int generation = 0;
  SetGeneration(generation);
  PreferenceStore::Flush();  // the keys exist: each run updates them, as a game does
  for (auto _ : state) {
    state.PauseTiming();
    SetGeneration(++generation);
    state.ResumeTiming();
    if (!PreferenceStore::Flush()) state.SkipWithError("flush failed");
  }
  PreferenceStore::Close();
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

void BM_PlainSqliteTransaction(benchmark::State& state) {
  bench::RunPlainSqliteBaseline(state, (Folder() / "plain.sqlite").string(), FillPlain);
}

BENCHMARK(BM_PreferenceStoreFlush)->Name(STORE_BENCHMARK)->UseRealTime()->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteTransaction)
    ->Name(PLAIN_BENCHMARK)
    ->UseRealTime()
    ->Repetitions(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;

  std::error_code ec;
  Folder() = fs::temp_directory_path(ec) / ("bench-preference-store-" + std::to_string(::getpid()));
  fs::create_directories(Folder(), ec);
  engine::Log::SetEchoToStderr(true);

  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(Folder(), ec);

  const auto store = reporter.medians.find(STORE_BENCHMARK);
  const auto plain = reporter.medians.find(PLAIN_BENCHMARK);
  if (store == reporter.medians.end() || plain == reporter.medians.end() || plain->second <= 0.0) {
    std::printf("goal preference_flush: not measured (goal <= %.1f) missed\n", GOAL_RATIO);
    return 0;
  }
  const double ratio = store->second / plain->second;
  std::printf("goal preference_flush: %.3f (goal <= %.1f) %s\n", ratio, GOAL_RATIO,
              ratio <= GOAL_RATIO ? "met" : "missed");
  return 0;
}
