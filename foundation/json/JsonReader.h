#pragma once

// Reads a JSON text (RFC 8259) one token at a time. The whole grammar is
// checked as the tokens are read: a text that is not exactly one JSON value
// (with white space around it) raises JsonReaderError, as does nesting deeper
// than JSON_MAX_DEPTH, a string that is not UTF-8, or a number beyond the
// range of a double. A number holding '.', 'e' or 'E' is a double; any other
// number is an int when it fits 32 bits, else a long when it fits 64 bits,
// else a double. A leading UTF-8 byte order mark is skipped.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace VeltoEngine {

enum class EJsonToken {
  NONE,
  OBJECT_START,
  PROPERTY_NAME,
  OBJECT_END,
  ARRAY_START,
  ARRAY_END,
  INT,
  LONG,
  DOUBLE,
  STRING,
  BOOLEAN,
  NULL_VALUE,
};

const char* JsonTokenName(EJsonToken token);

class JsonReaderError : public std::runtime_error {
 public:
  JsonReaderError(const std::string& message, size_t offset)
      : std::runtime_error(message + " at offset " + std::to_string(offset)), _offset(offset) {}
  size_t Offset() const { return _offset; }

 private:
  size_t _offset;
};

class JsonReader {
 public:
  // The text must outlive the reader.
  explicit JsonReader(std::string_view text);

  // Reads the next token; false once the end of the text is reached after
  // the one top-level value.
  bool Read();

  EJsonToken Token() const { return _token; }
  bool EndOfInput() const { return _end; }
  // The text of a string token or property name (valid until the next Read).
  std::string_view StringValue() const { return _string; }
  int32_t IntValue() const { return static_cast<int32_t>(_long); }
  int64_t LongValue() const { return _long; }
  double DoubleValue() const { return _double; }
  bool BooleanValue() const { return _bool; }
  int Depth() const { return static_cast<int>(_containers.size()); }
  // Bytes of text not read yet.
  size_t RemainingBytes() const { return _text.size() - _pos; }

 private:
  enum class EExpect { VALUE, VALUE_OR_ARRAY_END, NAME, NAME_OR_OBJECT_END, SEPARATOR_OR_END, END_OF_TEXT };

  void SkipWhitespace();
  void SkipWhitespaceRun();
  void ReadValue();
  void ReadString();
  void ReadNumber();
  void ReadLiteral(std::string_view literal);
  void AfterValue();
  void Push(bool isObject);
  [[noreturn]] void Fail(const char* message) const;

  std::string_view _text;
  size_t _pos = 0;
  EExpect _expect = EExpect::VALUE;
  std::vector<unsigned char> _containers;  // 1 = object, 0 = array
  EJsonToken _token = EJsonToken::NONE;
  bool _end = false;
  std::string_view _string;
  std::string _scratch;  // unescaped string text
  int64_t _long = 0;
  double _double = 0;
  bool _bool = false;
};

}  // namespace VeltoEngine
