// Extensions, JSON: reading text, lookups and typed reads.

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/text/AsciiText.h"
#include "foundation/json/JsonExtensions.h"
#include "foundation/json/JsonMapperLite.h"
#include "foundation/json/JsonNumbers.h"
#include "foundation/json/JsonReader.h"

namespace Extensions {

namespace {
// Parses JSON text into a node tree, finds nodes in it by key, index or path, and converts them to
// C++ values. A lookup gives a null JsonPtr when a step is missing or meets the wrong kind of
// node, and the reads accept a null, so the result of one can go straight into the other. The
// reads with a default value do not convert: a child of another type gives the default. The reads
// that fill `result` and return a bool can convert, as their allow flags permit; the numeric ones
// share ReadInteger and ReadReal, which clear the output before they look at the node type.
constexpr const char* LOG_TAG = "[JsonExtensions] ";

namespace Numbers = VeltoEngine::JsonNumbers;

using engine::text::EqualsIgnoreCase;

// The child of `parent` under `key` when `parent` is an object holding one.
JsonPtr ChildOf(const JsonPtr& parent, std::string_view key) {
  // The type is checked before Get, so a key lookup on an array, a scalar or a null pointer ends
  // here as a plain miss, with nothing logged.
  if (!parent || !parent->IsObject()) return nullptr;
  return parent->Get(key);
}

// A whole JSON number as T: in range for a signed type; for an unsigned one
// its 64-bit two's-complement bits (-1 is the largest).
template <typename T>
bool FromWhole(int64_t v, T& out) {
  if constexpr (std::is_signed_v<T>) {
    // For int32_t, 2147483648 fails here instead of wrapping to a negative number. For int64_t the
    // test cannot fail.
    if (v < std::numeric_limits<T>::lowest() || v > std::numeric_limits<T>::max()) return false;
  }
  out = static_cast<T>(v);
  return true;
}

// A JSON double as T, the ends of T's range included; a NaN fails both
// comparisons. A 64-bit integer's largest value rounds up to 2^63 or 2^64 as
// a double, which has no T form: it gives the largest T. A double is taken as
// it is.
template <typename T>
bool FromDouble(double v, T& out) {
  if constexpr (std::is_same_v<T, double>) {
    out = v;
    return true;
  } else {
    // The limits are compared as doubles because v may lie far outside T, and casting such a value
    // to an integer is undefined behaviour. The check must therefore come before the cast.
    constexpr double LOWEST = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double HIGHEST = static_cast<double>(std::numeric_limits<T>::max());
    // Written as a negated "inside" test so that a NaN is refused; the form `v < LOWEST || v >
    // HIGHEST` would let it through.
    if (!(v >= LOWEST && v <= HIGHEST)) return false;
    // For int64_t, HIGHEST is 9223372036854775808.0, one more than the type can hold, so a v equal
    // to it passes the range check but must not be cast. Other values are cut toward zero: 2.9
    // gives 2 and -2.9 gives -2.
    out = (std::is_integral_v<T> && v >= HIGHEST) ? std::numeric_limits<T>::max() : static_cast<T>(v);
    return true;
  }
}

// Picks the parser by the exact type of T. A type not listed falls through to ParseDouble, so a
// new integer type needs its own branch to keep its digits exact.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  if constexpr (std::is_same_v<T, int32_t>) return Numbers::ParseInt32(text);
  else if constexpr (std::is_same_v<T, int64_t>) return Numbers::ParseInt64(text);
  else if constexpr (std::is_same_v<T, uint64_t>) return Numbers::ParseUInt64(text);
  else if constexpr (std::is_same_v<T, float>) return Numbers::ParseFloat(text);
  else return Numbers::ParseDouble(text);
}

// `data` must be a non-null string node, which both callers ensure by their switch. On text that
// does not parse, `result` is left alone, so the 0 set by the caller stays.
template <typename T>
bool FromText(const JsonPtr& data, T& result) {
  const std::optional<T> v = ParseNumber<T>(data->GetString());
  if (!v) return false;
  result = *v;
  return true;
}

// An integer read: `result` is 0 unless it succeeds.
template <typename T>
bool ReadInteger(const JsonPtr& data, T& result, bool allowDouble, bool allowString, bool allowBool) {
  result = 0;
  if (!data) return false;
  switch (data->GetJsonType()) {
    case EJsonType::INT: return FromWhole(data->GetInt(), result);
    case EJsonType::LONG: return FromWhole(data->GetLong(), result);
    // The flag is tested first, so a refused DOUBLE leaves `result` at 0. FromDouble also writes
    // nothing when it fails.
    case EJsonType::DOUBLE: return allowDouble && FromDouble(data->GetDouble(), result);
    case EJsonType::STRING: return allowString && FromText(data, result);
    case EJsonType::BOOLEAN:
      if (!allowBool) return false;
      result = data->GetBoolean() ? 1 : 0;
      return true;
    default: return false;
  }
}

// A real read: whole numbers always convert; `result` is 0 unless it succeeds.
template <typename T>
bool ReadReal(const JsonPtr& data, T& result, bool allowString) {
  result = 0;
  if (!data) return false;
  switch (data->GetJsonType()) {
    // Large whole numbers may lose precision but do not fail: 16777217 read as a float becomes
    // 16777216.
    case EJsonType::INT: result = static_cast<T>(data->GetInt()); return true;
    case EJsonType::LONG: result = static_cast<T>(data->GetLong()); return true;
    case EJsonType::DOUBLE: return FromDouble(data->GetDouble(), result);
    case EJsonType::STRING: return allowString && FromText(data, result);
    default: return false;
  }
}
}  // namespace

