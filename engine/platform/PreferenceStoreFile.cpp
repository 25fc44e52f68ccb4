#include "engine/platform/PreferenceStoreFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/FileLock.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

const char* const LOG_TAG = "[PreferenceStore] ";

// Stored kinds. Floats are REAL, except not-a-number values, which SQLite
// cannot hold as REAL: those are kept as their 32-bit pattern.
constexpr int KIND_INT = 0;
constexpr int KIND_FLOAT = 1;
constexpr int KIND_TEXT = 2;

constexpr int BUSY_TIMEOUT_MS = 1000;

const char* const CREATE_TABLE_SQL =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
const char* const PUT_SQL =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
const char* const ERASE_SQL = "DELETE FROM prefs WHERE key = ?1";
const char* const ERASE_ALL_SQL = "DELETE FROM prefs";
const char* const SELECT_ALL_SQL = "SELECT key, kind, value FROM prefs";

// Codes that mean the file's content is broken, as opposed to the file
// being out of reach for now (locked, unreadable, out of space).
bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int code) {
  const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return std::string(message != nullptr ? message : "unknown error") + " (code " + std::to_string(code) + ")";
}

// Why SQLite could not open `path` or one of its companion files: its own
// message ("unable to open database file") names no cause, and the error
// number it keeps can be that of a later fallback attempt.
std::string CannotOpenCause(sqlite3* db, const std::string& path) {
  std::error_code ec;
  const std::string full = fs::absolute(path, ec).string();
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  // Room is kept for the longest companion suffix, "-journal".
  const size_t longest = vfs != nullptr && vfs->mxPathname > 8 ? static_cast<size_t>(vfs->mxPathname) - 8 : 0;
  if (longest > 0 && full.size() > longest)
    return "its path is " + std::to_string(full.size()) + " bytes long, and SQLite takes paths of up to " +
           std::to_string(longest) + " bytes";
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = path + suffix;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
      if (errno != ENOENT) return file + ": " + std::strerror(errno);
      continue;
    }
    if (S_ISDIR(info.st_mode)) return file + " is a folder";
    if (!S_ISREG(info.st_mode)) return file + " is not a regular file";
    if (::faccessat(AT_FDCWD, file.c_str(), R_OK | W_OK, AT_EACCESS) != 0 &&
        ::faccessat(AT_FDCWD, file.c_str(), R_OK, AT_EACCESS) != 0)
      return file + ": " + std::strerror(errno);
  }
  const fs::path folder = fs::path(full).parent_path();
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return "cannot make files in " + folder.string() + ": " + std::strerror(errno);
  const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
  return error != 0 ? std::string(std::strerror(error)) : std::string("no cause found");
}

// Describe, with the cause when SQLite could not open a file, or the
// system's error behind a failed read or write (a full disk).
std::string DescribeOpen(sqlite3* db, int code, const std::string& path) {
  std::string text = Describe(db, code);
  if ((code & 0xff) == SQLITE_CANTOPEN) {
    text += ": " + CannotOpenCause(db, path);
  } else if ((code & 0xff) == SQLITE_IOERR && db != nullptr && sqlite3_system_errno(db) != 0) {
    text += ": " + std::string(std::strerror(sqlite3_system_errno(db)));
  }
  return text;
}

// Runs a statement that yields at most one row and returns its first column.
int QueryText(sqlite3* db, const char* sql, std::string& text) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(statement, 0);
      text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      text.clear();
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return rc;
}

// "ok", or the first few problems found, on one line.
int QuickCheck(sqlite3* db, std::string& result) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(3)", -1, &statement, nullptr);
  result.clear();
  while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    if (!result.empty()) result += "; ";
    result += text != nullptr ? reinterpret_cast<const char*>(text) : "";
    rc = SQLITE_OK;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(statement);
  for (char& c : result)
    if (c == '\n') c = ' ';
  return rc;
}

int QueryInt(sqlite3* db, const char* sql, int64_t& value) {
  std::string text;
  const int rc = QueryText(db, sql, text);
  value = rc == SQLITE_OK && !text.empty() ? std::strtoll(text.c_str(), nullptr, 10) : 0;
  return rc;
}

int Exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

