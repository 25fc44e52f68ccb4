#pragma once

// The baseline of the storage benchmarks: the same rows written in one plain
// SQLite transaction, with the preference store's schema and pragmas.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct PlainRow {
  std::string key;
  int kind;  // 0 integer, 1 real, 2 text
  int32_t number;
  double real;
  std::string text;
};

// Fills the rows of one generation of values.
using PlainRowFill = std::function<void(std::vector<PlainRow>& rows, int generation)>;

namespace detail {
inline void Check(sqlite3* db, int rc, benchmark::State& state) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) state.SkipWithError(sqlite3_errmsg(db));
}

inline void WritePlain(sqlite3* db, sqlite3_stmt* begin, sqlite3_stmt* put, sqlite3_stmt* commit,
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
}  // namespace detail

// The plain database, open for a run of the benchmark. Each write is a new
// generation of the rows in one transaction (the rows exist already, as the
// store's keys do).
class PlainSqliteBaseline {
 public:
  PlainSqliteBaseline(benchmark::State& state, const std::string& path, PlainRowFill fill)
      : _state(state), _fill(std::move(fill)) {
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      state.SkipWithError("cannot open the plain database");
      return;
    }
    sqlite3_exec(_db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                 "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                 "WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(_db, "BEGIN IMMEDIATE", -1, &_begin, nullptr);
    sqlite3_prepare_v2(_db, "COMMIT", -1, &_commit, nullptr);
    sqlite3_prepare_v2(_db,
                       "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &_put, nullptr);
    _fill(_rows, _generation);
    detail::WritePlain(_db, _begin, _put, _commit, _rows, _state);
  }
  ~PlainSqliteBaseline() {
    sqlite3_finalize(_begin);
    sqlite3_finalize(_put);
    sqlite3_finalize(_commit);
    sqlite3_close(_db);
  }
  PlainSqliteBaseline(const PlainSqliteBaseline&) = delete;
  PlainSqliteBaseline& operator=(const PlainSqliteBaseline&) = delete;

  // Fills the next generation (not timed) and writes it; the seconds of the write.
  double WriteNextGeneration() {
    if (!_db) return 0;
    _fill(_rows, ++_generation);
    const auto start = std::chrono::steady_clock::now();
    detail::WritePlain(_db, _begin, _put, _commit, _rows, _state);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  benchmark::State& _state;
  PlainRowFill _fill;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _begin = nullptr;
  sqlite3_stmt* _put = nullptr;
  sqlite3_stmt* _commit = nullptr;
  std::vector<PlainRow> _rows;
  int _generation = 0;
};

}  // namespace bench
