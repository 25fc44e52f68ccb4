/*
 * Splits JSON text into tokens with a small state machine. Read looks at the next byte, and
 * _expect says which tokens may stand there; ReadValue and the readers under it consume the token
 * and advance _pos. The stack in _containers remembers whether each open level is an object or an
 * array, which decides what may follow a finished value. Any error throws with _pos as its offset,
 * so some paths move _pos back first to point at the culprit. Strings without escapes are views
 * into the input, those with escapes are views into _scratch.
 */
#include "foundation/json/JsonReader.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/ui/Utf8.h"
#include "foundation/json/JsonData.h"

namespace VeltoEngine {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes that stand for themselves inside a string: ASCII but for the
// control characters, the quote and the backslash.
constexpr auto PLAIN_STRING_BYTE = [] {
  std::array<bool, 256> plain{};
  // Bytes from 0x80 up stay false, so the string scan stops at them and has their UTF-8 form
  // checked.
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// Length of the valid UTF-8 sequence at text[pos], 0 if there is none.
size_t Utf8Length(std::string_view text, size_t pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  const size_t n = text.size() - pos;
  const unsigned char c = s[0];
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out as lead bytes, since they could only start an overlong form of an
  // ASCII character.
  if (c >= 0xC2 && c <= 0xDF) return (n >= 2 && (s[1] & 0xC0) == 0x80) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (n < 3 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80) return 0;
    // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one from 0xA0 up
    // would encode a surrogate, U+D800 to U+DFFF.
    if ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (n < 4 || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80) return 0;
    // After 0xF0 a second byte below 0x90 is overlong; after 0xF4 one from 0x90 up would pass
    // U+10FFFF, the last code point.
    if ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90)) return 0;
    return 4;
  }
  return 0;
}
}  // namespace

const char* JsonTokenName(EJsonToken token) {
  switch (token) {
    case EJsonToken::NONE: return "None";
    case EJsonToken::OBJECT_START: return "ObjectStart";
    case EJsonToken::PROPERTY_NAME: return "PropertyName";
    case EJsonToken::OBJECT_END: return "ObjectEnd";
    case EJsonToken::ARRAY_START: return "ArrayStart";
    case EJsonToken::ARRAY_END: return "ArrayEnd";
    case EJsonToken::INT: return "Int";
    case EJsonToken::LONG: return "Long";
    case EJsonToken::DOUBLE: return "Double";
    case EJsonToken::STRING: return "String";
    case EJsonToken::BOOLEAN: return "Boolean";
    case EJsonToken::NULL_VALUE: return "Null";
  }
  return "None";
}

JsonReader::JsonReader(std::string_view text) : _text(text) {
  // Error offsets still count the three bytes of the mark, as _pos indexes the whole text.
  if (_text.size() >= 3 && std::memcmp(_text.data(), "\xEF\xBB\xBF", 3) == 0) _pos = 3;
}

void JsonReader::Fail(const char* message) const { throw JsonReaderError(message, _pos); }

inline void JsonReader::SkipWhitespace() {
  // Compact text has none: the first byte is usually the token itself.
  if (_pos < _text.size() && static_cast<unsigned char>(_text[_pos]) > ' ') [[likely]]
    return;
  // Control characters that are not JSON white space come here too; the run stops at them and the
  // caller rejects them.
  SkipWhitespaceRun();
}

void JsonReader::SkipWhitespaceRun() {
  while (_pos < _text.size()) {
    const char c = _text[_pos];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++_pos;
  }
}

void JsonReader::Push(bool isObject) {
  // Checked before the push and before the caller moves past the bracket, so exactly
  // JSON_MAX_DEPTH levels are allowed and the error points at the bracket that is one too many.
  if (_containers.size() >= static_cast<size_t>(JSON_MAX_DEPTH)) Fail("JSON nesting too deep");
  _containers.push_back(isObject ? 1 : 0);
}

// For a closing bracket this must run after the pop, because it looks at the container around the
// finished value. In "[1]" the 1 leaves the array open, so a separator or end is due; after ']'
// the stack is empty and only white space may follow.
void JsonReader::AfterValue() { _expect = _containers.empty() ? EExpect::END_OF_TEXT : EExpect::SEPARATOR_OR_END; }