bool SchemaMatches(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &statement, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(statement);
    return false;
  }
  const char* const expected[] = {"key", "kind", "value"};
  int column = 0;
  bool matches = true;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(statement, 0);
    const bool primary = sqlite3_column_int(statement, 1) != 0;
    if (column >= 3 || name == nullptr || std::string(reinterpret_cast<const char*>(name)) != expected[column] ||
        primary != (column == 0))
      matches = false;
    ++column;
  }
  sqlite3_finalize(statement);
  return matches && column == 3;
}

std::optional<PreferenceValue> ReadValue(sqlite3_stmt* statement) {
  const int64_t kind = sqlite3_column_int64(statement, 1);
  const int type = sqlite3_column_type(statement, 2);
  if (kind == KIND_INT && type == SQLITE_INTEGER) {
    const int64_t value = sqlite3_column_int64(statement, 2);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return PreferenceValue(static_cast<int32_t>(value));
  }
  if (kind == KIND_FLOAT && type == SQLITE_FLOAT) {
    const double value = sqlite3_column_double(statement, 2);
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return std::nullopt;
    return PreferenceValue(static_cast<float>(value));
  }
  if (kind == KIND_FLOAT && type == SQLITE_INTEGER) {
    const int64_t bits = sqlite3_column_int64(statement, 2);
    if (bits < 0 || bits > UINT32_MAX) return std::nullopt;
    return PreferenceValue(std::bit_cast<float>(static_cast<uint32_t>(bits)));
  }
  if (kind == KIND_TEXT && type == SQLITE_TEXT) {
    const unsigned char* text = sqlite3_column_text(statement, 2);
    const int size = sqlite3_column_bytes(statement, 2);
    return PreferenceValue(text != nullptr ? std::string(reinterpret_cast<const char*>(text), size) : std::string());
  }
  return std::nullopt;
}

// Binds without copying; an empty text must still be a text, not NULL.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Anything at the write-ahead log's path but an empty file may hold changes
// that the file itself lacks.
bool LogMayHoldChanges(const std::string& path) {
  std::error_code ec;
  const fs::path log = path + "-wal";
  const fs::file_status status = fs::symlink_status(log, ec);
  // A missing file comes with an error code as well.
  if (status.type() == fs::file_type::not_found) return false;
  if (ec || !fs::is_regular_file(status)) return true;
  const std::uintmax_t size = fs::file_size(log, ec);
  return ec || size > 0;
}

// The damaged file keeps its bytes under a new name next to it. Its journal
// files go with it: a stale write-ahead log left behind would be replayed
// into the fresh file.
bool SetAside(const std::string& path, std::string& aside, std::string& error) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".damaged-" + stamp;
  aside = base;
  for (int n = 2; Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-shm") || Exists(aside + "-journal"); ++n)
    aside = base + "-" + std::to_string(n);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (!Exists(path + suffix)) continue;
    std::error_code ec;
    fs::rename(path + suffix, aside + suffix, ec);
    if (ec) {
      error = "cannot rename " + path + suffix + ": " + ec.message();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    error = "cannot rename it: " + ec.message();
    return false;
  }
  return true;
}

// A file: URI for `path` (SQLite reads query parameters only from URIs).
std::string FileUri(const std::string& path, const char* query) {
  static const char* kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?" + query;
}

}  // namespace

struct PreferenceStoreFile::Attempt {
  std::unique_ptr<PreferenceStoreFile> file;
  EFailure failure = EFailure::NONE;
  std::string reason;
};

PreferenceStoreFile::EFailure PreferenceStoreFile::Classify(int code) {
  if (IsDamage(code)) return EFailure::DAMAGED;
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? EFailure::BUSY : EFailure::UNAVAILABLE;
}

void PreferenceStoreFile::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

PreferenceStoreFile::PreferenceStoreFile(std::string path, sqlite3* db) : _path(std::move(path)), _db(db) {}

PreferenceStoreFile::~PreferenceStoreFile() {
  // Statements go first: a connection with live statements does not close.
  _begin.reset();
  _commit.reset();
  _rollback.reset();
  _put.reset();
  _erase.reset();
  _eraseAll.reset();
  _selectAll.reset();
  sqlite3_close(_db);
}

