// Copying a group between backends through entry lines: one in-memory line
// per key, "key|TYPE|value".
#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/Log.h"
#include "persistence/savedata/SaveDataGroup.h"
#include "persistence/savedata/SaveDataKeyList.h"
#include "persistence/serialization/InvariantFormat.h"

namespace VeltoEngine::SaveData {

namespace {

// Gives the name of the object's class for log lines. The ABI call returns a buffer from malloc,
// so the text is copied into the string before free releases it. After a failed demangle the
// mangled name is used, and free accepts the null pointer.
std::string FullTypeName(const ISaveDataBackend* backend) {
  if (!backend) return "null";
  const char* mangled = typeid(*backend).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

// Splits at "\n", "\r\n" or "\r"; a last line without a break counts.
std::vector<std::string> SplitLines(const std::string& text) {
  // Empty lines are kept as empty strings, so "a\n\nb" gives "a", "" and "b". A break at the very
  // end adds no further line, and empty text gives no lines at all.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Takes "\r\n" as one break: in "a\r\nb" the '\r' at index 1 ends "a", i moves on to the '\n'
    // at 2, and the next line starts at 3.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Sets a copy side for the length of one copy, whatever happens inside.
class CopySide {
 public:
  // Keeps references to the group's own fields, so it must not outlive the group. The params
  // double as the mark of a running copy that CopyTo and CopyFrom test before they make a
  // CopySide.
  CopySide(SaveDataGroup::BackendParams& params, std::shared_ptr<SaveDataGroup::KeyList>& keyList,
           const SaveDataGroup::BackendParams& value, std::shared_ptr<SaveDataGroup::KeyList> list)
      : _params(params), _keyList(keyList) {
    _params = value;
    _keyList = std::move(list);
  }
  // Left set, the params would make later copies in the same direction be refused as already
  // running.
  ~CopySide() {
    _params = SaveDataGroup::NULL_CHOICE;
    _keyList.reset();
  }
  CopySide(const CopySide&) = delete;
  CopySide& operator=(const CopySide&) = delete;

 private:
  SaveDataGroup::BackendParams& _params;
  std::shared_ptr<SaveDataGroup::KeyList>& _keyList;
};

}  // namespace

// Both directions run the same Deserialize(Serialize()) and differ only in which pair of side
// fields is set meanwhile. Serialize finishes the whole text in memory before Deserialize makes
// its first write, so reading and writing entries do not interleave.
void SaveDataGroup::CopyTo(std::shared_ptr<ISaveDataBackend> copyToBackend, bool isPrefixKeysInCopyToBackend) {
  if (ISaveDataBackend* running = _copyToBackendParams._pBackend()) {
    engine::Log::Error(_logTag + "CopyTo: Already copying to: " + FullTypeName(running));
    return;
  }
  // A non-default choice pins the target: a change of the facade's default backend during the copy
  // cannot redirect it.
  CopySide side(_copyToBackendParams, _copyToKeyList,
                BackendParams::NonDefaultBackend(std::move(copyToBackend), isPrefixKeysInCopyToBackend), nullptr);
  Deserialize(Serialize(), nullptr);
}

void SaveDataGroup::CopyFrom(std::shared_ptr<ISaveDataBackend> copyFromBackend, bool isPrefixKeysInCopyFromBackend) {
  // Tests the copy-from side only; the two directions have separate guards.
  if (ISaveDataBackend* running = _copyFromBackendParams._pBackend()) {
    engine::Log::Error(_logTag + "CopyFrom: Already copying from: " + FullTypeName(running));
    return;
  }
  CopySide side(_copyFromBackendParams, _copyFromKeyList,
                BackendParams::NonDefaultBackend(std::move(copyFromBackend), isPrefixKeysInCopyFromBackend), nullptr);
  Deserialize(Serialize(), nullptr);
}

// Takes the backend choice as given, so a default choice stays one and is resolved again at each
// use, unlike in the form that takes a backend.
void SaveDataGroup::CopyTo(const std::shared_ptr<KeyList>& copyToKeyList, const BackendParams& copyToBackendParams) {
  if (_copyToBackendParams._pBackend()) {
    engine::Log::Error(_logTag + "CopyTo: Already copying to: " + _copyToBackendParams.ToString());
    return;
  }
  CopySide side(_copyToBackendParams, _copyToKeyList, copyToBackendParams, copyToKeyList);
  Deserialize(Serialize(), nullptr);
}

// ContinueMigration depends on copiedKeys to know what it may delete. A key is appended for each
// entry that was written, and a refused call leaves the vector as it was.
void SaveDataGroup::CopyFrom(const std::shared_ptr<KeyList>& copyFromKeyList,
                             const BackendParams& copyFromBackendParams, std::vector<std::string>* copiedKeys) {
  if (_copyFromBackendParams._pBackend()) {
    engine::Log::Error(_logTag + "CopyFrom: Already copying from: " + _copyFromBackendParams.ToString());
    return;
  }
  CopySide side(_copyFromBackendParams, _copyFromKeyList, copyFromBackendParams, copyFromKeyList);
  Deserialize(Serialize(), copiedKeys);
}

// An entry that cannot be serialized costs only its own line; the rest still go out. A key "coins"
// of type INT holding 5 becomes "coins|INT|5" plus a line break. Without a key list the result is
// empty text, which Deserialize reads as no lines.
std::string SaveDataGroup::Serialize() {
  KeyList* list = _pKeyListForGetting();
  if (!list) return {};
  // The keys first: finding an entry may adopt keys into the list.
  const std::vector<std::string> keys = list->Keys();
  std::string out;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::optional<std::string> line = SerializeEntry(keys[i]);
    if (!line || line->empty()) {
      engine::Log::Error(_logTag + "Serialize: Failed to serialize entry: " + std::to_string(i) + ": " + keys[i]);
      continue;
    }
    out += *line;
    out += '\n';
  }
  return out;
}

// Looks up the recorded type first, because it decides which typed getter GetValue calls. A key
// adopted by KeyList::FindKeyData stays UNKNOWN until a type is set, and until then it gives no
// line, since GetValue has no case for that type.
std::optional<std::string> SaveDataGroup::SerializeEntry(const std::string& key) {
  if (!_backendParams._pBackend()) return std::nullopt;
  const std::shared_ptr<KeyData> entry = FindKeyDataForGetting(key);
  if (!entry) {
    engine::Log::Info(_logTag + "SerializeEntry: Failed to find key: " + key);
    return std::nullopt;
  }
  const ValueTypeData* typeData = GetValueTypeData(entry->_valueType);
  if (!typeData) {
    engine::Log::Info(_logTag + "SerializeEntry: Failed to find value type data for type: " +
                      ValueTypeName(entry->_valueType));
    return std::nullopt;
  }
  const std::optional<std::string> value = GetValue(key, *typeData);
  if (!value) {
    engine::Log::Info(_logTag + "SerializeEntry: Failed to get value string for key: " + key);
    return std::nullopt;
  }
  // A line break would cut the entry short: such a value is not copied
  // (and so stays where it is) rather than copied in part.
  if (value->find_first_of("\r\n") != std::string::npos) {
    engine::Log::Error(_logTag + "SerializeEntry: Value holds a line break: " + key);
    return std::nullopt;
  }
  return SerializeEntry(key, typeData, value);
}

// Joins the parts without escaping. A '|' inside the value does no harm because parsing looks for
// the first two only: "note|STRING|a|b" reads back with the value "a|b". An absent value is
// written as empty text.
std::optional<std::string> SaveDataGroup::SerializeEntry(const std::string& key, const ValueTypeData* valueTypeData,
                                                         const std::optional<std::string>& valueStr) {
  if (!valueTypeData) return std::nullopt;
  return key + "|" + valueTypeData->_serializedTypeId + "|" + valueStr.value_or("");
}

// Only STRING can report a missing value as nullopt. The other getters answer with the default
// passed here, whose text cannot be told from a stored value, so the key lookup in SerializeEntry
// has to come first.
std::optional<std::string> SaveDataGroup::GetValue(const std::string& key, const ValueTypeData& valueTypeData) {
  namespace F = InvariantFormat;
  switch (valueTypeData._valueType) {
    case EValueType::INT: return F::FormatInt32(GetInt(key, 0));
    case EValueType::FLOAT: return F::FormatFloat(GetFloat(key, 0.0f));
    case EValueType::STRING: return GetString(key, std::nullopt);
    case EValueType::BOOL: return F::FormatBool(GetBool(key, false));
    case EValueType::LONG: return F::FormatInt64(GetLong(key, 0));
    case EValueType::ULONG: return F::FormatUInt64(GetULong(key, 0));
    case EValueType::DOUBLE: return F::FormatDouble(GetDouble(key, 0.0));
    case EValueType::DATE_TIME: return F::FormatDateTime(GetDateTime(key, DateTime::MinValue()));
    default: break;
  }
  engine::Log::Error(_logTag + "GetValue: Unexpected value type: " + ValueTypeName(valueTypeData._valueType));
  return std::nullopt;
}

void SaveDataGroup::Deserialize(const std::string& serialized) { Deserialize(serialized, nullptr); }

// Applies the lines in order without rollback: a bad line is logged and skipped, and the writes
// made before it stay.
void SaveDataGroup::Deserialize(const std::string& serialized, std::vector<std::string>* writtenKeys) {
  // Shares ownership of the list for the whole loop, so that the raw pointer is still good at
  // EndChange even if a write leads to the group's list being replaced.
  const std::shared_ptr<KeyList> keep = _copyToKeyList ? _copyToKeyList : _keyList;
  KeyList* list = _pKeyListForSetting();
  // Changes nest, so the list changes made by single entries fall inside this one. Each
  // BeginChange needs its EndChange, which is why a failed line continues the loop instead of
  // returning.
  if (list) list->BeginChange();
  for (const std::string& line : SplitLines(serialized)) {
    // Filled only after the typed write has returned true, so writtenKeys never names an entry
    // that failed to parse or to be stored.
    std::string written;
    if (!DeserializeEntry(line, &written)) {
      engine::Log::Error(_logTag + "Deserialize: Failed to deserialize entry: " + line);
      continue;
    }
    if (writtenKeys) writtenKeys->push_back(written);
  }
  if (list) list->EndChange();
}

// Cuts at the first two '|'. In "coins|INT|5" they stand at 5 and 9, which gives the key "coins",
// the type text substr(6, 3) "INT" and the value from 10 on, "5". An empty key or type is refused.
// On failure keyOut may already be set, so use the outputs only after true.
bool SaveDataGroup::DeserializeEntry(const std::string& serialized, std::string& keyOut,
                                     const ValueTypeData*& valueTypeDataOut, std::string& valueStrOut) {
  const size_t first = serialized.find('|');
  if (first == std::string::npos || first == 0) {
    engine::Log::Error(std::string(S_LOG_TAG) + "DeserializeEntry: Failed to find key string in entry: " + serialized);
    return false;
  }
  keyOut = serialized.substr(0, first);
  const size_t second = serialized.find('|', first + 1);
  if (second == std::string::npos || second == first + 1) {
    engine::Log::Error(std::string(S_LOG_TAG) + "DeserializeEntry: Failed to find value type string in entry: " +
                       serialized);
    return false;
  }
  const std::string typeText = serialized.substr(first + 1, second - first - 1);
  valueTypeDataOut = GetValueTypeData(typeText);
  if (!valueTypeDataOut) {
    engine::Log::Error(std::string(S_LOG_TAG) + "DeserializeEntry: Failed to find value type: '" + typeText +
                       "' for entry '" + serialized + "'");
    return false;
  }
  // An empty value is valid: in "name|STRING|" the second '|' is the last character, and substr at
  // the text's end gives an empty string.
  valueStrOut = serialized.substr(second + 1);
  return true;
}

bool SaveDataGroup::DeserializeEntry(const std::string& serialized, std::string* writtenKey) {
  std::string key, value;
  const ValueTypeData* typeData = nullptr;
  if (!DeserializeEntry(serialized, key, typeData, value)) {
    engine::Log::Error(_logTag + "DeserializeEntry: Failed to deserialize entry: " + serialized);
    return false;
  }
  if (!SetValue(key, value, *typeData)) return false;
  if (writtenKey) *writtenKey = key;
  return true;
}

// Parses the whole value before calling the setter, so text that does not parse changes nothing in
// the group. True means that the typed setter itself reported success.
bool SaveDataGroup::SetValue(const std::string& key, const std::string& valueStr, const ValueTypeData& valueTypeData) {
  namespace F = InvariantFormat;
  const auto parseFailed = [&](const char* word) {
    engine::Log::Error(_logTag + "SetValue: Failed to parse value as " + word + ": " + valueStr);
    return false;
  };
  switch (valueTypeData._valueType) {
    case EValueType::STRING: return SetString(key, valueStr);
    case EValueType::INT: {
      const auto v = F::ParseInt32(valueStr);
      return v ? SetInt(key, *v) : parseFailed("int");
    }
    case EValueType::FLOAT: {
      const auto v = F::ParseFloat(valueStr);
      return v ? SetFloat(key, *v) : parseFailed("float");
    }
    case EValueType::BOOL: {
      const auto v = F::ParseBool(valueStr);
      return v ? SetBool(key, *v) : parseFailed("bool");
    }
    case EValueType::LONG: {
      const auto v = F::ParseInt64(valueStr);
      return v ? SetLong(key, *v) : parseFailed("long");
    }
    case EValueType::ULONG: {
      const auto v = F::ParseUInt64(valueStr);
      return v ? SetULong(key, *v) : parseFailed("ulong");
    }
    case EValueType::DOUBLE: {
      const auto v = F::ParseDouble(valueStr);
      return v ? SetDouble(key, *v) : parseFailed("double");
    }
    case EValueType::DATE_TIME: {
      const auto v = F::ParseDateTime(valueStr);
      return v ? SetDateTime(key, *v) : parseFailed("DateTime");
    }
    // UNKNOWN and NULL_VALUE end here, as they do in GetValue, so entries of these types are
    // neither written out nor read back.
    default: break;
  }
  engine::Log::Error(_logTag + "SetValue: Unexpected value type: " + ValueTypeName(valueTypeData._valueType));
  return false;
}

}  // namespace VeltoEngine::SaveData
