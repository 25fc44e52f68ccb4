#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "foundation/pools/ObjectPoolFF.h"

namespace VeltoEngine::DebugTools {

// The most recent log lines (message, stack trace, kind) as pooled line
// objects, each with a shortened copy of its message for display.
class LogData {
 public:
  static constexpr const char* LOG_TAG = "[LogData] ";

  class ILine {
   public:
    virtual ~ILine() = default;
    virtual const std::string& _pFullMessage() const = 0;
    virtual const std::string& _pStackTrace() const = 0;
    virtual engine::LogType _pLogType() const = 0;
    virtual const std::string& _pPartMessage() const = 0;
  };

  using DLineFilter = std::function<bool(const std::string& message, const std::string& stackTrace, engine::LogType)>;

  LogData(int poolSize, int partMessageLength);
  ~LogData();
  LogData(const LogData&) = delete;
  LogData& operator=(const LogData&) = delete;

  // The entry point for the engine's log-message event. A call made from
  // inside an added/removed handler or the filter is dropped (it would
  // otherwise refill the line being filled).
  void OnLog(const std::string& message, const std::string& stackTrace, engine::LogType logType);
  // Raises "removed" for every kept line, oldest first, then frees them.
  void Reset();

  bool _pIsLoggingPaused() const { return _isLoggingPaused; }
  void _pIsLoggingPaused(bool paused) { _isLoggingPaused = paused; }
  void _pLineFilter(DLineFilter filter) { _lineFilter = std::move(filter); }
  const ILine* _pLastLine() const;
  // The kept lines, oldest first.
  std::vector<const ILine*> Lines() const;
  int Count() const { return _lines.ActiveCount(); }

  // "Removed" is raised before a reused line is overwritten, while it still
  // holds its old content.
  engine::Event<const ILine&>& _pOnLineAdded() { return _onLineAdded; }
  engine::Event<const ILine&>& _pOnLineRemoved() { return _onLineRemoved; }

 private:
  class Line : public ILine, public IObjectPoolFFItem<Line> {
   public:
    Line() : _listNode(this) {}
    const std::string& _pFullMessage() const override { return _fullMessage; }
    const std::string& _pStackTrace() const override { return _stackTrace; }
    engine::LogType _pLogType() const override { return _logType; }
    const std::string& _pPartMessage() const override { return _partMessage; }
    ObjectPoolListNode<Line*>& _pObjectPoolListNode() override { return _listNode; }

    std::string _fullMessage;
    std::string _stackTrace;
    engine::LogType _logType = engine::LogType::Log;
    std::string _partMessage;

   private:
    ObjectPoolListNode<Line*> _listNode;
  };

  std::vector<std::unique_ptr<Line>> _owned;
  ObjectPoolFF<Line> _lines;
  int _partMessageLength;
  bool _isLoggingPaused = false;
  bool _isInOnLog = false;
  DLineFilter _lineFilter;
  engine::Event<const ILine&> _onLineAdded;
  engine::Event<const ILine&> _onLineRemoved;
};

// The first `count` characters (code points) of a UTF-8 text.
std::string FirstCharacters(std::string_view text, int count);

}  // namespace VeltoEngine::DebugTools
