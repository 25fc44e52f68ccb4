/*
 * Builds separator-joined text from values fetched through callbacks, and takes such text apart by
 * handing each piece to callbacks. The static functions do the work in layers, records calling
 * pairs and pairs calling single key/values, in both directions. The instance methods supply the
 * stored separators and null token, and the ones that write share one builder string. Objects go
 * through the same pair layer by way of their property lists, matched by position when read.
 */
#include "persistence/serialization/SimpleDataSerializer.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

namespace {

constexpr char QUOTE = '"';

}  // namespace

// Without a null token, pairs whose value is none are left out of the text.
SimpleDataSerializer::SimpleDataSerializer() : SimpleDataSerializer(std::nullopt) {}

SimpleDataSerializer::SimpleDataSerializer(Text nullValue)
    : SimpleDataSerializer(DEFAULT_RECORD_SEPARATOR, DEFAULT_PAIR_SEPARATOR, DEFAULT_KEY_VALUE_SEPARATOR,
                           std::move(nullValue)) {}

SimpleDataSerializer::SimpleDataSerializer(char32_t pairSeparator, char32_t keyValueSeparator, Text nullValue)
    : SimpleDataSerializer(INVALID_SEPARATOR, pairSeparator, keyValueSeparator, std::move(nullValue)) {}

SimpleDataSerializer::SimpleDataSerializer(char32_t recordSeparator, char32_t pairSeparator,
                                           char32_t keyValueSeparator, Text nullValue)
    : _recordSeparator(recordSeparator),
      _pairSeparator(pairSeparator),
      _keyValueSeparator(keyValueSeparator),
      _nullValue(std::move(nullValue)) {}

// The result can be longer than one byte: the default list separator U+00AC takes two.
std::string SimpleDataSerializer::SeparatorText(char32_t c) {
  std::string out;
  engine::ui::AppendUtf8(out, static_cast<uint32_t>(c));
  return out;
}

// The parts are views into the given text, which must outlive them. There is one part more than
// there are separators, so empty text gives a single empty part. The separator text must not be
// empty, or the search would match at the same place forever.
std::vector<std::string_view> SimpleDataSerializer::Split(std::string_view text, char32_t separator) {
  const std::string sep = SeparatorText(separator);
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    // Skips the whole encoded separator, not one byte, so no part starts in the middle of a
    // character.
    start = at + sep.size();
  }
}

// With neither a value nor a null token this writes the key and separator alone, which reads back
// as an empty text, not as none. SerializePairs filters out that case before calling.
void SimpleDataSerializer::SerializeKeyValue(const std::string& key, const Text& value, char32_t keyValueSeparator,
                                             const Text& nullValue, std::string& sb) {
  sb += key;
  sb += SeparatorText(keyValueSeparator);
  if (value)
    sb += *value;
  else if (nullValue)
    sb += *nullValue;
}

void SimpleDataSerializer::SerializePairs(int pairCount, const DGetPairKey& getKey, const DGetPairValue& getValue,
                                          char32_t pairSeparator, char32_t keyValueSeparator, const Text& nullValue,
                                          std::string& sb) {
  if (!getKey || !getValue) return;
  // A flag is needed because pairs can be skipped: testing the index would put a separator in
  // front of the first pair written whenever pair 0 was left out.
  bool first = true;
  for (int i = 0; i < pairCount; ++i) {
    const Text key = getKey(i);
    if (!key) continue;
    const Text value = getValue(i);
    // A skipped pair leaves no gap in the text, so the pairs after it move up one position. A null
    // token keeps every pair with a key in place.
    if (!value && !nullValue) continue;
    if (!first) sb += SeparatorText(pairSeparator);
    first = false;
    SerializeKeyValue(*key, value, keyValueSeparator, nullValue, sb);
  }
}

