#pragma once

// Appends JSON text to a buffer: object and array starts and ends, property
// names and scalar values. It always tracks the structure written so far (for
// the separators); with validation on, a call that does not fit the structure
// raises JsonWriterError and writes nothing. Strings are always written as
// valid JSON: quotes, backslashes and control characters are escaped, and a
// byte sequence that is not UTF-8 becomes U+FFFD. A number that is not finite
// has no JSON form and is written as null.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json/JsonTextBuffer.h"

namespace VeltoEngine {

class JsonData;

class JsonWriterError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class JsonWriter {
 public:
  JsonWriter() = default;
  JsonWriter(bool prettyPrint, bool validate) : _prettyPrint(prettyPrint), _validate(validate) {}

  bool _pPrettyPrint() const { return _prettyPrint; }
  bool _pValidate() const { return _validate; }
  void SetPrettyPrint(bool prettyPrint) { _prettyPrint = prettyPrint; }
  void SetValidate(bool validate) { _validate = validate; }

  void WriteObjectStart();
  void WriteObjectEnd();
  void WriteArrayStart();
  void WriteArrayEnd();
  void WritePropertyName(std::string_view name);

  void Write(std::string_view value);
  void Write(const char* value) { Write(std::string_view(value)); }
  void Write(const std::string& value) { Write(std::string_view(value)); }
  void Write(bool value);
  void Write(int32_t value);
  void Write(int64_t value);
  void Write(uint64_t value);
  void Write(double value);
  void Write(float value);
  void WriteNull();

  // (node of the fault, message) -> whether the walk goes on.
  using TreeFaultHandler = std::function<bool(const std::shared_ptr<JsonData>& node, const char* message)>;

  // Writes a whole tree as one value. A fault ("Null JsonData", "Null or
  // invalid object value", "Null array element", "Non-finite number",
  // "Nesting too deep") ends the write of the node that holds it with the
  // handler's answer (false without a handler), so a handler that answers
  // true lets the parent go on. A none node is written as null.
  bool WriteTree(const std::shared_ptr<JsonData>& node, const TreeFaultHandler& onFault);

  // Writes a whole tree without error reporting: a missing node is written
  // as null. Used for text forms and debug output.
  void WriteTreeLenient(const JsonData* node);

  const std::string& Text() const { return _out.Str(); }
  std::string TakeText();
  void Reset();
  // Depth of open objects and arrays.
  int Depth() const { return static_cast<int>(_frames.size()); }

  // Appends `value` as a quoted JSON string.
  static void AppendQuoted(std::string& out, std::string_view value);
  // Writes `value` quoted at `out`, which has room for 6 bytes per byte of
  // `value` and 2 more; gives the end.
  static char* QuoteInto(char* out, std::string_view value);

 private:
  struct Frame {
    bool isObject = false;
    bool hasItems = false;
    bool expectingValue = false;  // object: a property name was written
  };

  // Checks that a value may go here and writes the separator before it.
  bool BeginValue();
  void NewLine();
  void Fail(const char* message);
  void WriteTreeLenient(const JsonData* node, int depth);
  void PutInt(int64_t value);
  void PutUnsigned(uint64_t value);
  void PutDouble(double value);
  void PutFloat(float value);
  void PutQuoted(std::string_view value) { _out.Commit(QuoteInto(_out.Claim(value.size() * 6 + 2), value)); }
  template <bool PRETTY>
  bool WriteTreeAt(const std::shared_ptr<JsonData>& node, const TreeFaultHandler& onFault, int depth);
  // A line break and the indentation of `level` levels below the open ones.
  void Indent(int level);

  mutable JsonTextBuffer _out;
  std::vector<Frame> _frames;
  bool _topWritten = false;
  bool _prettyPrint = false;
  bool _validate = true;
};

}  // namespace VeltoEngine
