/*
 * Holds typed values by key in memory and turns the whole set into one text and back. Serialize
 * writes a header naming the format, then pairs in which each value carries its type name and
 * strings are percent-escaped. Deserialize checks the header before it touches the stored pairs,
 * then replaces them and skips entries it cannot read. Load and Save hand the buffer to the
 * handler given at construction, which moves the text.
 */
#include "persistence/savedata/SaveDataBuffer.h"

#include <cctype>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "persistence/serialization/InvariantFormat.h"
#include "persistence/serialization/SimpleDataSerializer.h"

namespace VeltoEngine::SaveData {

namespace {

constexpr char PAIR_SEPARATOR = '&';
constexpr char KEY_VALUE_SEPARATOR = '=';

// A name's place is its enum value: ToString indexes by the value and ParseMember returns the
// place. A new or reordered enumerator needs the same change here.
const char* const VALUE_TYPE_NAMES[] = {"NULL", "BOOL", "INT", "LONG", "ULONG", "FLOAT", "DOUBLE", "STRING"};
const char* const SERIALIZE_TYPE_NAMES[] = {"NULL", "SIMPLE", "JSON"};

void LogError(const std::string& message) { engine::Log::Error(SaveDataBuffer::LOG_TAG + message); }

// A member name, or a member's decimal number.
template <size_t N>
std::optional<int> ParseMember(const std::string& text, const char* const (&names)[N]) {
  // The match is exact, case included. A number is passed on without a range check, so callers
  // must cope with values that have no name: "INT" gives 2 in the value type list, and so does
  // "2", while "99" gives 99.
  for (size_t i = 0; i < N; ++i)
    if (text == names[i]) return static_cast<int>(i);
  std::optional<int32_t> number = InvariantFormat::ParseInt32(text);
  if (number) return *number;
  return std::nullopt;
}

// Letters, digits and ( ) * - . _ ~ stay as they are. Escaping & and = keeps a value from being
// read as further pairs, and escaping % and + keeps them apart from the escape sign and the
// encoded space. A space yields false, because UrlEscape handles it first.
bool IsEscapedByte(unsigned char c) {
  if (c < 0x20 || c > 0x7E) return true;
  if ((c >= 0x21 && c <= 0x27) || c == 0x2B || c == 0x2C || c == 0x2F) return true;
  if ((c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5E) || c == 0x60) return true;
  return c >= 0x7B && c <= 0x7D;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A negative value becomes a very large size_t, so one comparison rejects both ends.
const char* ToString(SaveDataBuffer::EValueTypeID type) {
  const auto index = static_cast<size_t>(type);
  return index < std::size(VALUE_TYPE_NAMES) ? VALUE_TYPE_NAMES[index] : "?";
}

const char* ToString(SaveDataBuffer::ESerializeType type) {
  const auto index = static_cast<size_t>(type);
  return index < std::size(SERIALIZE_TYPE_NAMES) ? SERIALIZE_TYPE_NAMES[index] : "?";
}

SaveDataBuffer::SaveDataBuffer(std::string bufferId, ILoadSaveHandler* loadSaveHandler)
    : _loadSaveHandler(loadSaveHandler), _bufferId(std::move(bufferId)) {}

void SaveDataBuffer::AddOnAccessibleStateChanged(const AccessibleStateHandler&) {
  throw std::logic_error("SaveDataBuffer is always accessible");
}
void SaveDataBuffer::RemoveOnAccessibleStateChanged(const AccessibleStateHandler&) {
  throw std::logic_error("SaveDataBuffer is always accessible");
}

// An entry of another type, or a string entry kept without text, gives the default just as a
// missing key does.
std::optional<std::string> SaveDataBuffer::GetString(const std::string& key,
                                                     const std::optional<std::string>& defaultValue) {
  auto it = _keyValuePairs.find(key);
  if (it == _keyValuePairs.end()) return defaultValue;
  const std::string* value = std::get_if<std::string>(&it->second._value);
  return value ? std::optional<std::string>(*value) : defaultValue;
}

// Serialize hands keys over unescaped, unlike string values, so a & or = inside a key could split
// a pair in the wrong place.
bool SaveDataBuffer::IsKeySafe(const std::string& key) {
  return key.find_first_of("&=~") == std::string::npos && key != SERIALIZED_NULL;
}

// A refused key leaves the buffer as it was. Otherwise type and value are replaced together, so a
// key may change its type. The caller has to pass the enumerator that matches T, because
// SerializeTypeAndValue picks the variant member by it and std::get throws on a mismatch.
template <typename T>
void SaveDataBuffer::SetValue(const std::string& key, EValueTypeID type, const T& value) {
  if (!IsKeySafe(key)) {
    LogError("SetValue: Refused key that the buffer text cannot hold: " + key);
    return;
  }
  TypeAndValue entry;
  entry._type = type;
  entry._value = value;
  _keyValuePairs[key] = std::move(entry);
}

// The typed setters in the header call these from other files.
template void SaveDataBuffer::SetValue<bool>(const std::string&, EValueTypeID, const bool&);
template void SaveDataBuffer::SetValue<int32_t>(const std::string&, EValueTypeID, const int32_t&);
template void SaveDataBuffer::SetValue<int64_t>(const std::string&, EValueTypeID, const int64_t&);
template void SaveDataBuffer::SetValue<uint64_t>(const std::string&, EValueTypeID, const uint64_t&);
template void SaveDataBuffer::SetValue<float>(const std::string&, EValueTypeID, const float&);
template void SaveDataBuffer::SetValue<double>(const std::string&, EValueTypeID, const double&);
template void SaveDataBuffer::SetValue<std::string>(const std::string&, EValueTypeID, const std::string&);

// Without a handler the failure is reported inside the call; with one, the handler decides when to
// report.
void SaveDataBuffer::Load(const DOnLoadSaveResult& onResult) {
  if (_loadSaveHandler) {
    _loadSaveHandler->Load(*this, onResult);
    return;
  }
  LogError("Load: No load/save handler");
  if (onResult) onResult(false);
}

void SaveDataBuffer::Save(const DOnLoadSaveResult& onResult) {
  if (_loadSaveHandler) {
    _loadSaveHandler->Save(*this, onResult);
    return;
  }
  LogError("Save: No load/save handler");
  if (onResult) onResult(false);
}

// "a+b c" becomes "a%2bb+c": the real plus is escaped, so it is not mistaken for the plus that
// stands for the space.
std::string SaveDataBuffer::UrlEscape(const std::string& text) {
  static const char* HEX = "0123456789abcdef";
  std::string out;
  for (char ch : text) {
    // As a signed char, a byte above 0x7F would be negative and the shift below would index
    // outside HEX.
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out.push_back('+');
    } else if (IsEscapedByte(c)) {
      out.push_back('%');
      out.push_back(HEX[c >> 4]);
      out.push_back(HEX[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// A % without two hex digits after it is kept, so "50%" stays "50%". In "%2b" the digits give 2 *
// 16 + 11 = 43, a plus, which goes straight to the output and is not turned into a space.
std::string SaveDataBuffer::UrlUnescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string SaveDataBuffer::SerializeTypeAndValue(const TypeAndValue& tv) {
  std::string text = std::string(ToString(tv._type)) + TYPE_VALUE_SEPARATOR;
  // Checked before the switch, since std::get on an entry without a value would throw.
  if (std::holds_alternative<std::monostate>(tv._value)) return text + SERIALIZED_NULL;
  switch (tv._type) {
    case EValueTypeID::BOOL: return text + InvariantFormat::FormatBool(std::get<bool>(tv._value));
    case EValueTypeID::INT: return text + InvariantFormat::FormatInt32(std::get<int32_t>(tv._value));
    case EValueTypeID::LONG: return text + InvariantFormat::FormatInt64(std::get<int64_t>(tv._value));
    case EValueTypeID::ULONG: return text + InvariantFormat::FormatUInt64(std::get<uint64_t>(tv._value));
    case EValueTypeID::FLOAT: return text + InvariantFormat::FormatFloat(std::get<float>(tv._value));
    case EValueTypeID::DOUBLE: return text + InvariantFormat::FormatDouble(std::get<double>(tv._value));
    case EValueTypeID::STRING: return text + UrlEscape(std::get<std::string>(tv._value));
    default: return text + SERIALIZED_NULL;
  }
}

std::string SaveDataBuffer::Serialize() const {
  // The serializer asks for pairs by index, so they are listed before it runs.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [key, tv] : _keyValuePairs) pairs.emplace_back(key, SerializeTypeAndValue(tv));
  std::string text = std::string(SERIALIZED_DATA_HEADER_PREFIX) + ToString(ESerializeType::SIMPLE) +
                     SERIALIZED_DATA_HEADER_TERMINATOR;
  SimpleDataSerializer serializer(PAIR_SEPARATOR, KEY_VALUE_SEPARATOR, std::string(SERIALIZED_NULL));
  text += serializer.SerializePairs(
      static_cast<int>(pairs.size()), [&](int i) { return SimpleDataSerializer::Text(pairs[static_cast<size_t>(i)].first); },
      [&](int i) { return SimpleDataSerializer::Text(pairs[static_cast<size_t>(i)].second); });
  return text;
}

// The type and body arguments are written only on success. The prefix counts only at the very
// start of the text, and the search for the terminator begins behind it, so a terminator inside
// the prefix is not taken for the end.
bool SaveDataBuffer::StripSerializedDataHeader(const std::string& text, ESerializeType& type, std::string& body) {
  const std::string prefix = SERIALIZED_DATA_HEADER_PREFIX;
  if (text.rfind(prefix, 0) != 0) {
    LogError("StripSerializedDataHeader: Failed to find start of data header: " + text);
    return false;
  }
  const size_t end = text.find(SERIALIZED_DATA_HEADER_TERMINATOR, prefix.size());
  if (end == std::string::npos) {
    LogError("StripSerializedDataHeader: Failed to find end of data header: " + text);
    return false;
  }
  const std::string typeText = text.substr(prefix.size(), end - prefix.size());
  std::optional<int> member = ParseMember(typeText, SERIALIZE_TYPE_NAMES);
  if (!member) {
    LogError("StripSerializedDataHeader: Failed to parse serialize type: " + typeText);
    return false;
  }
  type = static_cast<ESerializeType>(*member);
  body = text.substr(end + 1);
  return true;
}

std::optional<SaveDataBuffer::TypeAndValue> SaveDataBuffer::DeserializeTypeAndValue(
    const std::optional<std::string>& text) {
  if (!text || text->empty()) {
    LogError("DeserializeTypeAndValue: Null or empty typeAndValueStr");
    return std::nullopt;
  }
  // The first separator divides type from value, so later ones stay part of the value.
  const size_t at = text->find(TYPE_VALUE_SEPARATOR);
  const std::string typeText = text->substr(0, at);
  std::optional<int> member = ParseMember(typeText, VALUE_TYPE_NAMES);
  if (!member) {
    LogError("DeserializeTypeAndValue: Failed to parse type string: " + typeText);
    return std::nullopt;
  }
  TypeAndValue tv;
  tv._type = static_cast<EValueTypeID>(*member);
  const bool known = *member >= 0 && *member < static_cast<int>(std::size(VALUE_TYPE_NAMES));
  const std::string memberName = known ? VALUE_TYPE_NAMES[*member] : std::to_string(*member);
  if (at == std::string::npos) {
    // A bare type name is a whole entry only for STRING, where it means the empty text. NULL and
    // numbers without a name pass on and are refused further down.
    if (tv._type == EValueTypeID::STRING) {
      tv._value = std::string();
      return tv;
    }
    if (tv._type != EValueTypeID::NULL_ && known) {
      LogError("DeserializeTypeAndValue: Unexpected no value string for type: " + memberName);
      return std::nullopt;
    }
  }
  const std::string valueText = at == std::string::npos ? std::string() : text->substr(at + 1);
  if (tv._type == EValueTypeID::STRING) {
    // The null mark leaves the value unset, which GetString answers with its default. It is
    // compared before unescaping because it is written without escaping.
    if (valueText != SERIALIZED_NULL) tv._value = UrlUnescape(valueText);
    return tv;
  }
  if (!known || tv._type == EValueTypeID::NULL_) {
    LogError("DeserializeTypeAndValue: Unexpected value type: " + memberName);
    return std::nullopt;
  }
  // Placed after the string case, because an empty value is valid for strings alone.
  if (valueText.empty()) {
    LogError("DeserializeTypeAndValue: Null or empty valueStr");
    return std::nullopt;
  }
  auto fail = [&](const char* typeName) {
    LogError(std::string("DeserializeTypeAndValue: Failed to parse ") + typeName + " value string: " + valueText);
    return std::nullopt;
  };
  switch (tv._type) {
    case EValueTypeID::BOOL: {
      auto v = InvariantFormat::ParseBool(valueText);
      if (!v) return fail("bool");
      tv._value = *v;
      break;
    }
    case EValueTypeID::INT: {
      auto v = InvariantFormat::ParseInt32(valueText);
      if (!v) return fail("int");
      tv._value = *v;
      break;
    }
    case EValueTypeID::LONG: {
      auto v = InvariantFormat::ParseInt64(valueText);
      if (!v) return fail("long");
      tv._value = *v;
      break;
    }
    case EValueTypeID::ULONG: {
      auto v = InvariantFormat::ParseUInt64(valueText);
      if (!v) return fail("ulong");
      tv._value = *v;
      break;
    }
    case EValueTypeID::FLOAT: {
      auto v = InvariantFormat::ParseFloat(valueText);
      if (!v) return fail("float");
      tv._value = *v;
      break;
    }
    // Only DOUBLE is left here: NULL, STRING and numbers without a name have already returned.
    default: {
      auto v = InvariantFormat::ParseDouble(valueText);
      if (!v) return fail("double");
      tv._value = *v;
      break;
    }
  }
  return tv;
}

// An unreadable header or a type other than SIMPLE returns before the pairs are cleared, so the
// buffer keeps its contents. Past that point the result is true even if single entries were
// skipped, and a key that comes twice keeps its last readable value.
bool SaveDataBuffer::Deserialize(const std::string& text) {
  ESerializeType type = ESerializeType::NULL_;
  std::string body;
  if (!StripSerializedDataHeader(text, type, body)) {
    LogError("Deserialize: Failed to read data header");
    return false;
  }
  if (type != ESerializeType::SIMPLE) {
    LogError(std::string("Deserialize: Unexpected serialized type: ") + ToString(type));
    return false;
  }
  SimpleDataSerializer serializer(PAIR_SEPARATOR, KEY_VALUE_SEPARATOR, std::string(SERIALIZED_NULL));
  serializer.DeserializePairs(
      body, [&](int) { _keyValuePairs.clear(); },
      [&](int, const std::string& key, const SimpleDataSerializer::Text& value) {
        std::optional<TypeAndValue> tv = DeserializeTypeAndValue(value);
        if (!tv) {
          LogError("DeserializeSimple.setPair: Failed to deserialize typeAndValueStr for key: '" +
                   value.value_or(std::string()) + "', key=" + key);
          return;
        }
        _keyValuePairs[key] = std::move(*tv);
      });
  return true;
}

}  // namespace VeltoEngine::SaveData