// Empty text gives nullptr silently, while a parse error is logged and then gives nullptr. A
// document that is just a JSON null is different: it gives a node of type NONE, so a null result
// does not mean the text said null.
JsonPtr LoadJson(std::string_view text) {
  if (text.empty()) return nullptr;
  try {
    VeltoEngine::JsonReader reader(text);
    return VeltoEngine::JsonMapperLite::ToObject(reader);
  } catch (const VeltoEngine::JsonReaderError& e) {
    engine::Log::Error(std::string(LOG_TAG) + "LoadJson: Exception:\nJsonReaderError: " + e.what());
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(LOG_TAG) + "LoadJson: Exception:\nstd::exception: " + e.what());
  }
  return nullptr;
}

JsonPtr TryGet(const JsonPtr& node, std::string_view key) { return ChildOf(node, key); }

// The type must match exactly, so asking for LONG does not find an INT child. Ask for NONE to find
// a key whose parsed value is a JSON null.
JsonPtr TryGet(const JsonPtr& node, std::string_view key, EJsonType kind) {
  JsonPtr child = ChildOf(node, key);
  return child && child->GetJsonType() == kind ? child : nullptr;
}

// Takes one step for each item of `elements`. Where `indices` has a value at that position the
// step is an array index and the name is ignored; otherwise the name is an object key. For
// example, elements {"items", "", "id"} with indices {nullopt, 2, nullopt} reads items[2].id. With
// no elements the node itself is returned.
JsonPtr TryGet(const JsonPtr& node, const std::vector<std::string>& elements,
               const std::vector<std::optional<int>>& indices) {
  JsonPtr current = node;
  for (size_t i = 0; i < elements.size() && current; ++i) {
    // `indices` may be shorter than `elements`; the steps past its end are key lookups.
    const std::optional<int> index = i < indices.size() ? indices[i] : std::nullopt;
    if (index) {
      if (!current->IsArray()) {
        engine::Log::Error(std::string(LOG_TAG) + "TryGet: Current data is not array: " +
                           VeltoEngine::JsonTypeName(current->GetJsonType()));
        return nullptr;
      }
      // A bad index or a node of the wrong kind is logged as an error, unlike a missing key, which
      // just ends the loop with a null `current`.
      if (*index < 0 || *index >= current->Count()) {
        engine::Log::Error(std::string(LOG_TAG) + "TryGet: Index out of range: " + std::to_string(*index));
        return nullptr;
      }
      current = current->At(*index);
    } else {
      if (!current->IsObject()) {
        engine::Log::Error(std::string(LOG_TAG) + "TryGet: Current data is not object: " +
                           VeltoEngine::JsonTypeName(current->GetJsonType()));
        return nullptr;
      }
      current = current->Get(elements[i]);
    }
  }
  return current;
}

