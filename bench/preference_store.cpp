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

struct PlainRow {
  std::string key;
  int kind;
  int32_t number;
  double real;
  std::string text;
};

void Check(sqlite3* db, int rc, benchmark::State& state) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) state.SkipWithError(sqlite3_errmsg(db));
}

void WritePlain(sqlite3* db, sqlite3_stmt* begin, sqlite3_stmt* put, sqlite3_stmt* commit,
                const std::vector<PlainRow>& rows, benchmark::State& state) {
  Check(db, sqlite3_step(begin), state);
  sqlite3_reset(begin);
  for (const PlainRow& row : rows) {
    sqlite3_bind_text(put, 1, row.key.data(), static_cast<int>(row.key.size()), SQLITE_STATIC);
    sqlite3_bind_int(put, 2, row.kind);
    if (row.kind == 0)
      sqlite3_bind_int(put, 3, row.number);
    else if (row.kind == 1)
      sqlite3_bind_double(put, 3, row.real);
    else
      sqlite3_bind_text(put, 3, row.text.data(), static_cast<int>(row.text.size()), SQLITE_STATIC);
    Check(db, sqlite3_step(put), state);
    sqlite3_reset(put);
  }
  Check(db, sqlite3_step(commit), state);
  sqlite3_reset(commit);
}

void FillPlain(std::vector<PlainRow>& rows, int g) {
  rows.resize(ROWS);
  for (int i = 0; i < ROWS; ++i) {
    PlainRow& row = rows[static_cast<size_t>(i)];
    row.key = Key(i);
    row.kind = i % 3;
    row.number = IntValue(i, g);
    row.real = static_cast<double>(FloatValue(i, g));
    row.text = TextValue(i, g);
  }
}

void BM_PlainSqliteTransaction(benchmark::State& state) {
  const std::string path = (Folder() / "plain.sqlite").string();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the plain database");
    sqlite3_close(db);
    return;
  }
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
               "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
               "WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *begin = nullptr, *put = nullptr, *commit = nullptr;
  sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
  sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                     -1, &put, nullptr);
  std::vector<PlainRow> rows;
  int generation = 0;
  FillPlain(rows, generation);
  WritePlain(db, begin, put, commit, rows, state);
  for (auto _ : state) {
    state.PauseTiming();
    FillPlain(rows, ++generation);
    state.ResumeTiming();
    WritePlain(db, begin, put, commit, rows, state);
  }
  sqlite3_finalize(begin);
  sqlite3_finalize(put);
  sqlite3_finalize(commit);
  sqlite3_close(db);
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
