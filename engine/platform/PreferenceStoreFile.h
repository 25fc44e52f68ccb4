#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class FileLock;

// A preference value: each key holds one of the three kinds.
using PreferenceValue = std::variant<int32_t, float, std::string>;

// One preference file on disk: the SQLite connection, its schema and its
// prepared statements. PreferenceStore holds the values in memory and uses
// this to load them and to write its changes in one transaction.
class PreferenceStoreFile {
 public:
  // Opens or creates the file. A damaged file (not a database, failing the
  // quick check, or of another schema) is logged, moved aside and replaced
  // by a fresh one. Returns null, after logging why, when no file can be used.
  //
  // One process writes a file at a time: the first takes a lock next to it
  // (PATH.lock); a second opens the file read-only and is told it is used
  // elsewhere. A file that exists but cannot be written (a read-only file or
  // folder, a full disk) is opened read-only too, so that its values are
  // still read; a read-only file does not keep the lock. A file SQLite
  // cannot open is reported with the cause found.
  static std::unique_ptr<PreferenceStoreFile> Open(const std::string& path);
  ~PreferenceStoreFile();
  PreferenceStoreFile(const PreferenceStoreFile&) = delete;
  PreferenceStoreFile& operator=(const PreferenceStoreFile&) = delete;

  // Calls `visit` for every stored value. Rows that hold no valid value
  // (written by something else) are skipped with a warning.
  using RowVisitor = std::function<void(std::string key, PreferenceValue value)>;
  bool LoadAll(const RowVisitor& visit);

  // One write transaction: Begin, any Put/Erase/EraseAll, Commit. After a
  // failure call Rollback; nothing of the transaction is then kept.
  bool Begin();
  bool Put(std::string_view key, const PreferenceValue& value);
  bool Erase(std::string_view key);
  bool EraseAll();
  bool Commit();
  void Rollback();
  // Why the last call failed.
  const std::string& LastError() const { return _lastError; }

  // False once the path no longer names the file that was opened (it was
  // deleted or replaced): writes through this connection would be lost.
  bool StillAtPath() const;
  const std::string& Path() const { return _path; }
  // Opened for reading only; ReadOnlyReason says why. Writes then fail.
  bool IsReadOnly() const { return _readOnly; }
  const std::string& ReadOnlyReason() const { return _readOnlyReason; }
  // Another process holds the file's lock (and so writes it).
  bool IsUsedElsewhere() const { return _usedElsewhere; }
  bool IsWriteAheadLogged() const { return _writeAheadLog; }

  static constexpr int32_t SCHEMA_VERSION = 1;
  static constexpr int32_t APPLICATION_ID = 0x57464B50;
  static constexpr const char* LOCK_SUFFIX = ".lock";

 private:
  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
  // BUSY: another connection holds the file locked.
  enum class EFailure { NONE, DAMAGED, UNAVAILABLE, BUSY };
  // IMMUTABLE reads a file whose folder cannot be written, where SQLite
  // cannot make the shared-memory file a write-ahead-logged store needs.
  enum class EMode { READ_WRITE, READ_ONLY, IMMUTABLE };
  struct Attempt;

  PreferenceStoreFile(std::string path, sqlite3* db);
  static Attempt TryOpen(const std::string& path, EMode mode);
  static EFailure Classify(int code);
  static std::unique_ptr<PreferenceStoreFile> OpenReadOnly(const std::string& path, std::string& reason);
  EFailure Configure(std::string& reason);
  bool PrepareAll(std::string& reason);
  bool Step(sqlite3_stmt* statement, const char* what);
  bool Fail(const std::string& reason);

  std::string _path;
  sqlite3* _db = nullptr;
  Statement _begin, _commit, _rollback, _put, _erase, _eraseAll, _selectAll;
  dev_t _device = 0;
  ino_t _inode = 0;
  bool _writeAheadLog = false;
  bool _readOnly = false;
  bool _usedElsewhere = false;
  std::string _readOnlyReason;
  std::unique_ptr<FileLock> _lock;
  std::string _lastError;
};

}  // namespace engine