void SimpleDataSerializer::SerializeRecords(int recordCount, const DGetRecordPairCount& getPairCount,
                                            const DGetRecordKey& getKey, const DGetRecordValue& getValue,
                                            char32_t recordSeparator, char32_t pairSeparator,
                                            char32_t keyValueSeparator, const Text& nullValue, std::string& sb) {
  // Clearing comes before the callback check, so a missing callback yields empty text and not the
  // previous result.
  sb.clear();
  if (!getPairCount || !getKey || !getValue) return;
  for (int r = 0; r < recordCount; ++r) {
    // Every record keeps its place even when it has no pairs: with the default separators, an
    // empty middle record gives "a=1##b=2".
    if (r > 0) sb += SeparatorText(recordSeparator);
    SerializePairs(
        getPairCount(r), [&](int p) { return getKey(r, p); }, [&](int p) { return getValue(r, p); }, pairSeparator,
        keyValueSeparator, nullValue, sb);
  }
}

void SimpleDataSerializer::DeserializeKeyValue(const Text& serialized, const DOnKeyValue& onPair,
                                               char32_t keyValueSeparator, const Text& nullValue) {
  // Empty text is passed over without an error, so a trailing pair separator does no harm.
  if (!serialized || serialized->empty()) return;
  const std::vector<std::string_view> parts = Split(*serialized, keyValueSeparator);
  // Exactly one separator is required. Both "a" and "a=b=c" are logged and dropped, and the
  // callback is not called for them.
  if (parts.size() != 2) {
    engine::Log::Error(std::string(LOG_TAG) + "DeserializeKeyValue: Failed to split key-value: " + *serialized +
                       ", sep=" + SeparatorText(keyValueSeparator));
    return;
  }
  Text value = std::string(parts[1]);
  // A genuine value equal to the null token also comes back as none, so the token has to be a text
  // no real value uses.
  if (nullValue && *value == *nullValue) value.reset();
  if (onPair) onPair(std::string(parts[0]), value);
}

void SimpleDataSerializer::DeserializePairs(const Text& serialized, const DSetCount& setPairCount,
                                            const DSetPair& setPair, char32_t pairSeparator,
                                            char32_t keyValueSeparator, const Text& nullValue) {
  if (!serialized || serialized->empty()) {
    // The zero count is still reported, so a receiver can reset its storage for null or empty
    // text.
    if (setPairCount) setPairCount(0);
    return;
  }
  const std::vector<std::string_view> parts = Split(*serialized, pairSeparator);
  // Sent before any pair, so a receiver can make room first. It counts empty and malformed parts
  // too: "a=1;;b=2" reports 3, but pairs arrive only for positions 0 and 2.
  if (setPairCount) setPairCount(static_cast<int>(parts.size()));
  for (size_t i = 0; i < parts.size(); ++i) {
    const int index = static_cast<int>(i);
    DeserializeKeyValue(
        std::string(parts[i]),
        [&](const std::string& key, const Text& value) {
          if (setPair) setPair(index, key, value);
        },
        keyValueSeparator, nullValue);
  }
}

void SimpleDataSerializer::DeserializeRecords(const Text& serialized, const DSetCount& setRecordCount,
                                              const DSetRecordPairCount& setPairCount, const DSetRecordPair& setPair,
                                              char32_t recordSeparator, char32_t pairSeparator,
                                              char32_t keyValueSeparator, const Text& nullValue) {
  if (!serialized || serialized->empty()) {
    if (setRecordCount) setRecordCount(0);
    return;
  }
  const std::vector<std::string_view> records = Split(*serialized, recordSeparator);
  // As with pairs, the count comes first and includes empty records, each of which then reports a
  // pair count of 0.
  if (setRecordCount) setRecordCount(static_cast<int>(records.size()));
  for (size_t r = 0; r < records.size(); ++r) {
    const int recordIdx = static_cast<int>(r);
    // The lambdas add the record index to the pair layer's callbacks. Capturing by reference is
    // fine because they are used only during this call.
    DeserializePairs(
        std::string(records[r]),
        [&](int count) {
          if (setPairCount) setPairCount(recordIdx, count);
        },
        [&](int pairIdx, const std::string& key, const Text& value) {
          if (setPair) setPair(recordIdx, pairIdx, key, value);
        },
        pairSeparator, keyValueSeparator, nullValue);
  }
}

std::string SimpleDataSerializer::SerializePairs(int pairCount, const DGetPairKey& getKey,
                                                 const DGetPairValue& getValue) {
  // The static overload appends, so text from the previous call has to be removed first.
  _sb.clear();
  SerializePairs(pairCount, getKey, getValue, _pairSeparator, _keyValueSeparator, _nullValue, _sb);
  return _sb;
}

