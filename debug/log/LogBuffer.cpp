/*
 * Stores log entries back to back in a ring and reads them out again as UTF-8. Adding measures the
 * text in units, evicts from the oldest end until it fits, writes the entry over the previous end
 * marker and places a new marker. Readers walk from the first position to that marker and work on
 * copies. Positions may run past the ring's end, because each access masks them.
 */
#include "debug/log/LogBuffer.h"

#include <algorithm>
#include <charconv>

#include "debug/log/Utf16.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace VeltoEngine::DebugTools {

LogBuffer::LogBuffer(EBufferSize bufferSize, bool isShowTimeStamp)
    : _buffer(static_cast<size_t>(GetBufferSizeInChars(bufferSize)), u'\0'),
      _idxModMask(GetBufferSizeInChars(bufferSize) - 1),
      _isShowTimeStamp(isShowTimeStamp) {
  Clear();
}

// Only the marker is written. The old units remain, but readers stop at the marker before reaching
// them.
void LogBuffer::Clear() {
  _firstEntryPos = 0;
  _nextEntryPos = 0;
  Put(0, LOG_TYPE_NULL);
  _dropCount = 0;
}

void LogBuffer::Add(char16_t kind, std::string_view message) {
  // The stamp is ASCII: "@", the seconds, ": ".
  char stamp[48];
  size_t stampLength = 0;
  if (_isShowTimeStamp) {
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    stamp[stampLength++] = TIME_STAMP_BEGIN[0];
    // Two bytes are held back for the two characters of the closing mark.
    stampLength = static_cast<size_t>(std::to_chars(stamp + stampLength, stamp + sizeof stamp - 2, now).ptr - stamp);
    stamp[stampLength++] = TIME_STAMP_END[0];
    stamp[stampLength++] = TIME_STAMP_END[1];
  }
  const std::string_view prefix(stamp, stampLength);
  // Nearly every message is ASCII, whose units are its bytes: it is widened
  // straight into the ring. Anything else is converted first.
  const bool ascii = AsciiRunLength(message) == message.size();
  if (!ascii) {
    // Clearing keeps the capacity, so later conversions can reuse the storage.
    _scratch.clear();
    AppendUtf16(_scratch, message);
  }
  const int64_t textLength =
      static_cast<int64_t>(prefix.size()) + static_cast<int64_t>(ascii ? message.size() : _scratch.size());
  const int64_t length = static_cast<int64_t>(_buffer.size());
  // The 4 is the kind, two length units and the end marker. An oversized message is refused before
  // anything is evicted, so the ring keeps its entries.
  if (length < textLength + 4) {
    engine::Log::Error(std::string(LOG_TAG) + "message too long");
    return;
  }
  const int need = static_cast<int>(textLength) + 4;
  // In a ring of 32 holding three 5-character entries of 8 units each, a fourth needs 9: 24 + 9 -
  // 0 is 33, so one entry is dropped and the first position becomes 8.
  while (_nextEntryPos + need - _firstEntryPos > length) {
    ++_dropCount;
    const char16_t first = At(_firstEntryPos);
    if (first == LOG_TYPE_MESSAGE || first == LOG_TYPE_WARNING || first == LOG_TYPE_ERROR) {
      const uint32_t l = (static_cast<uint32_t>(At(_firstEntryPos + 1)) << 16) | At(_firstEntryPos + 2);
      _firstEntryPos += 3 + static_cast<int>(l);
    } else {
      _firstEntryPos += 1;
    }
  }
  int pos = _nextEntryPos;
  const auto l = static_cast<uint32_t>(textLength);
  Put(pos++, kind);
  // A length of 70000 is stored as 1 and 4464, since 65536 + 4464 = 70000.
  Put(pos++, static_cast<char16_t>(l >> 16));
  Put(pos++, static_cast<char16_t>(l & 0xFFFF));
  PutAscii(pos, prefix);
  pos += static_cast<int>(prefix.size());
  if (ascii) PutAscii(pos, message);
  else PutUnits(pos, _scratch);
  // The marker is not counted, so the next entry's kind unit overwrites it.
  _nextEntryPos = _nextEntryPos + 3 + static_cast<int>(textLength);
  Put(_nextEntryPos, LOG_TYPE_NULL);
  ReducePositions();
}

