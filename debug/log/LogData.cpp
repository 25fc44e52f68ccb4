/*
 * Keeps the latest log lines in a fixed-size pool and tells listeners when a line appears or goes.
 * When the pool is full, the oldest line is freed and reused for the new message.
 */
#include "debug/log/LogData.h"

#include <algorithm>

namespace VeltoEngine::DebugTools {

LogData::LogData(int poolSize, int partMessageLength)
    : _lines(
          std::max(poolSize, 0),
          [this] {
            // `_owned` keeps the lines alive and the pool sees plain pointers, hence its empty
            // release function. `_owned` must stay declared before `_lines`, which uses it through
            // this callback.
            _owned.push_back(std::make_unique<Line>());
            return _owned.back().get();
          },
          [](Line*) {}),
      _partMessageLength(std::max(partMessageLength, 0)) {}

LogData::~LogData() { _lines.Size(0); }

void LogData::OnLog(const std::string& message, const std::string& stackTrace, engine::LogType logType) {
  if (_isLoggingPaused || _isInOnLog) return;
  _isInOnLog = true;
  // Clears the flag on every way out, including an exception from the filter or a handler;
  // otherwise later messages would be dropped.
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{_isInOnLog};

  if (_lineFilter && !_lineFilter(message, stackTrace, logType)) return;
  Line* line = _lines.Allocate();
  if (line == nullptr) {
    if (_lines.ActiveCount() == 0) return;  // a pool of size 0 keeps no line
    _lines.FreeOldest(1);
    line = _lines.Allocate();
    if (line == nullptr) return;
    _onLineRemoved.Raise(*line);
  }
  line->_fullMessage = message;
  line->_stackTrace = stackTrace;
  line->_logType = logType;
  line->_partMessage = FirstCharacters(message, _partMessageLength);
  _onLineAdded.Raise(*line);
}

void LogData::Reset() {
  // Lines() returns a copied list, and the lines are freed only after every handler has seen its
  // content.
  for (const ILine* line : Lines()) _onLineRemoved.Raise(*line);
  _lines.FreeAll();
}

const LogData::ILine* LogData::_pLastLine() const {
  const auto* node = _lines.ActiveList().Last();
  return node ? node->Value() : nullptr;
}

std::vector<const LogData::ILine*> LogData::Lines() const {
  std::vector<const ILine*> out;
  for (const auto* node = _lines.ActiveList().First(); node != nullptr; node = node->Next()) out.push_back(node->Value());
  return out;
}

std::string FirstCharacters(std::string_view text, int count) {
  size_t at = 0;
  for (int n = 0; n < count && at < text.size(); ++n) {
    // Takes a lead byte, then its continuation bytes: the first 2 characters of "héllo" are 3
    // bytes.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(text.substr(0, at));
}

}  // namespace VeltoEngine::DebugTools