bool JsonReader::Read() {
  if (_end) return false;
  for (;;) {
    SkipWhitespace();
    if (_pos >= _text.size()) {
      // An empty or blank text fails here as well, since _expect starts at VALUE.
      if (_expect != EExpect::END_OF_TEXT) Fail("Unexpected end of JSON text");
      _end = true;
      _token = EJsonToken::NONE;
      return false;
    }
    const char c = _text[_pos];
    switch (_expect) {
      case EExpect::END_OF_TEXT: Fail("Unexpected text after the JSON value");
      // This state holds only right after '['. After a comma the state is VALUE, so "[]" is
      // accepted and "[1,]" is refused.
      case EExpect::VALUE_OR_ARRAY_END:
        if (c == ']') {
          ++_pos;
          _containers.pop_back();
          _token = EJsonToken::ARRAY_END;
          AfterValue();
          return true;
        }
        [[fallthrough]];
      case EExpect::VALUE: ReadValue(); return true;
      case EExpect::NAME_OR_OBJECT_END:
        if (c == '}') {
          ++_pos;
          _containers.pop_back();
          _token = EJsonToken::OBJECT_END;
          AfterValue();
          return true;
        }
        [[fallthrough]];
      case EExpect::NAME:
        if (c != '"') Fail("Expected a property name");
        ReadString();
        SkipWhitespace();
        // The colon is consumed together with the name, so a PROPERTY_NAME token is reported only
        // once its value is due. Skipping white space leaves _string untouched.
        if (_pos >= _text.size() || _text[_pos] != ':') Fail("Expected ':' after a property name");
        ++_pos;
        _token = EJsonToken::PROPERTY_NAME;
        _expect = EExpect::VALUE;
        return true;
      case EExpect::SEPARATOR_OR_END: {
        const bool inObject = _containers.back() != 0;
        if (c == ',') {
          ++_pos;
          _expect = inObject ? EExpect::NAME : EExpect::VALUE;
          // A comma yields no token; the loop goes on to the token behind it within the same call.
          continue;
        }
        // The closing bracket has to match the innermost container, so "[1}" fails here.
        if (c == (inObject ? '}' : ']')) {
          ++_pos;
          _containers.pop_back();
          _token = inObject ? EJsonToken::OBJECT_END : EJsonToken::ARRAY_END;
          AfterValue();
          return true;
        }
        Fail(inObject ? "Expected ',' or '}'" : "Expected ',' or ']'");
      }
    }
  }
}

// Scalars leave the switch through break and reach AfterValue. The two container starts return
// early, because their value is not finished yet and they set _expect themselves.
void JsonReader::ReadValue() {
  const char c = _text[_pos];
  switch (c) {
    case '{':
      Push(true);
      ++_pos;
      _token = EJsonToken::OBJECT_START;
      _expect = EExpect::NAME_OR_OBJECT_END;
      return;
    case '[':
      Push(false);
      ++_pos;
      _token = EJsonToken::ARRAY_START;
      _expect = EExpect::VALUE_OR_ARRAY_END;
      return;
    case '"':
      ReadString();
      _token = EJsonToken::STRING;
      break;
    case 't':
      ReadLiteral("true");
      _token = EJsonToken::BOOLEAN;
      _bool = true;
      break;
    case 'f':
      ReadLiteral("false");
      _token = EJsonToken::BOOLEAN;
      _bool = false;
      break;
    case 'n':
      ReadLiteral("null");
      _token = EJsonToken::NULL_VALUE;
      break;
    default:
      if (c == '-' || IsDigit(c)) {
        ReadNumber();
        break;
      }
      Fail("Unexpected character where a value was expected");
  }
  AfterValue();
}

void JsonReader::ReadLiteral(std::string_view literal) {
  // substr stops at the end of the text, so a cut-off "tru" compares unequal instead of reading
  // past it. What follows the literal is left to the next Read, which refuses the x in "truex".
  if (_text.substr(_pos, literal.size()) != literal) Fail("Invalid literal");
  _pos += literal.size();
}