std::string SimpleDataSerializer::SerializeRecords(int recordCount, const DGetRecordPairCount& getPairCount,
                                                   const DGetRecordKey& getKey, const DGetRecordValue& getValue) {
  // No clearing here, since the static overload does it.
  SerializeRecords(recordCount, getPairCount, getKey, getValue, _recordSeparator, _pairSeparator,
                   _keyValueSeparator, _nullValue, _sb);
  return _sb;
}

void SimpleDataSerializer::DeserializePairs(const Text& serialized, const DSetCount& setPairCount,
                                            const DSetPair& setPair) const {
  DeserializePairs(serialized, setPairCount, setPair, _pairSeparator, _keyValueSeparator, _nullValue);
}

void SimpleDataSerializer::DeserializeRecords(const Text& serialized, const DSetCount& setRecordCount,
                                              const DSetRecordPairCount& setPairCount,
                                              const DSetRecordPair& setPair) const {
  DeserializeRecords(serialized, setRecordCount, setPairCount, setPair, _recordSeparator, _pairSeparator,
                     _keyValueSeparator, _nullValue);
}

std::string SimpleDataSerializer::SerializeProperties(const std::vector<SerializableProperty>& properties,
                                                      std::optional<char32_t> pairSeparator,
                                                      std::optional<char32_t> keyValueSeparator) {
  // The separators passed in apply to this call only; the stored ones stand in for those not
  // given. A property without a serialize function counts as having no value.
  _sb.clear();
  SerializePairs(
      static_cast<int>(properties.size()), [&](int i) -> Text { return properties[i]._key; },
      [&](int i) -> Text { return properties[i]._serialize ? properties[i]._serialize() : Text(); },
      pairSeparator.value_or(_pairSeparator), keyValueSeparator.value_or(_keyValueSeparator), _nullValue, _sb);
  return _sb;
}

void SimpleDataSerializer::DeserializeProperties(const std::vector<SerializableProperty>& properties,
                                                 const Text& serialized, std::optional<char32_t> pairSeparator,
                                                 std::optional<char32_t> keyValueSeparator) const {
  // No count callback is needed because the property list is already sized. Properties for which
  // the text has no pair are not touched and keep what they held.
  DeserializePairs(
      serialized, nullptr,
      [&](int i, const std::string&, const Text& value) {
        if (i < 0 || static_cast<size_t>(i) >= properties.size()) return;
        const SerializableProperty& property = properties[static_cast<size_t>(i)];
        if (!property._deserialize) return;
        // A failure in one property is logged and the remaining ones are still read. Exceptions
        // not derived from std::exception pass through to the caller.
        try {
          property._deserialize(value);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string(LOG_TAG) +
                             " An exception was thrown in SerializableProperty._deserialize(): key = " + QUOTE +
                             property._key + QUOTE + ", serialized value = " + QUOTE + value.value_or("") + QUOTE +
                             ". The exception was:");
          engine::Log::Error(std::string(LOG_TAG) + " " + e.what());
        }
      },
      pairSeparator.value_or(_pairSeparator), keyValueSeparator.value_or(_keyValueSeparator), _nullValue);
}

// A temporary serializer with default settings is used, matching the one Deserialize creates.
std::string SimpleDataSerializer::Serialize(ISerializable& object) {
  return SimpleDataSerializer().SerializeProperties(object.GetKeySerializableProperties());
}

std::string SimpleDataSerializer::SerializeList(const std::vector<ISerializable*>& list,
                                                std::optional<char32_t> pairSeparator,
                                                std::optional<char32_t> keyValueSeparator,
                                                std::optional<char32_t> listSeparator) {
  // One serializer serves all elements, because SerializeProperties clears the builder on each
  // call and returns its own copy.
  SimpleDataSerializer serializer;
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += SeparatorText(listSeparator.value_or(DEFAULT_LIST_SEPARATOR));
    // A null pointer adds nothing, but its separator is still written, so later elements keep
    // their index and DeserializeList makes a default object there. A list holding a single null
    // pointer gives the same empty text as an empty list.
    if (list[i]) out += serializer.SerializeProperties(list[i]->GetKeySerializableProperties(), pairSeparator,
                                                       keyValueSeparator);
  }
  return out;
}
