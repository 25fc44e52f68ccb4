#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"

// Copies every engine log message into "BrumeLog.txt" in the persistent
// data folder: UTF-8 without a byte-order mark, each record the message,
// CR LF, the stack trace's second line (the caller) and CR LF when there is
// one, then an empty line. The file starts empty when the component is
// created and is flushed once a frame, at focus loss, after exceptions and
// errors, and at the end.
//
// One component writes at a time: a second live one refuses (it would
// truncate the file under the first). A file that cannot be opened or
// written is reported once and then left alone; the game goes on.
class DebugLogSerializer : public engine::Behaviour {
  ENGINE_TYPE(DebugLogSerializer, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[DebugLogSerializer] ";
  static constexpr const char* NEW_LINE = "\r\n";
  static constexpr const char* FILE_NAME = "BrumeLog.txt";
  static constexpr const char* QUIT_OCCASION = "OnApplicationQuit";
  static constexpr const char* DESTROY_OCCASION = "OnDestroy";

  static const std::string& _sLogFilePath();
  bool _pIsOpen() const { return _logFileStream != nullptr; }

  // The record for one message: the text after the first line feed of the
  // stack trace, up to the next (a trailing CR dropped), when not empty.
  static std::string StackTraceLine(std::string_view stackTrace);

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void OnLogMessage(const std::string& message, const std::string& stackTrace, engine::LogType type);
  void WriteRecord(std::string_view message, std::string_view stackTraceLine = {});
  // Writes the gathered records to the file; Flush also flushes the file.
  void WritePending();
  void Flush();
  void Finalise(const char* occasion);
  // Closes the file and says why, once.
  void Fail(const std::string& what);

  std::FILE* _logFileStream = nullptr;
  std::string _newLineBytes = NEW_LINE;
  std::string _pending;
  engine::EventToken _subscription;
  bool _isWriter = false;
  bool _isFinalised = false;
};