std::unique_ptr<PreferenceStoreFile> PreferenceStoreFile::Open(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      Log::Error(std::string(LOG_TAG) + "Open: cannot create the folder of " + path + ": " + ec.message());
      return nullptr;
    }
  }
  std::unique_ptr<FileLock> lock;
  std::string lockReason;
  if (FileLock::Take(path + LOCK_SUFFIX, lock, lockReason) == FileLock::EResult::HELD_ELSEWHERE) {
    std::string reason;
    std::unique_ptr<PreferenceStoreFile> shared = OpenReadOnly(path, reason);
    if (!shared) {
      Log::Error(std::string(LOG_TAG) + "Open: another process is using " + path + ", and it cannot be read: " + reason);
      return nullptr;
    }
    shared->_usedElsewhere = true;
    shared->_readOnlyReason = "is in use by another process of the game";
    return shared;
  }
  Attempt first = TryOpen(path, EMode::READ_WRITE);
  if (first.file) {
    // A file that turned out read-only is never written by this process:
    // the lock is left for the next one, which may be able to write it.
    if (!first.file->IsReadOnly()) first.file->_lock = std::move(lock);
    return std::move(first.file);
  }
  if (first.failure != EFailure::DAMAGED) {
    // Read-only (or full) folder: what is stored is still read, never
    // replaced by defaults.
    std::string reason;
    std::unique_ptr<PreferenceStoreFile> readOnly = Exists(path) ? OpenReadOnly(path, reason) : nullptr;
    if (readOnly) {
      readOnly->_readOnlyReason = "cannot be written (" + first.reason + ")";
      return readOnly;
    }
    Log::Error(std::string(LOG_TAG) + "Open: cannot open " + path + ": " + first.reason);
    return nullptr;
  }
  std::string aside, error;
  if (!SetAside(path, aside, error)) {
    Log::Error(std::string(LOG_TAG) + "Open: " + path + " is damaged (" + first.reason +
               ") and could not be moved aside: " + error);
    return nullptr;
  }
  Log::Error(std::string(LOG_TAG) + "Open: " + path + " is damaged (" + first.reason + "); moved it aside to " + aside +
             " and started a fresh store");
  Attempt fresh = TryOpen(path, EMode::READ_WRITE);
  if (!fresh.file)
    Log::Error(std::string(LOG_TAG) + "Open: cannot create a fresh store at " + path + ": " + fresh.reason);
  else
    fresh.file->_lock = std::move(lock);
  return std::move(fresh.file);
}

std::unique_ptr<PreferenceStoreFile> PreferenceStoreFile::OpenReadOnly(const std::string& path, std::string& reason) {
  Attempt attempt = TryOpen(path, EMode::READ_ONLY);
  // Without a write-ahead log that holds anything the file holds
  // everything, and reading it as immutable needs no shared-memory file. An
  // empty log is what a read-write open on a full disk leaves behind.
  // Not while another connection holds the file locked: it may be changing
  // the file under a reader that takes it as unchanging.
  if (!attempt.file && attempt.failure == EFailure::UNAVAILABLE && !LogMayHoldChanges(path))
    attempt = TryOpen(path, EMode::IMMUTABLE);
  if (!attempt.file) reason = attempt.reason;
  return std::move(attempt.file);
}

PreferenceStoreFile::Attempt PreferenceStoreFile::TryOpen(const std::string& path, EMode mode) {
  Attempt attempt;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
    attempt.failure = EFailure::UNAVAILABLE;
    attempt.reason = "it is not a regular file";
    return attempt;
  }
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  switch (mode) {
    case EMode::READ_WRITE:
      rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      break;
    case EMode::READ_ONLY: rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); break;
    case EMode::IMMUTABLE:
      rc = sqlite3_open_v2(FileUri(path, "immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      break;
  }
  // The file owns the handle from here on, even when the open failed.
  std::unique_ptr<PreferenceStoreFile> file(new PreferenceStoreFile(path, db));
  file->_readOnly = mode != EMode::READ_WRITE;
  if (rc != SQLITE_OK) {
    attempt.failure = Classify(rc);
    attempt.reason = DescribeOpen(db, rc, path);
    return attempt;
  }
  attempt.failure = file->Configure(attempt.reason);
  if (attempt.failure == EFailure::NONE) attempt.file = std::move(file);
  return attempt;
}

