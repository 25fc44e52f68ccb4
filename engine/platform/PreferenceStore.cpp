#include "engine/platform/PreferenceStore.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStoreFile.h"

namespace engine {

namespace {

const char* const LOG_TAG = "[PreferenceStore] ";

// Lets the maps be searched with a string_view without making a string.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using ValueMap = std::unordered_map<std::string, PreferenceValue, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

struct State {
  ValueMap values;
  // Keys set or deleted since the last successful flush; a key in here that
  // is missing from `values` is a delete.
  KeySet changed;
  // DeleteAll since the last successful flush: the file is emptied first.
  bool eraseAllPending = false;
  std::unique_ptr<PreferenceStoreFile> file;
  std::string path;
  bool started = false;
  // Set when the open found no file it could both read and write: the
  // values in memory may stand on defaults, or another process is the
  // writer, so nothing is written for as long as this store stays open.
  bool writesRefused = false;
  std::string refusedReason;
  // A read-only store (or one in use by another process) is reported once.
  bool readOnlyReported = false;

  size_t PendingCount() const { return changed.size() + (eraseAllPending ? 1 : 0); }
};

State& TheState() {
  static State state;
  return state;
}

std::string DefaultPath() { return Paths::PersistentDataPath() + "/" + PreferenceStore::FILE_NAME; }

// Reads the file's values into memory, except for keys changed since the
// store started: those are newer (only a file opened again after it was
// moved away has any, and its values are all written again).
bool LoadFile(State& s) {
  const bool loaded = s.file->LoadAll([&s](std::string key, PreferenceValue value) {
    if (s.eraseAllPending || s.changed.contains(key)) return;
    s.values.insert_or_assign(std::move(key), std::move(value));
  });
  if (!loaded) {
    Log::Error(std::string(LOG_TAG) + "Open: cannot read " + s.path + ": " + s.file->LastError());
    s.file.reset();
  }
  return loaded;
}

void ReportReadOnly(State& s) {
  if (s.readOnlyReported) return;
  s.readOnlyReported = true;
  Log::Warning(std::string(LOG_TAG) + "Open: " + s.path + " " + s.file->ReadOnlyReason() +
               "; its values are read, but changes are not saved in this run");
}

// The open at start. Only a file that was read and can be written is ever
// written: a store that could not be read may hold progress that the values
// in memory, computed from defaults, would replace, and a read-only one may
// be written by another process meanwhile. Either way this run writes
// nothing to it, even once the file can be reached or written later.
bool OpenFile(State& s) {
  s.file = PreferenceStoreFile::Open(s.path);
  if (s.file && !LoadFile(s)) s.file.reset();
  if (!s.file) {
    s.writesRefused = true;
    s.refusedReason = "could not be read when it was opened";
    Log::Error(std::string(LOG_TAG) + "Open: " + s.path +
               " could not be read; the game goes on without its values and saves nothing to it in this run");
    return false;
  }
  if (s.file->IsReadOnly()) {
    s.writesRefused = true;
    s.refusedReason = s.file->ReadOnlyReason();
    ReportReadOnly(s);
  }
  return true;
}

// The open after the written file was moved or deleted: this process was
// the writer and its values came from the file, so they are written again
// into whatever is at the path now, unless another process has become its
// writer meanwhile.
bool ReopenMovedFile(State& s) {
  s.file = PreferenceStoreFile::Open(s.path);
  if (s.file && !LoadFile(s)) s.file.reset();
  if (!s.file) return false;
  if (s.file->IsUsedElsewhere()) {
    s.writesRefused = true;
    s.refusedReason = s.file->ReadOnlyReason();
    ReportReadOnly(s);
    return true;
  }
  if (s.file->IsReadOnly()) {
    s.file.reset();
    return false;
  }
  return true;
}

// What becomes of the changes a failed flush could not write.
std::string PendingFate(const State& s) {
  // Once the game is quitting there is no next flush.
  if (Application::hasQuit()) return std::to_string(s.PendingCount()) + " changes are lost (the game is quitting)";
  return std::to_string(s.PendingCount()) + " changes kept for the next flush";
}

State& Started() {
  State& s = TheState();
  if (!s.started) {
    s.started = true;
    if (s.path.empty()) s.path = DefaultPath();
    OpenFile(s);
  }
  return s;
}

bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
  if (a.index() != b.index()) return false;
  // Floats by bit pattern: -0 differs from 0, and a NaN is kept as written.
  if (const float* x = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*x) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

void MarkChanged(State& s, std::string_view key) {
  if (!s.changed.contains(key)) s.changed.emplace(key);
}

void Set(std::string_view key, PreferenceValue value) {
  State& s = Started();
  auto it = s.values.find(key);
  if (it != s.values.end()) {
    // An unchanged value is either already pending or already on disk.
    if (SameValue(it->second, value)) return;
    it->second = std::move(value);
  } else {
    s.values.emplace(std::string(key), std::move(value));
  }
  MarkChanged(s, key);
}

template <typename T>
const T* Find(std::string_view key) {
  State& s = Started();
  auto it = s.values.find(key);
  return it != s.values.end() ? std::get_if<T>(&it->second) : nullptr;
}

bool WriteChanges(State& s, std::string& error) {
  PreferenceStoreFile& file = *s.file;
  bool ok = file.Begin();
  if (ok && s.eraseAllPending) ok = file.EraseAll();
  // In key order, so that the B-tree is walked once rather than at random.
  std::vector<const std::string*> keys;
  keys.reserve(s.changed.size());
  for (const std::string& key : s.changed) keys.push_back(&key);
  std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  for (auto key = keys.begin(); ok && key != keys.end(); ++key) {
    auto value = s.values.find(**key);
    ok = value != s.values.end() ? file.Put(**key, value->second) : file.Erase(**key);
  }
  if (ok) ok = file.Commit();
  if (!ok) {
    error = file.LastError();
    file.Rollback();
  }
  return ok;
}

}  // namespace

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) {
  const int32_t* value = Find<int32_t>(key);
  return value != nullptr ? *value : defaultValue;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
  const float* value = Find<float>(key);
  return value != nullptr ? *value : defaultValue;
}

