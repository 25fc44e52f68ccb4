#include "debug/logfile/DebugLogSerializer.h"

#include <cerrno>
#include <cstring>

#include "debug/log/Utf16.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"

ENGINE_REGISTER_TYPE(DebugLogSerializer) {}

namespace {
std::string sLogFilePath;
// The live component that owns the file, if any.
const DebugLogSerializer* sWriter = nullptr;
constexpr size_t FILE_BUFFER_BYTES = 64 * 1024;
}  // namespace

ENGINE_STATIC_RESET("DebugLogSerializer", [] {
  sLogFilePath.clear();
  sWriter = nullptr;
});

const std::string& DebugLogSerializer::_sLogFilePath() { return sLogFilePath; }

std::string DebugLogSerializer::StackTraceLine(std::string_view stackTrace) {
  const size_t first = stackTrace.find('\n');
  if (first == std::string_view::npos) return {};
  std::string_view line = stackTrace.substr(first + 1);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

void DebugLogSerializer::Awake() {
  if (sWriter != nullptr) {
    engine::Log::Warning(std::string(LOG_TAG) + "another log file writer is active; this one writes nothing");
    return;
  }
  sWriter = this;
  _isWriter = true;
  sLogFilePath = engine::Paths::PersistentDataPath() + "/" + FILE_NAME;
  engine::Log::Info(std::string(LOG_TAG) + "Log file path: " + sLogFilePath);
  _subscription = engine::Log::OnMessage().Add(
      this, [this](const std::string& m, const std::string& t, engine::LogType type) { OnLogMessage(m, t, type); });
  engine::Log::AddTraceReader();  // each record names the code that logged
  _logFileStream = std::fopen(sLogFilePath.c_str(), "wb");
  if (_logFileStream == nullptr) {
    Fail("cannot create the log file " + sLogFilePath + ": " + std::strerror(errno));
    return;
  }
  // Unbuffered: the records are gathered in `_pending` instead.
  std::setvbuf(_logFileStream, nullptr, _IONBF, 0);
  _pending.reserve(FILE_BUFFER_BYTES + engine::Log::MAX_MESSAGE_LENGTH);
}

void DebugLogSerializer::OnLogMessage(const std::string& message, const std::string& stackTrace,
                                      engine::LogType type) {
  if (_logFileStream == nullptr) return;
  WriteRecord(message, StackTraceLine(stackTrace));
  if (type == engine::LogType::Exception && _logFileStream != nullptr) {
    WriteRecord("Exception detected! Flushing log file!");
    Flush();
  } else if (type == engine::LogType::Error || type == engine::LogType::Assert) {
    // What led to an error survives a crash that follows it.
    Flush();
  }
}

void DebugLogSerializer::WriteRecord(std::string_view message, std::string_view stackTraceLine) {
  if (_logFileStream == nullptr) return;
  // Records gather in one buffer of our own that is written out whole: a
  // record costs its copy into the buffer and nothing more.
  VeltoEngine::DebugTools::AppendValidUtf8(_pending, message);
  _pending += _newLineBytes;
  if (!stackTraceLine.empty()) {
    VeltoEngine::DebugTools::AppendValidUtf8(_pending, stackTraceLine);
    _pending += _newLineBytes;
  }
  _pending += _newLineBytes;
  if (_pending.size() >= FILE_BUFFER_BYTES) WritePending();
}

void DebugLogSerializer::WritePending() {
  if (_logFileStream == nullptr || _pending.empty()) return;
  const bool written = std::fwrite(_pending.data(), 1, _pending.size(), _logFileStream) == _pending.size();
  _pending.clear();
  if (!written) Fail(std::string("cannot write the log file: ") + std::strerror(errno));
}

void DebugLogSerializer::Flush() {
  WritePending();
  if (_logFileStream != nullptr && std::fflush(_logFileStream) != 0)
    Fail(std::string("cannot write the log file: ") + std::strerror(errno));
}

void DebugLogSerializer::LateUpdate() { Flush(); }

void DebugLogSerializer::OnApplicationFocus(bool focused) {
  if (focused || _logFileStream == nullptr) return;
  WriteRecord("Application was paused!");
  Flush();
}

void DebugLogSerializer::Finalise(const char* occasion) {
  if (_isFinalised || !_isWriter) return;
  _isFinalised = true;
  if (_logFileStream == nullptr) return;
  WriteRecord(std::string("External Message Handler destroyed [") + occasion + "]");
  Flush();
  if (_logFileStream != nullptr) {
    std::fclose(_logFileStream);
    _logFileStream = nullptr;
  }
}

void DebugLogSerializer::Fail(const std::string& what) {
  // Closed before reporting: the report comes back through the log event
  // and must not be written to (or fail on) the same file again.
  _pending.clear();
  if (_logFileStream != nullptr) {
    std::fclose(_logFileStream);
    _logFileStream = nullptr;
  }
  engine::Log::Error(std::string(LOG_TAG) + what + "; the log is not written to a file from now on");
}

void DebugLogSerializer::OnApplicationQuit() { Finalise(QUIT_OCCASION); }

void DebugLogSerializer::OnDestroy() {
  Finalise(DESTROY_OCCASION);
  // The log handler ends with this object; the trace request is its own.
  if (_subscription) engine::Log::RemoveTraceReader();
  _subscription = {};
  if (sWriter == this) sWriter = nullptr;
}
