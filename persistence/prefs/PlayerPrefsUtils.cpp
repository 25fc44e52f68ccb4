/*
 * Maps typed settings onto the integers, floats and texts of the preference store. Bools become
 * integers, while 64-bit numbers, doubles and date-times go through InvariantFormat as text. Reads
 * fall back to the caller's default when a text is missing or does not parse, so a damaged entry
 * looks like an unset one. Setters write to the store without flushing; a caller that needs
 * durability calls Flush.
 */
#include "persistence/prefs/PlayerPrefsUtils.h"

#include "persistence/serialization/InvariantFormat.h"

namespace VeltoEngine {

using engine::PreferenceStore;

namespace {
// Adapts a parser that returns an optional to the bool-and-out-parameter form of GetStringAsValue.
// Capturing the parser by reference is fine because the lambda is called before this function
// returns.
template <typename T, typename Parse>
T ParsedOrDefault(const std::string& key, T defaultValue, Parse parse) {
  return PlayerPrefsUtils::GetStringAsValue<T>(key, defaultValue, [&parse](std::string_view text, T& out) {
    const auto parsed = parse(text);
    if (!parsed) return false;
    out = *parsed;
    return true;
  });
}
}  // namespace

bool PlayerPrefsUtils::GetBool(const std::string& saveKey, bool defaultValue) {
  // The default travels as 1 or 0 too, and a stored integer other than 0 reads as true.
  return PreferenceStore::GetInt(saveKey, defaultValue ? 1 : 0) != 0;
}

void PlayerPrefsUtils::SetBool(const std::string& saveKey, bool value) { PreferenceStore::SetInt(saveKey, value ? 1 : 0); }

int64_t PlayerPrefsUtils::GetLong(const std::string& saveKey, int64_t defaultValue) {
  // Text, because the store's integers end at 2147483647 and a value such as 5000000000 would not
  // fit.
  return ParsedOrDefault<int64_t>(saveKey, defaultValue, InvariantFormat::ParseInt64);
}

void PlayerPrefsUtils::SetLong(const std::string& saveKey, int64_t value) {
  SetValueAsString(saveKey, InvariantFormat::FormatInt64(value));
}

uint64_t PlayerPrefsUtils::GetULong(const std::string& saveKey, uint64_t defaultValue) {
  // Has its own parser because values above 9223372036854775807 do not fit the signed form.
  return ParsedOrDefault<uint64_t>(saveKey, defaultValue, InvariantFormat::ParseUInt64);
}

void PlayerPrefsUtils::SetULong(const std::string& saveKey, uint64_t value) {
  SetValueAsString(saveKey, InvariantFormat::FormatUInt64(value));
}

double PlayerPrefsUtils::GetDouble(const std::string& saveKey, double defaultValue) {
  return ParsedOrDefault<double>(saveKey, defaultValue, InvariantFormat::ParseDouble);
}

void PlayerPrefsUtils::SetDouble(const std::string& saveKey, double value) {
  SetValueAsString(saveKey, InvariantFormat::FormatDouble(value));
}

DateTime PlayerPrefsUtils::GetDateTime(const std::string& key, const DateTime& defaultValue) {
  // Asking with a null default makes a missing key, or one of another kind, come back as null; an
  // empty text is treated the same way.
  const std::optional<std::string> text = GetString(key, std::nullopt);
  if (!text || text->empty()) return defaultValue;
  return InvariantFormat::ParseDateTime(*text).value_or(defaultValue);
}

void PlayerPrefsUtils::SetDateTime(const std::string& key, const DateTime& value) {
  PreferenceStore::SetString(key, InvariantFormat::FormatDateTime(value));
}

void PlayerPrefsUtils::SetDate(const std::string& key, const DateTime& value) {
  PreferenceStore::SetString(key, InvariantFormat::FormatDate(value));
}

int32_t PlayerPrefsUtils::GetInt(const std::string& key, int32_t defaultValue) {
  return PreferenceStore::GetInt(key, defaultValue);
}

void PlayerPrefsUtils::SetInt(const std::string& key, int32_t value) { PreferenceStore::SetInt(key, value); }

float PlayerPrefsUtils::GetFloat(const std::string& key, float defaultValue) {
  return PreferenceStore::GetFloat(key, defaultValue);
}

void PlayerPrefsUtils::SetFloat(const std::string& key, float value) { PreferenceStore::SetFloat(key, value); }

std::optional<std::string> PlayerPrefsUtils::GetString(const std::string& key,
                                                       const std::optional<std::string>& defaultValue) {
  // The store answers with the default for a missing key and for a key of
  // another kind; two different defaults tell those apart from a real text.
  const std::string first = PreferenceStore::GetString(key, "a");
  // A stored "a" answers "a" to both reads and is returned as real text; a missing key answers "a"
  // and then "b", so the default is given. Other texts, the empty one included, need just the
  // first read.
  if (first == "a" && PreferenceStore::GetString(key, "b") == "b") return defaultValue;
  return first;
}

void PlayerPrefsUtils::SetString(const std::string& key, const std::optional<std::string>& value) {
  // Null removes the key, so a later GetString gives its caller's default instead of an empty
  // text.
  if (value)
    PreferenceStore::SetString(key, *value);
  else
    PreferenceStore::DeleteKey(key);
}

bool PlayerPrefsUtils::Flush() { return PreferenceStore::Flush(); }

}  // namespace VeltoEngine