// Both copy in at most two spans: up to the end of the ring, then from its
// start (an entry that fits never reaches its own start again).
void LogBuffer::PutUnits(int pos, std::u16string_view units) {
  const size_t at = static_cast<size_t>(pos & _idxModMask);
  // With 5 units at position 30 of a 32-unit ring, 2 go to the end and 3 to the start.
  const size_t first = std::min(units.size(), _buffer.size() - at);
  std::copy_n(units.data(), first, _buffer.data() + at);
  std::copy_n(units.data() + first, units.size() - first, _buffer.data());
}

void LogBuffer::PutAscii(int pos, std::string_view ascii) {
  const size_t at = static_cast<size_t>(pos & _idxModMask);
  const size_t first = std::min(ascii.size(), _buffer.size() - at);
  WidenAscii(ascii.substr(0, first), _buffer.data() + at);
  WidenAscii(ascii.substr(first), _buffer.data());
}

// Keeps the positions from growing without limit while preserving their distance. With length 32,
// first 8 and next 32, masking makes next 0, which is less than 8, so 32 is added back.
void LogBuffer::ReducePositions() {
  _firstEntryPos &= _idxModMask;
  _nextEntryPos &= _idxModMask;
  if (_nextEntryPos < _firstEntryPos) _nextEntryPos += static_cast<int>(_buffer.size());
}

std::vector<LogBuffer::Entry> LogBuffer::Entries() const {
  std::vector<Entry> entries;
  int pos = _firstEntryPos;
  std::u16string text;
  // Bounded by the ring's length, whatever the units hold.
  for (size_t walked = 0; walked < _buffer.size();) {
    const char16_t kind = At(pos);
    if (kind != LOG_TYPE_MESSAGE && kind != LOG_TYPE_WARNING && kind != LOG_TYPE_ERROR) break;
    const uint32_t l = (static_cast<uint32_t>(At(pos + 1)) << 16) | At(pos + 2);
    // A length the ring could not hold means the units are no valid entry, so the walk ends.
    if (l + 3 > _buffer.size()) break;
    text.clear();
    for (uint32_t i = 0; i < l; ++i) text += At(pos + 3 + static_cast<int>(i));
    entries.push_back({kind, ToUtf8(text)});
    pos += 3 + static_cast<int>(l);
    walked += 3 + l;
  }
  return entries;
}

void LogBuffer::ForEachEntry(const DOnEntry& onMessage, const DOnEntry& onWarning, const DOnEntry& onError) const {
  for (const Entry& e : Entries()) {
    const DOnEntry& action = e.kind == LOG_TYPE_WARNING ? onWarning : e.kind == LOG_TYPE_ERROR ? onError : onMessage;
    if (action) action(e.text);
  }
}

std::string LogBuffer::ToString() const {
  std::string out;
  for (const Entry& e : Entries()) {
    if (e.kind == LOG_TYPE_WARNING) out += "WARN: ";
    else if (e.kind == LOG_TYPE_ERROR) out += "ERROR: ";
    out += e.text;
    out += '\n';
  }
  return out;
}

void LogBuffer::DumpToBrumeLog(std::string_view logPrefix, bool isClearLog) {
  const std::string prefix(logPrefix);
  for (const Entry& e : Entries()) {
    if (e.kind == LOG_TYPE_WARNING) engine::Log::Warning(prefix + e.text);
    else if (e.kind == LOG_TYPE_ERROR) engine::Log::Error(prefix + e.text);
    else engine::Log::Info(prefix + e.text);
  }
  // Clearing comes last, so it also discards entries that reached this buffer during the replay.
  if (isClearLog) Clear();
}

}  // namespace VeltoEngine::DebugTools