void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
  const std::string* value = Find<std::string>(key);
  return value != nullptr ? *value : std::string(defaultValue);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool PreferenceStore::HasKey(std::string_view key) {
  State& s = Started();
  return s.values.find(key) != s.values.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
  State& s = Started();
  auto it = s.values.find(key);
  if (it != s.values.end()) s.values.erase(it);
  // Recorded even when absent from memory: a file opened late may hold it.
  MarkChanged(s, key);
}

void PreferenceStore::DeleteAll() {
  State& s = Started();
  s.values.clear();
  s.changed.clear();
  s.eraseAllPending = true;
}

bool PreferenceStore::Flush() {
  State& s = Started();
  if (s.file && !s.writesRefused && !s.file->StillAtPath()) {
    // Writes through the old connection would land in a file nobody reads.
    Log::Warning(std::string(LOG_TAG) + "Flush: " + s.path +
                 " was moved or deleted while open; writing every value again");
    s.file.reset();
    s.eraseAllPending = true;
    for (const auto& entry : s.values) s.changed.insert(entry.first);
  }
  if (s.PendingCount() == 0) return true;
  // Without a file and not refusing writes, the written file was moved away.
  if (!s.writesRefused && !s.file && !ReopenMovedFile(s)) {
    Log::Error(std::string(LOG_TAG) + "Flush: " + s.path + " is not available; " + PendingFate(s));
    return false;
  }
  if (s.writesRefused) {
    // Said once, at open; at quit the changes are lost, and that is said too.
    if (Application::hasQuit())
      Log::Error(std::string(LOG_TAG) + "Flush: " + s.path + " " + s.refusedReason + "; " + PendingFate(s));
    return false;
  }
  std::string error;
  if (!WriteChanges(s, error)) {
    Log::Error(std::string(LOG_TAG) + "Flush: writing " + s.path + " failed: " + error + "; " + PendingFate(s));
    return false;
  }
  s.changed.clear();
  s.eraseAllPending = false;
  return true;
}

bool PreferenceStore::Open(const std::string& path) {
  Close();
  State& s = TheState();
  s.started = true;
  s.path = path.empty() ? DefaultPath() : path;
  return OpenFile(s);
}

void PreferenceStore::Close() {
  State& s = TheState();
  if (s.PendingCount() > 0)
    Log::Warning(std::string(LOG_TAG) + "Close: " + std::to_string(s.PendingCount()) + " unflushed changes to " +
                 s.path + " dropped");
  s = State{};
}

bool PreferenceStore::IsOpen() { return TheState().file != nullptr; }

std::string PreferenceStore::FilePath() {
  const State& s = TheState();
  return s.started ? s.path : DefaultPath();
}

void PreferenceStore::ResetForTests() { TheState() = State{}; }

ENGINE_STATIC_RESET("PreferenceStore", [] { PreferenceStore::ResetForTests(); });

}  // namespace engine
