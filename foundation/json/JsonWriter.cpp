/*
 * Turns write calls or a whole JsonData tree into JSON text in one growing buffer. The calls that
 * write a value pass through BeginValue, which reads and updates a stack of frames to place commas
 * and line breaks and, with validation on, to raise errors before anything is stored. WriteTree
 * walks a tree without pushing frames, tracks depth and separators itself and reports faults to a
 * handler, while WriteTreeLenient is built on the public calls and puts null for a missing node.
 * Both end in the same quoting and number helpers, which claim the longest possible room and then
 * commit the real end.
 */
#include "foundation/json/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/json/JsonData.h"
#include "foundation/json/JsonNumbers.h"

namespace VeltoEngine {

namespace {
constexpr int INDENT = 4;

// Length of the valid UTF-8 sequence at `s` (at most `n` bytes), 0 if none.
size_t Utf8SequenceLength(const unsigned char* s, size_t n) {
  const unsigned char c = s[0];
  if (c < 0x80) return 1;
  // C0 and C1 are refused as first bytes because they could only begin an overlong form of a value
  // below 0x80. The length is tested before s[1] is read, so a sequence cut off by the end of the
  // text gives 0 instead of a read past it.
  if (c >= 0xC2 && c <= 0xDF) return (n >= 2 && (s[1] & 0xC0) == 0x80) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (n < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80) return 0;
    if (c == 0xE0 && s[1] < 0xA0) return 0;   // overlong
    if (c == 0xED && s[1] >= 0xA0) return 0;  // UTF-16 surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (n < 4 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80) return 0;
    if (c == 0xF0 && s[1] < 0x90) return 0;   // overlong
    if (c == 0xF4 && s[1] >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}
}  // namespace

namespace {
// Bytes that stand for themselves inside a JSON string.
struct PlainBytes {
  bool plain[256] = {};
  constexpr PlainBytes() {
    // 0x7F counts as plain, since JSON demands escapes only below 0x20 and for the quote and
    // backslash. Bytes from 0x80 up stay false, which sends them to the UTF-8 check in QuoteInto.
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  }
};
constexpr PlainBytes PLAIN;
}  // namespace

// Stores without bounds checks. The worst case is a control byte, which becomes six bytes, and the
// two quotes make up the rest of the room that callers must provide.
char* JsonWriter::QuoteInto(char* out, std::string_view value) {
  static const char HEX[] = "0123456789abcdef";
  *out++ = '"';
  const auto* s = reinterpret_cast<const unsigned char*>(value.data());
  const size_t n = value.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (PLAIN.plain[c]) {
      *out++ = static_cast<char>(c);
      ++i;
      continue;
    }
    // A bad sequence uses up only its first byte and the scan resumes at the next one: E2 82
    // followed by 'A' gives U+FFFD twice and then A.
    if (c >= 0x80) {
      const size_t len = Utf8SequenceLength(s + i, n - i);
      if (len != 0) {
        std::memcpy(out, s + i, len);
        out += len;
        i += len;
        continue;
      }
    }
    *out++ = '\\';
    switch (c) {
      case '"': *out++ = '"'; break;
      case '\\': *out++ = '\\'; break;
      case '\b': *out++ = 'b'; break;
      case '\f': *out++ = 'f'; break;
      case '\n': *out++ = 'n'; break;
      case '\r': *out++ = 'r'; break;
      case '\t': *out++ = 't'; break;
      default:
        if (c < 0x20) {
          *out++ = 'u';
          *out++ = '0';
          *out++ = '0';
          *out++ = HEX[c >> 4];
          *out++ = HEX[c & 0xF];
        } else {
          // Not UTF-8: U+FFFD in place of the byte.
          out[-1] = '\xEF';
          *out++ = '\xBF';
          *out++ = '\xBD';
        }
    }
    ++i;
  }
  *out++ = '"';
  return out;
}

void JsonWriter::AppendQuoted(std::string& out, std::string_view value) {
  const size_t start = out.size();
  // Sized for the worst case and cut back afterwards: three plain bytes reserve 20 and keep 5.
  // `value` must not point into `out`, since this resize may move the storage.
  out.resize(start + value.size() * 6 + 2);
  char* end = QuoteInto(out.data() + start, value);
  out.resize(static_cast<size_t>(end - out.data()));
}

namespace {
// Shortest text that reads back to the same value, with ".0" added when it
// would otherwise read as an integer. `out` has room for 40 bytes.
template <typename T>
char* RealInto(char* out, T value) {
  // to_chars gives "3" for 3.0, which becomes "3.0", while "1e+20" already reads as a real and is
  // left alone. Callers pass finite values only: "inf" has none of the marks looked for and would
  // end up as "inf.0".
  char* end = std::to_chars(out, out + 32, value).ptr;
  for (const char* p = out; p != end; ++p)
    if (*p == '.' || *p == 'e' || *p == 'E') return end;
  *end++ = '.';
  *end++ = '0';
  return end;
}
}  // namespace

void JsonWriter::PutInt(int64_t value) {
  // The longest int64_t takes 20 characters, sign included, so to_chars cannot run out of room.
  char* p = _out.Claim(24);
  _out.Commit(std::to_chars(p, p + 24, value).ptr);
}

void JsonWriter::PutUnsigned(uint64_t value) {
  char* p = _out.Claim(24);
  _out.Commit(std::to_chars(p, p + 24, value).ptr);
}

void JsonWriter::PutDouble(double value) { _out.Commit(RealInto(_out.Claim(40), value)); }
void JsonWriter::PutFloat(float value) { _out.Commit(RealInto(_out.Claim(40), value)); }

void JsonWriter::Fail(const char* message) { throw JsonWriterError(std::string("JsonWriter: ") + message); }

// Indents by the frames open at the moment of the call. The end calls therefore pop their frame
// first, which lines the closing bracket up with the line that opened it.
void JsonWriter::NewLine() {
  _out.Put('\n');
  _out.PutRepeated(' ', static_cast<size_t>(INDENT) * _frames.size());
}

bool JsonWriter::BeginValue() {
  if (_frames.empty()) {
    if (_topWritten && _validate) Fail("a document holds one top-level value");
    _topWritten = true;
    return true;
  }
  Frame& top = _frames.back();
  if (top.isObject) {
    if (!top.expectingValue) {
      // Fail throws, so neither the frame nor the text has changed at this point. Without
      // validation a value with no name is separated like an array element.
      if (_validate) Fail("a property name must come before a value in an object");
      if (top.hasItems) _out.Put(',');
      top.hasItems = true;
      if (_prettyPrint) NewLine();
      return true;
    }
    // WritePropertyName has already put the comma and line break, so the value only clears the
    // flag.
    top.expectingValue = false;
    return true;
  }
  if (top.hasItems) _out.Put(',');
  top.hasItems = true;
  if (_prettyPrint) NewLine();
  return true;
}

void JsonWriter::WriteObjectStart() {
  BeginValue();
  _out.Put('{');
  // Pushed after BeginValue, which has to work on the parent's frame to separate this object from
  // its siblings.
  _frames.push_back(Frame{true, false, false});
}

void JsonWriter::WriteArrayStart() {
  BeginValue();
  _out.Put('[');
  _frames.push_back(Frame{false, false, false});
}

void JsonWriter::WriteObjectEnd() {
  if (_validate) {
    if (_frames.empty() || !_frames.back().isObject) Fail("no object to end");
    if (_frames.back().expectingValue) Fail("a property is missing its value");
  }
  // Read before the pop, which discards the frame. An object without items gets no line break and
  // stays {}.
  const bool hadItems = !_frames.empty() && _frames.back().hasItems;
  if (!_frames.empty()) _frames.pop_back();
  if (_prettyPrint && hadItems) NewLine();
  _out.Put('}');
}

void JsonWriter::WriteArrayEnd() {
  if (_validate && (_frames.empty() || _frames.back().isObject)) Fail("no array to end");
  const bool hadItems = !_frames.empty() && _frames.back().hasItems;
  if (!_frames.empty()) _frames.pop_back();
  if (_prettyPrint && hadItems) NewLine();
  _out.Put(']');
}

void JsonWriter::WritePropertyName(std::string_view name) {
  const bool inObject = !_frames.empty() && _frames.back().isObject;
  if (_validate) {
    if (!inObject) Fail("a property name can only be written in an object");
    if (_frames.back().expectingValue) Fail("the previous property is missing its value");
  }
  // With validation off, a name outside an object is still written, but without a comma and
  // without touching the frames.
  if (inObject) {
    Frame& top = _frames.back();
    if (top.hasItems) _out.Put(',');
    top.hasItems = true;
    top.expectingValue = true;
  }
  if (_prettyPrint) NewLine();
  PutQuoted(name);
  _out.Put(_prettyPrint ? ": " : ":");
}

void JsonWriter::Write(std::string_view value) {
  BeginValue();
  PutQuoted(value);
}

void JsonWriter::Write(bool value) {
  BeginValue();
  _out.Put(value ? "true" : "false");
}

void JsonWriter::Write(int32_t value) {
  BeginValue();
  PutInt(value);
}

void JsonWriter::Write(int64_t value) {
  BeginValue();
  PutInt(value);
}

void JsonWriter::Write(uint64_t value) {
  BeginValue();
  PutUnsigned(value);
}

void JsonWriter::Write(double value) {
  BeginValue();
  if (std::isfinite(value))
    PutDouble(value);
  else
    _out.Put("null");
}

void JsonWriter::Write(float value) {
  BeginValue();
  if (std::isfinite(value))
    PutFloat(value);
  else
    _out.Put("null");
}

void JsonWriter::WriteNull() {
  BeginValue();
  _out.Put("null");
}

void JsonWriter::Indent(int level) {
  _out.Put('\n');
  // WriteTreeAt pushes no frames, so its level is added to those already open: the first entries
  // of a tree written inside one open object stand at (1 + 1) * 4 = 8 spaces.
  _out.PutRepeated(' ', static_cast<size_t>(INDENT) * (_frames.size() + static_cast<size_t>(level)));
}

bool JsonWriter::WriteTree(const JsonPtr& node, const TreeFaultHandler& onFault) {
  // Settled before BeginValue, so a null node leaves no separator behind and a pending property
  // name still waits for its value.
  if (!node) return onFault ? onFault(node, "Null JsonData") : false;
  BeginValue();
  return _prettyPrint ? WriteTreeAt<true>(node, onFault, 0) : WriteTreeAt<false>(node, onFault, 0);
}

template <bool PRETTY>
bool JsonWriter::WriteTreeAt(const JsonPtr& node, const TreeFaultHandler& onFault, int depth) {
  auto fail = [&](const char* message) { return onFault ? onFault(node, message) : false; };
  // The root has depth 0, so a node at exactly JSON_MAX_DEPTH is still written. Nothing of the
  // refused node has been put yet.
  if (depth > JSON_MAX_DEPTH) return fail("Nesting too deep");
  const JsonData& n = *node;
  switch (n.GetJsonType()) {
    case EJsonType::OBJECT: {
      _out.Put('{');
      bool first = true;
      for (const JsonData::Entry& entry : n.Entries()) {
        // The handler is given the object itself, as the entry has no node to show. What was
        // written before the fault stays in the buffer.
        if (!entry.value) return fail("Null or invalid object value");
        if (!first) _out.Put(',');
        first = false;
        if constexpr (PRETTY) Indent(depth + 1);
        PutQuoted(entry.key);
        if constexpr (PRETTY)
          _out.Put(": ");
        else
          _out.Put(':');
        if (!WriteTreeAt<PRETTY>(entry.value, onFault, depth + 1)) return false;
      }
      if (PRETTY && !first) Indent(depth);
      _out.Put('}');
      return true;
    }
    case EJsonType::ARRAY: {
      _out.Put('[');
      bool first = true;
      for (const JsonPtr& element : n.Elements()) {
        if (!element) return fail("Null array element");
        if (!first) _out.Put(',');
        first = false;
        if constexpr (PRETTY) Indent(depth + 1);
        if (!WriteTreeAt<PRETTY>(element, onFault, depth + 1)) return false;
      }
      if (PRETTY && !first) Indent(depth);
      _out.Put(']');
      return true;
    }
    case EJsonType::STRING: PutQuoted(n.GetString()); return true;
    case EJsonType::INT: PutInt(n.GetInt()); return true;
    case EJsonType::LONG: PutInt(n.GetLong()); return true;
    case EJsonType::DOUBLE:
      // Stricter than Write(double), which puts null for such a number.
      if (!std::isfinite(n.GetDouble())) return fail("Non-finite number");
      PutDouble(n.GetDouble());
      return true;
    case EJsonType::BOOLEAN: _out.Put(n.GetBoolean() ? "true" : "false"); return true;
    case EJsonType::NONE: _out.Put("null"); return true;
  }
  return fail("Invalid JsonData");
}

void JsonWriter::WriteTreeLenient(const JsonData* node) { WriteTreeLenient(node, 0); }

void JsonWriter::WriteTreeLenient(const JsonData* node, int depth) {
  // The depth limit bounds the recursion, and the rest of a deeper branch shrinks to one null.
  // WriteNull counts as a value, so a property name before it is not left waiting.
  if (!node || depth > JSON_MAX_DEPTH) {
    WriteNull();
    return;
  }
  switch (node->GetJsonType()) {
    case EJsonType::NONE: WriteNull(); break;
    case EJsonType::OBJECT:
      WriteObjectStart();
      for (const JsonData::Entry& e : node->Entries()) {
        WritePropertyName(e.key);
        WriteTreeLenient(e.value.get(), depth + 1);
      }
      WriteObjectEnd();
      break;
    case EJsonType::ARRAY:
      WriteArrayStart();
      for (const JsonPtr& e : node->Elements()) WriteTreeLenient(e.get(), depth + 1);
      WriteArrayEnd();
      break;
    case EJsonType::STRING: Write(std::string_view(node->GetString())); break;
    case EJsonType::INT: Write(node->GetInt()); break;
    case EJsonType::LONG: Write(node->GetLong()); break;
    case EJsonType::DOUBLE: Write(node->GetDouble()); break;
    case EJsonType::BOOLEAN: Write(node->GetBoolean()); break;
  }
}

std::string JsonWriter::TakeText() {
  // Take empties the buffer, and Reset also drops open frames and the top-level mark, so a new
  // document can start even if this one was left unfinished.
  std::string text = _out.Take();
  Reset();
  return text;
}

// Keeps the pretty-print and validation settings.
void JsonWriter::Reset() {
  _out.Clear();
  _frames.clear();
  _topWritten = false;
}

}  // namespace VeltoEngine
