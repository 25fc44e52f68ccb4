#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace VeltoEngine::DebugTools {

// Recent log entries in one fixed ring of 16-bit text units: logging never
// allocates per entry, and the oldest entries fall out to make room.
// Each entry is its kind unit, its text length as two units (high half
// first) and the text; an end marker follows the newest entry.
class LogBuffer {
 public:
  static constexpr const char* LOG_TAG = "[LogBuffer] ";
  static constexpr char16_t LOG_TYPE_MESSAGE = u'M';
  static constexpr char16_t LOG_TYPE_WARNING = u'W';
  static constexpr char16_t LOG_TYPE_ERROR = u'E';
  static constexpr char16_t LOG_TYPE_NULL = u'N';
  static constexpr const char* TIME_STAMP_BEGIN = "@";
  static constexpr const char* TIME_STAMP_END = ": ";

  // The length as a power of two; the value is the exponent.
  enum class EBufferSize : int {
    ZERO = 0, TEST = 5, _1K = 10, _2K = 11, _4K = 12, _8K = 13, _16K = 14, _32K = 15, _64K = 16,
    _128K = 17, _256K = 18, _512K = 19, _1M = 20, _2M = 21, _4M = 22, _8M = 23, _16M = 24,
    _32M = 25, _64M = 26, _128M = 27, _256M = 28, _512M = 29
  };
  static int GetBufferSizeInChars(EBufferSize size) { return 1 << static_cast<int>(size); }

  using DOnEntry = std::function<void(const std::string&)>;

  // The whole ring is allocated here (2 bytes a unit; _512M is 1 GiB and
  // throws std::bad_alloc where memory is short).
  explicit LogBuffer(EBufferSize bufferSize, bool isShowTimeStamp = false);

  // Messages are UTF-8; they are stored as UTF-16 units (invalid bytes as
  // U+FFFD), so an emoji takes two units.
  void Log(std::string_view message) { Add(LOG_TYPE_MESSAGE, message); }
  void LogWarning(std::string_view message) { Add(LOG_TYPE_WARNING, message); }
  void LogError(std::string_view message) { Add(LOG_TYPE_ERROR, message); }

  void Clear();
  // The text part of every entry, oldest first; any action may be empty.
  void ForEachEntry(const DOnEntry& onMessage, const DOnEntry& onWarning, const DOnEntry& onError) const;
  // One line per entry, warnings "WARN: " and errors "ERROR: ".
  std::string ToString() const;
  // Replays the entries into the engine log at their own levels. The
  // entries are copied first, so a buffer fed from the engine log does not
  // evict what the replay has yet to read.
  void DumpToBrumeLog(std::string_view logPrefix = {}, bool isClearLog = false);

  int _pDropCount() const { return _dropCount; }
  int _pFirstEntryPos() const { return _firstEntryPos; }
  int _pNextEntryPos() const { return _nextEntryPos; }
  int _pLength() const { return static_cast<int>(_buffer.size()); }

 private:
  void Add(char16_t kind, std::string_view message);
  void Put(int pos, char16_t unit) { _buffer[static_cast<size_t>(pos & _idxModMask)] = unit; }
  // Copy `units` (or ASCII bytes, one unit each) from `pos` on, wrapping at
  // the end of the ring; they fit.
  void PutUnits(int pos, std::u16string_view units);
  void PutAscii(int pos, std::string_view ascii);
  char16_t At(int pos) const { return _buffer[static_cast<size_t>(pos & _idxModMask)]; }
  void ReducePositions();
  struct Entry {
    char16_t kind;
    std::string text;
  };
  std::vector<Entry> Entries() const;

  std::vector<char16_t> _buffer;
  int _idxModMask = 0;
  bool _isShowTimeStamp = false;
  int _firstEntryPos = 0;
  int _nextEntryPos = 0;
  int _dropCount = 0;
  std::u16string _scratch;
};

}  // namespace VeltoEngine::DebugTools
