#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The persistent key-value preference store of the process. Each key holds
// a 32-bit integer, a 32-bit float or a text; reading a key as another kind
// gives the default. Reads and writes work on memory at once; Flush writes
// the changes since the last flush to disk in one transaction.
//
// The file is <persistent data folder>/prefs.sqlite unless Open names
// another, and is opened on first use. A damaged file is logged, kept under
// another name and replaced by a fresh store. Main thread only.
//
// A stored value is never replaced by one computed without reading what the
// file held: a store that was opened read-only (another process writes it,
// or it cannot be written) or could not be read at all is not written until
// it is closed, even once it could be; its flushes with changes fail.
class PreferenceStore {
 public:
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes every change since the last successful flush in one
  // transaction. On failure (logged) the changes stay pending and the next
  // flush tries again. A crash at any moment leaves the file at its last
  // flushed state or the one before. False, writing nothing, while the
  // store refuses writes (see above) and anything is changed.
  static bool Flush();

  // Uses the file at `path` from now on: any open file is closed first and
  // its unflushed changes are dropped, then the values are those of the
  // new file. False when no file could be opened; the values then live in
  // memory only, and nothing is written to the file until it is opened again.
  static bool Open(const std::string& path);
  // Closes the file and forgets the values (unflushed changes are dropped
  // with a warning). The next use opens the default file.
  static void Close();
  static bool IsOpen();
  // The file in use, or the one the next use will open.
  static std::string FilePath();

  static void ResetForTests();

  static constexpr const char* FILE_NAME = "prefs.sqlite";
};

}  // namespace engine
