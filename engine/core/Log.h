#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

// Kinds of log message, as the log-message event reports them.
enum class LogType { Error, Assert, Warning, Log, Exception };

const char* LogTypeName(LogType type);

// The platform log: information, warnings and errors go to standard error
// and to the log-message event, which debug tools and tests subscribe to.
class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogType type, std::string_view message);

  // Raised for every message: (message, stack trace, kind).
  static Event<const std::string&, const std::string&, LogType>& OnMessage();

  // Standard-error output can be silenced (tests capture messages instead).
  static void SetEchoToStderr(bool echo);
  static bool EchoToStderr();

  static void ResetForTests();
};

// Collects log messages while alive; tests assert on what was logged.
class LogCapture {
 public:
  struct Entry {
    LogType type;
    std::string message;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Entry>& Entries() const { return _entries; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogType type, std::string_view fragment) const;
  size_t Count(LogType type) const;
  void Clear() { _entries.clear(); }

 private:
  std::vector<Entry> _entries;
  EventToken _token;
};

}  // namespace engine