JsonPtr TryGet(const JsonPtr& node, const std::vector<std::string>& elements,
               const std::vector<std::optional<int>>& indices, EJsonType kind) {
  JsonPtr found = TryGet(node, elements, indices);
  return found && found->GetJsonType() == kind ? found : nullptr;
}

// Splits the path at '.' and '/' alike, so "a.b/c" looks up a, then b, then c. A key that contains
// either character cannot be reached this way. Each step is a key lookup, so a path cannot go
// through an array.
JsonPtr JsonAtPath(const JsonPtr& root, std::string_view path) {
  // Starts with one empty name so that back() is valid from the first character. An empty path
  // therefore looks up the key "" and does not return the root; a leading or doubled separator
  // also makes an empty name.
  std::vector<std::string> nodes(1);
  for (char c : path) {
    if (c == '.' || c == '/')
      nodes.emplace_back();
    else
      nodes.back().push_back(c);
  }
  return JsonAtPath(root, nodes, 0);
}

// A negative startIndex counts as 0. One at or past the end of `nodes` takes no step and returns
// `root` itself.
JsonPtr JsonAtPath(const JsonPtr& root, const std::vector<std::string>& nodes, int startIndex) {
  JsonPtr current = root;
  for (size_t i = startIndex < 0 ? 0 : static_cast<size_t>(startIndex); i < nodes.size() && current; ++i)
    current = TryGet(current, nodes[i]);
  return current;
}

std::string TryGetString(const JsonPtr& node, std::string_view key, std::string_view defaultValue) {
  JsonPtr child = ChildOf(node, key);
  return child && child->IsString() ? child->GetString() : std::string(defaultValue);
}

int32_t TryGetInt(const JsonPtr& node, std::string_view key, int32_t defaultValue) {
  JsonPtr child = ChildOf(node, key);
  return child && child->IsInt() ? child->GetInt() : defaultValue;
}

// A child written as a whole number, such as 3, is not a double here and gives the default.
// TryGetDoubleValue converts it.
double TryGetDouble(const JsonPtr& node, std::string_view key, double defaultValue) {
  JsonPtr child = ChildOf(node, key);
  return child && child->IsDouble() ? child->GetDouble() : defaultValue;
}

bool TryGetBool(const JsonPtr& node, std::string_view key, bool defaultValue) {
  JsonPtr child = ChildOf(node, key);
  return child && child->IsBoolean() ? child->GetBoolean() : defaultValue;
}

// `result` is cleared even when the read fails, so a caller cannot keep a default in it
// beforehand. With allowNonString, other nodes give their ToString text.
bool TryGetStringValue(const JsonPtr& data, std::string& result, bool allowNonString) {
  result.clear();
  if (!data) return false;
  if (data->IsString()) {
    result = data->GetString();
    return true;
  }
  if (!allowNonString) return false;
  result = data->ToString();
  return true;
}