// Starts at the opening quote and ends behind the closing one. The first loop only moves _pos; at
// a backslash the second loop takes over and builds the unescaped text in _scratch.
void JsonReader::ReadString() {
  ++_pos;  // opening quote
  const size_t start = _pos;
  const size_t n = _text.size();
  // Fast path: no escapes, the text is used in place. Plain ASCII bytes
  // are skipped by table; the others are looked at one by one.
  const auto* bytes = reinterpret_cast<const unsigned char*>(_text.data());
  while (_pos < n) {
    while (_pos < n && PLAIN_STRING_BYTE[bytes[_pos]]) ++_pos;
    if (_pos >= n) break;
    const auto c = bytes[_pos];
    if (c == '"') {
      _string = _text.substr(start, _pos - start);
      ++_pos;
      return;
    }
    if (c == '\\') break;
    if (c < 0x20) Fail("Control character in a string");
    if (c < 0x80) {
      ++_pos;
    } else {
      const size_t len = Utf8Length(_text, _pos);
      if (len == 0) Fail("Invalid UTF-8 in a string");
      _pos += len;
    }
  }
  // The scan above ends at the end of the text or at a backslash; only the first is an error.
  if (_pos >= n) Fail("Unterminated string");

  // The plain part already scanned is copied over, so the second loop can go on from the
  // backslash. This overwrites the text of an earlier escaped string, which is why its view does
  // not outlive the next Read.
  _scratch.assign(_text.data() + start, _pos - start);
  while (_pos < n) {
    const auto c = static_cast<unsigned char>(_text[_pos]);
    if (c == '"') {
      _string = _scratch;
      ++_pos;
      return;
    }
    if (c < 0x20) Fail("Control character in a string");
    if (c >= 0x80) {
      const size_t len = Utf8Length(_text, _pos);
      if (len == 0) Fail("Invalid UTF-8 in a string");
      _scratch.append(_text.data() + _pos, len);
      _pos += len;
      continue;
    }
    if (c != '\\') {
      _scratch.push_back(static_cast<char>(c));
      ++_pos;
      continue;
    }
    if (_pos + 1 >= n) Fail("Unterminated string");
    const char e = _text[_pos + 1];
    // Both bytes of the escape are passed before the switch, so readHex4 starts at the first hex
    // digit.
    _pos += 2;
    switch (e) {
      case '"': _scratch.push_back('"'); break;
      case '\\': _scratch.push_back('\\'); break;
      case '/': _scratch.push_back('/'); break;
      case 'b': _scratch.push_back('\b'); break;
      case 'f': _scratch.push_back('\f'); break;
      case 'n': _scratch.push_back('\n'); break;
      case 'r': _scratch.push_back('\r'); break;
      case 't': _scratch.push_back('\t'); break;
      case 'u': {
        auto readHex4 = [this, n]() -> uint32_t {
          if (_pos + 4 > n) Fail("Truncated \\u escape");
          uint32_t v = 0;
          for (int i = 0; i < 4; ++i) {
            const int h = HexValue(_text[_pos + static_cast<size_t>(i)]);
            if (h < 0) Fail("Invalid \\u escape");
            v = (v << 4) | static_cast<uint32_t>(h);
          }
          _pos += 4;
          return v;
        };
        uint32_t cp = readHex4();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate joins a following low surrogate escape; a lone
          // surrogate has no UTF-8 form and becomes U+FFFD.
          if (_pos + 6 <= n && _text[_pos] == '\\' && _text[_pos + 1] == 'u') {
            const size_t save = _pos;
            _pos += 2;
            const uint32_t low = readHex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              cp = 0xFFFD;
              _pos = save;
            }
          } else {
            cp = 0xFFFD;
          }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          cp = 0xFFFD;
        }
        engine::ui::AppendUtf8(_scratch, cp);
        break;
      }
      // Steps back so that the offset names the character after the backslash.
      default: _pos -= 1; Fail("Invalid escape in a string");
    }
  }
  // Reached when the text ends after an escape or more plain text without a closing quote.
  Fail("Unterminated string");
}

