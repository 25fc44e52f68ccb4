#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/testing/EngineTest.h"

namespace prefs_test {

// A fresh data folder per test (the base fixture's); the store opens its
// default file there.
class PreferenceStoreTest : public engine::testing::EngineTest {
 protected:

  std::string StorePath() const { return (dataFolder() / engine::PreferenceStore::FILE_NAME).string(); }

  // What a new run of the program would see: memory gone, file reopened.
  static void Restart() { engine::PreferenceStore::ResetForTests(); }
};

// A plain SQLite connection, to look at the file as any other program would.
class RawDatabase {
 public:
  explicit RawDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    sqlite3_busy_timeout(_db, 2000);
  }
  ~RawDatabase() { sqlite3_close(_db); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message != nullptr ? message : "?";
      sqlite3_free(message);
      throw std::runtime_error(sql + ": " + text);
    }
  }

  // The first column of the first row as text, or nothing without a row.
  std::optional<std::string> Text(const std::string& sql, const std::string& parameter = {}) {
    sqlite3_stmt* statement = Prepare(sql, parameter);
    std::optional<std::string> result;
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      result = text != nullptr ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, 0))
                               : std::string();
    }
    sqlite3_finalize(statement);
    return result;
  }

  std::optional<double> Real(const std::string& sql, const std::string& parameter) {
    sqlite3_stmt* statement = Prepare(sql, parameter);
    std::optional<double> result;
    if (sqlite3_step(statement) == SQLITE_ROW) result = sqlite3_column_double(statement, 0);
    sqlite3_finalize(statement);
    return result;
  }

  int64_t Count(const std::string& table = "prefs") {
    return std::stoll(Text("SELECT count(*) FROM " + table).value_or("0"));
  }

  sqlite3* Handle() { return _db; }

 private:
  sqlite3_stmt* Prepare(const std::string& sql, const std::string& parameter) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(_db));
    if (sqlite3_bind_parameter_count(statement) > 0)
      sqlite3_bind_text(statement, 1, parameter.data(), static_cast<int>(parameter.size()), SQLITE_TRANSIENT);
    return statement;
  }

  sqlite3* _db = nullptr;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files next to `path` whose names start with its name plus `marker`,
// leaving out SQLite's companion files (-wal, -shm, -journal).
inline std::vector<std::filesystem::path> Siblings(const std::string& path, const std::string& marker) {
  std::vector<std::filesystem::path> found;
  const std::filesystem::path file(path);
  const std::string prefix = file.filename().string() + marker;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
    if (name.starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

}  // namespace prefs_test