// Strings are accepted in two stages: the words true and false in any case and with surrounding
// space need allowString, while numeric text such as "1" needs allowInt as well. A DOUBLE node
// fails whatever the flags.
bool TryGetBoolValue(const JsonPtr& data, bool& result, bool allowString, bool allowInt) {
  result = false;
  if (!data) return false;
  switch (data->GetJsonType()) {
    case EJsonType::BOOLEAN: result = data->GetBoolean(); return true;
    case EJsonType::INT:
      if (!allowInt) return false;
      result = data->GetInt() != 0;
      return true;
    case EJsonType::LONG:
      if (!allowInt) return false;
      // Compared at full width: 4294967296 is true here, but would become 0 if it were first cut
      // to 32 bits.
      result = data->GetLong() != 0;
      return true;
    case EJsonType::STRING: {
      if (!allowString) return false;
      const std::string_view text = engine::text::Trim(data->GetString());
      if (EqualsIgnoreCase(text, "true") || EqualsIgnoreCase(text, "false")) {
        result = EqualsIgnoreCase(text, "true");
        return true;
      }
      if (!allowInt) return false;
      if (const auto v = Numbers::ParseInt32(data->GetString())) {
        result = *v != 0;
        return true;
      }
      // A second try for text that ParseInt32 refuses, such as a number too large for 32 bits.
      if (const auto v = Numbers::ParseInt64(data->GetString())) {
        result = *v != 0;
        return true;
      }
      return false;
    }
    default: return false;
  }
}

bool TryGetIntValue(const JsonPtr& data, int32_t& result, bool allowDouble, bool allowString, bool allowBool) {
  return ReadInteger(data, result, allowDouble, allowString, allowBool);
}

bool TryGetLongValue(const JsonPtr& data, int64_t& result, bool allowDouble, bool allowString, bool allowBool) {
  return ReadInteger(data, result, allowDouble, allowString, allowBool);
}

bool TryGetULongValue(const JsonPtr& data, uint64_t& result, bool allowDouble, bool allowString, bool allowBool) {
  return ReadInteger(data, result, allowDouble, allowString, allowBool);
}

bool TryGetFloatValue(const JsonPtr& data, float& result, bool allowString) { return ReadReal(data, result, allowString); }

bool TryGetDoubleValue(const JsonPtr& data, double& result, bool allowString) {
  return ReadReal(data, result, allowString);
}

// A missing child is a missing node: each value read clears `result` and
// fails on one.
bool TryGetStringChildValue(const JsonPtr& parentData, std::string_view childKey, std::string& result,
                            bool allowNonString) {
  return TryGetStringValue(ChildOf(parentData, childKey), result, allowNonString);
}

// A false return covers a missing child, a parent that is not an object and a value that cannot be
// converted. Use TryGet first when the caller must tell these apart.
bool TryGetBoolChildValue(const JsonPtr& parentData, std::string_view childKey, bool& result, bool allowString,
                          bool allowInt) {
  return TryGetBoolValue(ChildOf(parentData, childKey), result, allowString, allowInt);
}

bool TryGetIntChildValue(const JsonPtr& parentData, std::string_view childKey, int32_t& result, bool allowDouble,
                         bool allowString, bool allowBool) {
  return TryGetIntValue(ChildOf(parentData, childKey), result, allowDouble, allowString, allowBool);
}

bool TryGetLongChildValue(const JsonPtr& parentData, std::string_view childKey, int64_t& result, bool allowDouble,
                          bool allowString, bool allowBool) {
  return TryGetLongValue(ChildOf(parentData, childKey), result, allowDouble, allowString, allowBool);
}

bool TryGetULongChildValue(const JsonPtr& parentData, std::string_view childKey, uint64_t& result,
                           bool allowDouble, bool allowString, bool allowBool) {
  return TryGetULongValue(ChildOf(parentData, childKey), result, allowDouble, allowString, allowBool);
}

bool TryGetFloatChildValue(const JsonPtr& parentData, std::string_view childKey, float& result, bool allowString) {
  return TryGetFloatValue(ChildOf(parentData, childKey), result, allowString);
}

bool TryGetDoubleChildValue(const JsonPtr& parentData, std::string_view childKey, double& result,
                            bool allowString) {
  return TryGetDoubleValue(ChildOf(parentData, childKey), result, allowString);
}

}  // namespace Extensions