// Checks the number grammar by hand while scanning, then picks the narrowest token type that holds
// the value. The scan ends at the first byte that cannot belong to the number; Read decides
// whether that byte may stand there.
void JsonReader::ReadNumber() {
  const size_t start = _pos;
  const size_t n = _text.size();
  bool negative = false;
  if (_text[_pos] == '-') {
    negative = true;
    ++_pos;
  }
  if (_pos >= n || !IsDigit(_text[_pos])) Fail("Invalid number");
  const size_t intStart = _pos;
  // The integer part's value is gathered as it is scanned; it is used only
  // when it has at most 19 digits, which a uint64_t holds.
  uint64_t magnitude = 0;
  // A leading zero stands alone. In "01" the number ends after the 0, and the next Read refuses
  // the 1.
  if (_text[_pos] == '0') {
    ++_pos;
  } else {
    while (_pos < n && IsDigit(_text[_pos])) {
      magnitude = magnitude * 10 + static_cast<uint64_t>(_text[_pos] - '0');
      ++_pos;
    }
  }
  const size_t intDigits = _pos - intStart;
  bool isReal = false;
  size_t fracStart = _pos;
  size_t fracEnd = _pos;
  if (_pos < n && _text[_pos] == '.') {
    isReal = true;
    ++_pos;
    if (_pos >= n || !IsDigit(_text[_pos])) Fail("Invalid number: digits must follow '.'");
    fracStart = _pos;
    while (_pos < n && IsDigit(_text[_pos])) ++_pos;
    fracEnd = _pos;
  }
  int64_t exponent = 0;
  if (_pos < n && (_text[_pos] == 'e' || _text[_pos] == 'E')) {
    isReal = true;
    ++_pos;
    bool expNegative = false;
    if (_pos < n && (_text[_pos] == '+' || _text[_pos] == '-')) {
      expNegative = _text[_pos] == '-';
      ++_pos;
    }
    if (_pos >= n || !IsDigit(_text[_pos])) Fail("Invalid number: digits must follow the exponent mark");
    while (_pos < n && IsDigit(_text[_pos])) {
      // Stops growing once it has six digits, so a very long exponent cannot overflow; the
      // remaining digits are still consumed. The value serves only the out-of-range decision
      // below, as from_chars reads the exponent from the text itself.
      if (exponent < 100000) exponent = exponent * 10 + (_text[_pos] - '0');
      ++_pos;
    }
    if (expNegative) exponent = -exponent;
  }

  if (!isReal && intDigits <= 19) {
    constexpr uint64_t INT_LIMIT = 2147483647u;
    constexpr uint64_t LONG_LIMIT = 9223372036854775807u;
    // A negative number may be one larger in magnitude: -2147483648 is an INT, 2147483648 a LONG.
    // Both kinds store into _long, so LongValue also works for an INT token.
    if (magnitude <= INT_LIMIT + (negative ? 1 : 0)) {
      _token = EJsonToken::INT;
      _long = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
      return;
    }
    if (magnitude <= LONG_LIMIT + (negative ? 1 : 0)) {
      _token = EJsonToken::LONG;
      // Negate in unsigned arithmetic: -2^63 has no positive counterpart.
      _long = negative ? static_cast<int64_t>(~magnitude + 1) : static_cast<int64_t>(magnitude);
      return;
    }
  }

  _token = EJsonToken::DOUBLE;
  // Real numbers come here, and so do integers too large for a LONG, such as 9223372036854775808.
  const auto result = std::from_chars(_text.data() + start, _text.data() + _pos, _double);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the double range either way: decide by the decimal magnitude.
    const bool intIsZero = intDigits == 1 && _text[intStart] == '0';
    size_t fracLeadingZeros = 0;
    while (fracStart + fracLeadingZeros < fracEnd && _text[fracStart + fracLeadingZeros] == '0') ++fracLeadingZeros;
    // Places the first nonzero digit: the value is between 0.1 and 1 times ten to this power.
    // 1e400 gives 400 + 1 = 401, which is too large; 0.001e-400 gives -400 - 2 = -402, which is
    // too small. Only the sign matters, because a value near 1 would not have been out of range.
    const int64_t decimalScale = intIsZero ? exponent - static_cast<int64_t>(fracLeadingZeros) : exponent + static_cast<int64_t>(intDigits);
    if (decimalScale > 0) {
      _pos = start;
      Fail("Number beyond the range of a double");
    }
    // A number too small for a double is accepted as zero and keeps its sign. It is set here
    // because from_chars leaves its output unchanged when the result is out of range.
    _double = negative ? -0.0 : 0.0;
  } else if (result.ec != std::errc() || result.ptr != _text.data() + _pos) {
    _pos = start;
    Fail("Invalid number");
  }
}

}  // namespace VeltoEngine