PreferenceStoreFile::EFailure PreferenceStoreFile::Configure(std::string& reason) {
  sqlite3_extended_result_codes(_db, 1);
  sqlite3_busy_timeout(_db, BUSY_TIMEOUT_MS);
  // Until the file has passed its checks, closing must not fold a
  // write-ahead log into it: a damaged file is set aside as it was found.
  sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  auto failure = [&](int rc) {
    reason = DescribeOpen(_db, rc, _path);
    return Classify(rc);
  };

  std::string check;
  int rc = QuickCheck(_db, check);
  if (rc != SQLITE_OK) return failure(rc);
  if (check != "ok") {
    reason = "quick check failed: " + check;
    return EFailure::DAMAGED;
  }

  int64_t objects = 0, version = 0, applicationId = 0;
  if ((rc = QueryInt(_db, "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) return failure(rc);
  if ((rc = QueryInt(_db, "PRAGMA user_version", version)) != SQLITE_OK) return failure(rc);
  if ((rc = QueryInt(_db, "PRAGMA application_id", applicationId)) != SQLITE_OK) return failure(rc);
  const bool isNew = objects == 0 && version == 0 && applicationId == 0;
  if (isNew && _readOnly) {
    reason = "it holds no store yet";
    return EFailure::UNAVAILABLE;
  }
  // Checked before anything is changed: a file of another kind is left as it was.
  if (!isNew && (applicationId != APPLICATION_ID || version != SCHEMA_VERSION || !SchemaMatches(_db))) {
    reason = "unexpected schema (application id " + std::to_string(applicationId) + ", version " +
             std::to_string(version) + ")";
    return EFailure::DAMAGED;
  }

  // Setting up a new file holds nothing worth a flush per step: it is built
  // unflushed and made durable once, by the checkpoint below.
  if (isNew && !_readOnly) Exec(_db, "PRAGMA synchronous=OFF");
  // The log mode is a property of the file, set before the first write;
  // later opens find it already set.
  std::string mode;
  if ((rc = QueryText(_db, _readOnly ? "PRAGMA journal_mode" : "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK)
    return failure(rc);
  _writeAheadLog = mode == "wal";
  if (!_writeAheadLog && !_readOnly)
    Log::Warning(std::string(LOG_TAG) + "Open: " + _path + " cannot use a write-ahead log; using the " + mode +
                 " journal");
  // FULL: a flush is on disk when Flush returns, even across a power loss.
  // A new file in a write-ahead log gets it once it is set up.
  const bool flushOnceSetUp = isNew && _writeAheadLog && !_readOnly;
  if (!flushOnceSetUp && (rc = Exec(_db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return failure(rc);
  Exec(_db, "PRAGMA cell_size_check=ON");
  Exec(_db, "PRAGMA trusted_schema=OFF");

  if (isNew) {
    const std::string create = std::string("BEGIN IMMEDIATE; ") + CREATE_TABLE_SQL +
                               "; PRAGMA application_id=" + std::to_string(APPLICATION_ID) +
                               "; PRAGMA user_version=" + std::to_string(SCHEMA_VERSION) + "; COMMIT";
    if ((rc = Exec(_db, create)) != SQLITE_OK) {
      reason = Describe(_db, rc);
      Exec(_db, "ROLLBACK");
      return Classify(rc);
    }
    // One flush of the log and one of the file (and their folder), instead
    // of one per step of the set-up.
    if (flushOnceSetUp && ((rc = Exec(_db, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
                           (rc = Exec(_db, "PRAGMA wal_checkpoint(PASSIVE)")) != SQLITE_OK))
      return failure(rc);
  }

  if (!PrepareAll(reason)) return EFailure::UNAVAILABLE;
  // A file without write permission opens for reading only, silently.
  if (!_readOnly && sqlite3_db_readonly(_db, "main") == 1) {
    _readOnly = true;
    _readOnlyReason = "cannot be written (the file is read-only)";
  }
  sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  struct stat info {};
  if (::stat(_path.c_str(), &info) == 0) {
    _device = info.st_dev;
    _inode = info.st_ino;
  }
  return EFailure::NONE;
}

bool PreferenceStoreFile::PrepareAll(std::string& reason) {
  const std::pair<Statement*, const char*> statements[] = {
      {&_begin, "BEGIN IMMEDIATE"}, {&_commit, "COMMIT"},        {&_rollback, "ROLLBACK"},     {&_put, PUT_SQL},
      {&_erase, ERASE_SQL},         {&_eraseAll, ERASE_ALL_SQL}, {&_selectAll, SELECT_ALL_SQL}};
  for (const auto& [statement, sql] : statements) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement->reset(raw);
    if (rc != SQLITE_OK) {
      reason = Describe(_db, rc);
      return false;
    }
  }
  return true;
}

bool PreferenceStoreFile::LoadAll(const RowVisitor& visit) {
  sqlite3_stmt* statement = _selectAll.get();
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      _lastError = "reading the values: " + Describe(_db, rc);
      sqlite3_reset(statement);
      return false;
    }
    const unsigned char* keyText = sqlite3_column_text(statement, 0);
    std::optional<PreferenceValue> value = ReadValue(statement);
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT || keyText == nullptr) {
      Log::Warning(std::string(LOG_TAG) + "Open: " + _path + " holds a row whose key is not a text; ignored");
      continue;
    }
    if (!value) {
      const std::string_view key(reinterpret_cast<const char*>(keyText), sqlite3_column_bytes(statement, 0));
      Log::Warning(std::string(LOG_TAG) + "Open: " + _path + " holds a row for key '" + Log::Excerpt(key) +
                   "' whose value does not fit its kind (" + std::to_string(sqlite3_column_int64(statement, 1)) +
                   "); ignored");
      continue;
    }
    visit(std::string(reinterpret_cast<const char*>(keyText), sqlite3_column_bytes(statement, 0)), std::move(*value));
  }
  sqlite3_reset(statement);
  return true;
}

bool PreferenceStoreFile::Step(sqlite3_stmt* statement, const char* what) {
  const int rc = sqlite3_step(statement);
  const bool done = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!done) _lastError = std::string(what) + ": " + Describe(_db, rc);
  sqlite3_reset(statement);
  return done;
}

bool PreferenceStoreFile::Fail(const std::string& reason) {
  _lastError = reason;
  return false;
}

bool PreferenceStoreFile::Begin() { return Step(_begin.get(), "starting the transaction"); }

bool PreferenceStoreFile::Put(std::string_view key, const PreferenceValue& value) {
  if (key.size() > INT_MAX) return Fail("key too long");
  sqlite3_stmt* statement = _put.get();
  int rc = BindText(statement, 1, key);
  if (rc == SQLITE_OK) {
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
      rc = sqlite3_bind_int(statement, 2, KIND_INT);
      if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 3, *number);
    } else if (const float* real = std::get_if<float>(&value)) {
      rc = sqlite3_bind_int(statement, 2, KIND_FLOAT);
      if (rc == SQLITE_OK)
        rc = std::isnan(*real) ? sqlite3_bind_int64(statement, 3, std::bit_cast<uint32_t>(*real))
                               : sqlite3_bind_double(statement, 3, static_cast<double>(*real));
    } else {
      const std::string& text = std::get<std::string>(value);
      if (text.size() > INT_MAX) rc = SQLITE_TOOBIG;
      if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, KIND_TEXT);
      if (rc == SQLITE_OK) rc = BindText(statement, 3, text);
    }
  }
  const bool done =
      rc == SQLITE_OK ? Step(statement, "writing a value") : Fail("binding a value: " + Describe(nullptr, rc));
  sqlite3_clear_bindings(statement);  // the bound texts are the caller's
  return done;
}

bool PreferenceStoreFile::Erase(std::string_view key) {
  if (key.size() > INT_MAX) return Fail("key too long");
  sqlite3_stmt* statement = _erase.get();
  const int rc = BindText(statement, 1, key);
  const bool done =
      rc == SQLITE_OK ? Step(statement, "deleting a value") : Fail("binding a key: " + Describe(nullptr, rc));
  sqlite3_clear_bindings(statement);
  return done;
}

bool PreferenceStoreFile::EraseAll() { return Step(_eraseAll.get(), "deleting all values"); }

bool PreferenceStoreFile::Commit() { return Step(_commit.get(), "committing"); }

void PreferenceStoreFile::Rollback() {
  if (sqlite3_get_autocommit(_db) == 0) Step(_rollback.get(), "rolling back");
}

bool PreferenceStoreFile::StillAtPath() const {
  struct stat info {};
  if (::stat(_path.c_str(), &info) != 0) return errno != ENOENT && errno != ENOTDIR;
  return info.st_dev == _device && info.st_ino == _inode;
}

}  // namespace engine
