#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/PreferenceStore.h"
#include "persistence/time/DateTime.h"

namespace VeltoEngine {

// Stored forms, in the preference store, of the value types it cannot hold
// natively. The store keeps 32-bit integers, 32-bit floats and texts; bools
// become the integers 1 and 0, and 64-bit integers, doubles and date-times
// become fixed, locale-free texts (see InvariantFormat). The save data's
// preference-store backend uses the same forms, so a value has one stored
// form whichever path wrote it.
class PlayerPrefsUtils {
 public:
  template <typename T>
  using TryParseValue = std::function<bool(std::string_view text, T& value)>;

  static bool GetBool(const std::string& saveKey, bool defaultValue);
  static void SetBool(const std::string& saveKey, bool value);
  static int64_t GetLong(const std::string& saveKey, int64_t defaultValue);
  static void SetLong(const std::string& saveKey, int64_t value);
  static uint64_t GetULong(const std::string& saveKey, uint64_t defaultValue);
  static void SetULong(const std::string& saveKey, uint64_t value);
  static double GetDouble(const std::string& saveKey, double defaultValue);
  static void SetDouble(const std::string& saveKey, double value);
  static DateTime GetDateTime(const std::string& key, const DateTime& defaultValue);
  static void SetDateTime(const std::string& key, const DateTime& value);
  static void SetDate(const std::string& key, const DateTime& value);

  // The store's own kinds, in the getter and setter shapes of preference
  // values. A text setting may be null: a null text is no key at all, so it
  // reads back as the caller's default.
  static int32_t GetInt(const std::string& key, int32_t defaultValue);
  static void SetInt(const std::string& key, int32_t value);
  static float GetFloat(const std::string& key, float defaultValue);
  static void SetFloat(const std::string& key, float value);
  static std::optional<std::string> GetString(const std::string& key, const std::optional<std::string>& defaultValue);
  static void SetString(const std::string& key, const std::optional<std::string>& value);

  // The parsed text under the key; the default when the key is missing (the
  // parser is not called then) or the text does not parse. A key that holds
  // no text reads as the empty text.
  template <typename T>
  static T GetStringAsValue(const std::string& saveKey, T defaultValue, const TryParseValue<T>& tryParseFunc) {
    if (!engine::PreferenceStore::HasKey(saveKey)) return defaultValue;
    const std::string text = engine::PreferenceStore::GetString(saveKey, "");
    T parsed{};
    return tryParseFunc && tryParseFunc(text, parsed) ? parsed : defaultValue;
  }
  static void SetValueAsString(const std::string& saveKey, std::string_view text) {
    engine::PreferenceStore::SetString(saveKey, text);
  }

  // Makes everything written so far durable; false when the store could not
  // be written (the changes then stay pending for the next flush).
  static bool Flush();
};

}  // namespace VeltoEngine
