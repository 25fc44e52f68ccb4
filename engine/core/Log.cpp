#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/core/StackTrace.h"
#include "engine/core/StaticReset.h"

namespace engine {

namespace {
bool sEchoToStderr = true;
// Guards against a handler that logs from inside the log event.
int sDispatchDepth = 0;
// Listeners that read stack traces; while there are none, traces stay raw.
int sTraceReaders = 0;

// Return addresses of a warning or error, symbolised only on delivery to
// a trace reader. Only the first `count` frames are ever set or read, so a
// plain line, which takes no trace, neither clears nor copies the array.
struct RawTrace {
  static constexpr int MAX_FRAMES = 40;
  std::array<void*, MAX_FRAMES> frames;
  int count = 0;

  RawTrace() = default;
  RawTrace(const RawTrace& other) : count(other.count) { std::copy_n(other.frames.begin(), count, frames.begin()); }
  RawTrace& operator=(const RawTrace& other) {
    if (this == &other) return *this;
    count = other.count;
    std::copy_n(other.frames.begin(), count, frames.begin());
    return *this;
  }
};

// Listeners run on the main thread only: messages from other threads wait
// here, in logging order, until the main thread next logs or starts a frame.
struct Queued {
  std::string message;
  RawTrace trace;
  LogType type;
};
std::thread::id sMainThread = std::this_thread::get_id();
std::mutex sQueueMutex;
std::vector<Queued> sQueue;
// Lets the main thread skip the lock when nothing waits.
std::atomic<bool> sAnyQueued{false};

Event<const std::string&, const std::string&, LogType>& MessageEvent() {
  static Event<const std::string&, const std::string&, LogType> event;
  return event;
}
}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

void Log::Info(std::string_view message) { Write(LogType::Log, message); }
void Log::Warning(std::string_view message) { Write(LogType::Warning, message); }
void Log::Error(std::string_view message) { Write(LogType::Error, message); }

namespace {
// Cut points moved back to the start of a UTF-8 sequence.
size_t CharStart(std::string_view text, size_t at) {
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// The message as listeners get it, written over `out`.
void AssignShortened(std::string& out, std::string_view message) {
  if (message.size() <= Log::MAX_MESSAGE_LENGTH) {
    out.assign(message);
    return;
  }
  const size_t head = CharStart(message, Log::MAX_MESSAGE_LENGTH * 3 / 4);
  const size_t tail = CharStart(message, message.size() - Log::MAX_MESSAGE_LENGTH / 5);
  out.assign(message.substr(0, head));
  out += " [... " + std::to_string(tail - head) + " bytes left out ...] ";
  out += message.substr(tail);
}

// The main thread's message texts, one per dispatch depth (a listener that
// logs gets the next one), kept from line to line so that a line does not
// allocate its text.
constexpr int MAX_DISPATCH_DEPTH = 4;
std::array<std::string, MAX_DISPATCH_DEPTH + 1> sMainThreadTexts;
}  // namespace

std::string Log::Excerpt(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  return std::string(text.substr(0, CharStart(text, limit))) + "... (" + std::to_string(text.size()) + " bytes)";
}

namespace {
RawTrace CaptureTrace(LogType type) {
  RawTrace raw;
  if (type != LogType::Log) raw.count = CaptureReturnAddresses(raw.frames.data(), RawTrace::MAX_FRAMES);
  return raw;
}

// The caller's stack, its first line the code that called the log.
std::string TraceOfCaller(const RawTrace& raw) {
  if (raw.count == 0) return {};
  std::string trace = SymboliseReturnAddresses(raw.frames.data(), raw.count, RawTrace::MAX_FRAMES);
  size_t start = 0;
  // Frames of the log itself (inlined ones carry only their short name).
  while (start < trace.size()) {
    const size_t end = std::min(trace.find('\n', start), trace.size());
    const std::string_view line(trace.data() + start, end - start);
    const bool own = line.starts_with("engine::Log::") || line.find("(Log.cpp:") != std::string_view::npos ||
                     line.find("(StackTrace.cpp:") != std::string_view::npos;
    if (!own) break;
    start = end == trace.size() ? end : end + 1;
  }
  return trace.substr(start);
}

void Dispatch(const std::string& text, const RawTrace& raw, LogType type) {
  if (sDispatchDepth > MAX_DISPATCH_DEPTH) return;  // a handler that keeps logging cannot recurse forever
  ++sDispatchDepth;
  const std::string trace = sTraceReaders > 0 ? TraceOfCaller(raw) : std::string();
  MessageEvent().Raise(text, trace, type);
  --sDispatchDepth;
}
}  // namespace

namespace {
void Echo(LogType type, const std::string& text) {
  if (!sEchoToStderr) return;
  const char* level = type == LogType::Log ? "info" : type == LogType::Warning ? "warning" : "error";
  std::fprintf(stderr, "[%s] %s\n", level, text.c_str());
}
}  // namespace

void Log::Write(LogType type, std::string_view message) {
  if (std::this_thread::get_id() != sMainThread) {
    std::string text;
    AssignShortened(text, message);
    Echo(type, text);
    RawTrace trace = CaptureTrace(type);
    std::lock_guard lock(sQueueMutex);
    sQueue.push_back({std::move(text), std::move(trace), type});
    sAnyQueued.store(true, std::memory_order_release);
    return;
  }
  // Deeper than a dispatch can go, the message reaches standard error only.
  std::string scratch;
  std::string& text = sDispatchDepth <= MAX_DISPATCH_DEPTH
                          ? sMainThreadTexts[static_cast<size_t>(sDispatchDepth)]
                          : scratch;
  AssignShortened(text, message);
  Echo(type, text);
  const RawTrace trace = CaptureTrace(type);
  DeliverQueued();
  Dispatch(text, trace, type);
}

void Log::DeliverQueued() {
  if (!sAnyQueued.load(std::memory_order_acquire) || std::this_thread::get_id() != sMainThread) return;
  std::vector<Queued> waiting;
  {
    std::lock_guard lock(sQueueMutex);
    waiting.swap(sQueue);
    sAnyQueued.store(false, std::memory_order_relaxed);
  }
  for (const Queued& q : waiting) Dispatch(q.message, q.trace, q.type);
}

void Log::SetMainThread() { sMainThread = std::this_thread::get_id(); }

Event<const std::string&, const std::string&, LogType>& Log::OnMessage() { return MessageEvent(); }

void Log::AddTraceReader() { ++sTraceReaders; }
void Log::RemoveTraceReader() {
  if (sTraceReaders > 0) --sTraceReaders;
}
bool Log::HasTraceReaders() { return sTraceReaders > 0; }

void Log::SetEchoToStderr(bool echo) { sEchoToStderr = echo; }
bool Log::EchoToStderr() { return sEchoToStderr; }

void Log::ResetForTests() {
  MessageEvent().Clear();
  sDispatchDepth = 0;
  sTraceReaders = 0;
  sMainThread = std::this_thread::get_id();
  std::lock_guard lock(sQueueMutex);
  sQueue.clear();
  sAnyQueued.store(false);
}

LogCapture::LogCapture() {
  _subscription = Log::OnMessage().Subscribe([this](const std::string& message, const std::string&, LogType type) {
    _entries.push_back({type, message});
  });
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const Entry& e : _entries)
    if (e.message.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogType type, std::string_view fragment) const {
  for (const Entry& e : _entries)
    if (e.type == type && e.message.find(fragment) != std::string::npos) return true;
  return false;
}

size_t LogCapture::Count(LogType type) const {
  size_t n = 0;
  for (const Entry& e : _entries)
    if (e.type == type) ++n;
  return n;
}

}  // namespace engine
