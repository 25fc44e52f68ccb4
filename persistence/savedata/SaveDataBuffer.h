#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "persistence/savedata/ISaveDataBackend.h"

namespace VeltoEngine::SaveData {

// A save-data backend held wholly in memory that turns into one text (the
// buffer text) and back. Loading and saving are handed to a handler that
// decides where the text goes.
//
// Buffer text: "SaveDataBuffer:SIMPLE:" then key=TYPE~value pairs joined by
// "&"; string values are URL-escaped. Keys holding "&", "=" or "~" would
// break the pair structure, so writes under such keys are refused with a
// logged error.
class SaveDataBuffer : public ISaveDataBackend {
 public:
  enum class EValueTypeID { NULL_ = 0, BOOL = 1, INT = 2, LONG = 3, ULONG = 4, FLOAT = 5, DOUBLE = 6, STRING = 7 };
  enum class ESerializeType { NULL_ = 0, SIMPLE = 1, JSON = 2 };

  struct TypeAndValue {
    EValueTypeID _type = EValueTypeID::NULL_;
    std::variant<std::monostate, bool, int32_t, int64_t, uint64_t, float, double, std::string> _value;
    static TypeAndValue NULL_VALUE() { return {}; }
  };

  class ILoadSaveHandler {
   public:
    virtual ~ILoadSaveHandler() = default;
    virtual void Load(SaveDataBuffer& buffer, const DOnLoadSaveResult& onResult) = 0;
    virtual void Save(SaveDataBuffer& buffer, const DOnLoadSaveResult& onResult) = 0;
  };

  static constexpr const char* LOG_TAG = "[SaveDataBuffer] ";
  static constexpr const char* SERIALIZED_DATA_HEADER_PREFIX = "SaveDataBuffer:";
  static constexpr char SERIALIZED_DATA_HEADER_TERMINATOR = ':';
  static constexpr const char* SERIALIZED_NULL = "null";
  static constexpr char TYPE_VALUE_SEPARATOR = '~';

  // A buffer without a handler reports every load and save as failed.
  SaveDataBuffer(std::string bufferId, ILoadSaveHandler* loadSaveHandler);

  const std::string& _pBufferId() const { return _bufferId; }

  std::string _pSaveDataBackendId() const override { return SERIALIZED_DATA_HEADER_PREFIX + _bufferId; }
  bool _pIsAccessible() const override { return true; }
  // Always accessible: subscribing is misuse (std::logic_error).
  void AddOnAccessibleStateChanged(const AccessibleStateHandler& handler) override;
  void RemoveOnAccessibleStateChanged(const AccessibleStateHandler& handler) override;

  bool HasKey(const std::string& key) override { return _keyValuePairs.contains(key); }
  bool GetBool(const std::string& key, bool defaultValue) override { return GetValue(key, defaultValue); }
  int32_t GetInt(const std::string& key, int32_t defaultValue) override { return GetValue(key, defaultValue); }
  int64_t GetLong(const std::string& key, int64_t defaultValue) override { return GetValue(key, defaultValue); }
  uint64_t GetULong(const std::string& key, uint64_t defaultValue) override { return GetValue(key, defaultValue); }
  float GetFloat(const std::string& key, float defaultValue) override { return GetValue(key, defaultValue); }
  double GetDouble(const std::string& key, double defaultValue) override { return GetValue(key, defaultValue); }
  std::optional<std::string> GetString(const std::string& key,
                                       const std::optional<std::string>& defaultValue) override;
  void SetBool(const std::string& key, bool value) override { SetValue(key, EValueTypeID::BOOL, value); }
  void SetInt(const std::string& key, int32_t value) override { SetValue(key, EValueTypeID::INT, value); }
  void SetLong(const std::string& key, int64_t value) override { SetValue(key, EValueTypeID::LONG, value); }
  void SetULong(const std::string& key, uint64_t value) override { SetValue(key, EValueTypeID::ULONG, value); }
  void SetFloat(const std::string& key, float value) override { SetValue(key, EValueTypeID::FLOAT, value); }
  void SetDouble(const std::string& key, double value) override { SetValue(key, EValueTypeID::DOUBLE, value); }
  void SetString(const std::string& key, const std::string& value) override {
    SetValue(key, EValueTypeID::STRING, value);
  }
  void DeleteKey(const std::string& key) override { _keyValuePairs.erase(key); }
  void Load(const DOnLoadSaveResult& onResult) override;
  void Save(const DOnLoadSaveResult& onResult) override;

  void Clear() { _keyValuePairs.clear(); }
  std::string Serialize() const;
  // Replaces the table from a buffer text; a bad header or form changes
  // nothing; bad pairs are dropped one by one (all logged). False when the
  // text was refused as a whole.
  bool Deserialize(const std::string& text);
  // Stores a null string (only a buffer text can hold one otherwise).
  void SetNullString(const std::string& key) { _keyValuePairs[key] = TypeAndValue{EValueTypeID::STRING, {}}; }

  static std::string UrlEscape(const std::string& text);
  static std::string UrlUnescape(const std::string& text);
  static bool IsKeySafe(const std::string& key);

 private:
  template <typename T>
  T GetValue(const std::string& key, const T& defaultValue) const {
    auto it = _keyValuePairs.find(key);
    if (it == _keyValuePairs.end()) return defaultValue;
    const T* value = std::get_if<T>(&it->second._value);
    return value ? *value : defaultValue;
  }
  template <typename T>
  void SetValue(const std::string& key, EValueTypeID type, const T& value);

  static std::optional<TypeAndValue> DeserializeTypeAndValue(const std::optional<std::string>& text);
  static std::string SerializeTypeAndValue(const TypeAndValue& typeAndValue);
  static bool StripSerializedDataHeader(const std::string& text, ESerializeType& type, std::string& body);

  ILoadSaveHandler* _loadSaveHandler;
  std::map<std::string, TypeAndValue> _keyValuePairs;
  std::string _bufferId;
};

const char* ToString(SaveDataBuffer::EValueTypeID type);
const char* ToString(SaveDataBuffer::ESerializeType type);

}  // namespace VeltoEngine::SaveData
