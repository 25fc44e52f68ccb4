#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Writes and reads flat texts made of separators alone: key/value pairs
// joined by a pair separator, pairs grouped into records by a record
// separator, and lists of objects joined by a list separator. There is no
// escaping and no quoting: a separator inside a key or a value splits the
// text when it is read back. Texts are UTF-8; a separator is one character
// (code point). An instance reuses one text builder, so it serves one call
// at a time.
class SimpleDataSerializer {
 public:
  using Text = std::optional<std::string>;  // none stands for a null text

  static constexpr const char* LOG_TAG = "[SimpleDataSerializer] ";
  static constexpr char32_t DEFAULT_RECORD_SEPARATOR = U'#';
  static constexpr char32_t DEFAULT_PAIR_SEPARATOR = U';';
  static constexpr char32_t DEFAULT_KEY_VALUE_SEPARATOR = U'=';
  static constexpr char32_t DEFAULT_LIST_SEPARATOR = U'\u00AC';
  static constexpr char32_t INVALID_SEPARATOR = U'\0';

  using DGetPairKey = std::function<Text(int pairIdx)>;
  using DGetPairValue = std::function<Text(int pairIdx)>;
  using DGetRecordPairCount = std::function<int(int recordIdx)>;
  using DGetRecordKey = std::function<Text(int recordIdx, int pairIdx)>;
  using DGetRecordValue = std::function<Text(int recordIdx, int pairIdx)>;
  using DOnKeyValue = std::function<void(const std::string& key, const Text& value)>;
  using DSetCount = std::function<void(int count)>;
  using DSetPair = std::function<void(int pairIdx, const std::string& key, const Text& value)>;
  using DSetRecordPairCount = std::function<void(int recordIdx, int pairCount)>;
  using DSetRecordPair = std::function<void(int recordIdx, int pairIdx, const std::string& key, const Text& value)>;

  // One property of an object written and read by position.
  struct SerializableProperty {
    using DSerialize = std::function<Text()>;
    using DDeserialize = std::function<void(const Text& serializedValue)>;

    SerializableProperty(std::string key, DSerialize serialize, DDeserialize deserialize)
        : _key(std::move(key)), _serialize(std::move(serialize)), _deserialize(std::move(deserialize)) {}

    std::string _key;
    DSerialize _serialize;
    DDeserialize _deserialize;
  };

  // An object written and read through its list of properties.
  class ISerializable {
   public:
    virtual ~ISerializable() = default;
    virtual const std::vector<SerializableProperty>& GetKeySerializableProperties() = 0;
  };

  // '#', ';', '=' and no null token (or the given one).
  SimpleDataSerializer();
  explicit SimpleDataSerializer(Text nullValue);
  // No record separator (INVALID_SEPARATOR): every text is one record.
  SimpleDataSerializer(char32_t pairSeparator, char32_t keyValueSeparator, Text nullValue);
  SimpleDataSerializer(char32_t recordSeparator, char32_t pairSeparator, char32_t keyValueSeparator, Text nullValue);

  // Building blocks with explicit separators.
  static void SerializeKeyValue(const std::string& key, const Text& value, char32_t keyValueSeparator,
                                const Text& nullValue, std::string& sb);
  // Appends the pairs; does not clear the builder.
  static void SerializePairs(int pairCount, const DGetPairKey& getKey, const DGetPairValue& getValue,
                             char32_t pairSeparator, char32_t keyValueSeparator, const Text& nullValue,
                             std::string& sb);
  // Clears the builder, then appends the records.
  static void SerializeRecords(int recordCount, const DGetRecordPairCount& getPairCount, const DGetRecordKey& getKey,
                               const DGetRecordValue& getValue, char32_t recordSeparator, char32_t pairSeparator,
                               char32_t keyValueSeparator, const Text& nullValue, std::string& sb);
  static void DeserializeKeyValue(const Text& serialized, const DOnKeyValue& onPair, char32_t keyValueSeparator,
                                  const Text& nullValue);
  static void DeserializePairs(const Text& serialized, const DSetCount& setPairCount, const DSetPair& setPair,
                               char32_t pairSeparator, char32_t keyValueSeparator, const Text& nullValue);
  static void DeserializeRecords(const Text& serialized, const DSetCount& setRecordCount,
                                 const DSetRecordPairCount& setPairCount, const DSetRecordPair& setPair,
                                 char32_t recordSeparator, char32_t pairSeparator, char32_t keyValueSeparator,
                                 const Text& nullValue);

  // With the instance's separators and null token.
  std::string SerializePairs(int pairCount, const DGetPairKey& getKey, const DGetPairValue& getValue);
  std::string SerializeRecords(int recordCount, const DGetRecordPairCount& getPairCount, const DGetRecordKey& getKey,
                               const DGetRecordValue& getValue);
  void DeserializePairs(const Text& serialized, const DSetCount& setPairCount, const DSetPair& setPair) const;
  void DeserializeRecords(const Text& serialized, const DSetCount& setRecordCount,
                          const DSetRecordPairCount& setPairCount, const DSetRecordPair& setPair) const;
  std::string SerializeProperties(const std::vector<SerializableProperty>& properties,
                                  std::optional<char32_t> pairSeparator = std::nullopt,
                                  std::optional<char32_t> keyValueSeparator = std::nullopt);
  // Hands the value of the pair at position i to property i; the keys in
  // the text are not consulted, and pairs beyond the list are ignored.
  void DeserializeProperties(const std::vector<SerializableProperty>& properties, const Text& serialized,
                             std::optional<char32_t> pairSeparator = std::nullopt,
                             std::optional<char32_t> keyValueSeparator = std::nullopt) const;

  // Objects, with a serializer made with no arguments.
  static std::string Serialize(ISerializable& object);
  template <typename T>
  static T Deserialize(const Text& serialized) {
    static_assert(std::is_base_of_v<ISerializable, T> && std::is_default_constructible_v<T>);
    T object;
    SimpleDataSerializer().DeserializeProperties(object.GetKeySerializableProperties(), serialized);
    return object;
  }
  static std::string SerializeList(const std::vector<ISerializable*>& list,
                                   std::optional<char32_t> pairSeparator = std::nullopt,
                                   std::optional<char32_t> keyValueSeparator = std::nullopt,
                                   std::optional<char32_t> listSeparator = std::nullopt);
  template <typename T>
  static std::vector<T> DeserializeList(const Text& serialized, std::optional<char32_t> pairSeparator = std::nullopt,
                                        std::optional<char32_t> keyValueSeparator = std::nullopt,
                                        std::optional<char32_t> listSeparator = std::nullopt) {
    static_assert(std::is_base_of_v<ISerializable, T> && std::is_default_constructible_v<T>);
    std::vector<T> out;
    if (!serialized || serialized->empty()) return out;
    const std::vector<std::string_view> parts = Split(*serialized, listSeparator.value_or(DEFAULT_LIST_SEPARATOR));
    out.resize(parts.size());
    SimpleDataSerializer serializer;
    for (size_t i = 0; i < parts.size(); ++i)
      serializer.DeserializeProperties(out[i].GetKeySerializableProperties(), std::string(parts[i]), pairSeparator,
                                       keyValueSeparator);
    return out;
  }

  // The text split at every separator, empty parts kept.
  static std::vector<std::string_view> Split(std::string_view text, char32_t separator);
  // A separator character as UTF-8.
  static std::string SeparatorText(char32_t separator);

 private:
  char32_t _recordSeparator;
  char32_t _pairSeparator;
  char32_t _keyValueSeparator;
  Text _nullValue;
  std::string _sb;
};
