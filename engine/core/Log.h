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
  // Messages longer than this are cut in the middle (the start and end
  // say what happened; a megabyte of quoted key in between says nothing).
  static constexpr size_t MAX_MESSAGE_LENGTH = 2000;
  static void Write(LogType type, std::string_view message);

  // `text` for quoting in a message: cut to about `limit` bytes, the cut
  // marked with its full length ("abc... (10485760 bytes)").
  static std::string Excerpt(std::string_view text, size_t limit = 80);

  // Messages logged on other threads reach the listeners here, in logging
  // order; the frame loop calls it at the start of every frame, and any
  // message logged on the main thread delivers the waiting ones first.
  static void DeliverQueued();
  // The thread whose listeners receive messages (the one that started the
  // process unless set otherwise).
  static void SetMainThread();

  // Raised for every message on the main thread: (message, stack trace,
  // kind). While a trace reader is registered, warnings and worse carry the
  // caller's stack, one frame a line, line 1 the code that logged; else the
  // trace is empty.
  static Event<const std::string&, const std::string&, LogType>& OnMessage();

  // Listeners that read the stack trace register as trace readers while
  // subscribed. Symbolising a trace reads the executable's debug
  // information and keeps it in memory (tens of megabytes), so it is done
  // only while someone reads the text; the return addresses are always
  // taken when the message is logged, so the trace is the logging code's.
  static void AddTraceReader();
  static void RemoveTraceReader();
  static bool HasTraceReaders();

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
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Entry>& Entries() const { return _entries; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogType type, std::string_view fragment) const;
  size_t Count(LogType type) const;
  void Clear() { _entries.clear(); }

 private:
  std::vector<Entry> _entries;
  Subscription _subscription;  // ends the capture with this object
};

}  // namespace engine
