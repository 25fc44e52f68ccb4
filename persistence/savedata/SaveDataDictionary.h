/*
 * Keeps each pair in two places: the map _dictImpl, which answers lookups and refuses duplicate
 * keys, and the base list, which holds the adding order and the text form. Adding, removing and
 * clearing change both, and a change made to one alone would let lookups and list drift apart.
 * Operations other than Delete call CheckInitLoad before they touch the map. TryParseKeyValuePair
 * and KeyValuePairToString are the two directions between a pair and its text, and both pick the
 * key's form from the list's current escaped state. Keys, Values, Items and CopyTo give pairs in
 * key order, not in adding order.
 */
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "persistence/savedata/ListTextEscaping.h"
#include "persistence/savedata/SaveDataList.h"

namespace VeltoEngine::SaveData {

// A dictionary kept in a save-data group as a persisted list of key-value
// pairs ("key:value;" per pair). The pair list keeps the order pairs were
// added in; the dictionary answers lookups. Value texts may hold the
// key/value separator as they stand. A key text that holds it puts the list
// in its escaped form, where a key's separators and escape characters are
// escaped, so any key comes back whole; in the plain form keys are read as
// they stand.
template <typename K, typename V>
class SaveDataDictionary : public SaveDataList<std::pair<K, V>> {
  using Base = SaveDataList<std::pair<K, V>>;

 public:
  using Pair = std::pair<K, V>;
  using DKeyToString = std::function<std::string(const K& key)>;
  using DValueToString = std::function<std::string(const V& value)>;
  using DTryParseKey = std::function<bool(const std::string& text, K& key)>;
  using DTryParseValue = std::function<bool(const std::string& text, V& value)>;

  static constexpr char DEFAULT_KEY_VALUE_SEPARATOR = ':';

  // Without the two ToString functions, keys and values fall back to detail::OrdinaryText. The
  // parse functions have no fallback: if either is empty, no stored pair can be parsed.
  SaveDataDictionary(const std::string& key, DTryParseKey tryParseKey, DTryParseValue tryParseValue,
                     DKeyToString keyToString = nullptr, DValueToString valueToString = nullptr,
                     char keyValueSeparator = DEFAULT_KEY_VALUE_SEPARATOR,
                     char keyValuePairSeparator = Base::DEFAULT_ITEM_SEPARATOR,
                     const std::string& nullStr = Base::DEFAULT_NULL_STR,
                     std::shared_ptr<SaveDataGroup> group = nullptr)
      : Base(key, keyValuePairSeparator, nullStr, std::move(group)) {
    Construct(std::move(tryParseKey), std::move(tryParseValue), std::move(keyToString), std::move(valueToString),
              keyValueSeparator);
  }
  SaveDataDictionary(const std::string& key, const std::string& groupID, DTryParseKey tryParseKey,
                     DTryParseValue tryParseValue, DKeyToString keyToString = nullptr,
                     DValueToString valueToString = nullptr, char keyValueSeparator = DEFAULT_KEY_VALUE_SEPARATOR,
                     char keyValuePairSeparator = Base::DEFAULT_ITEM_SEPARATOR,
                     const std::string& nullStr = Base::DEFAULT_NULL_STR)
      : Base(key, groupID, keyValuePairSeparator, nullStr) {
    Construct(std::move(tryParseKey), std::move(tryParseValue), std::move(keyToString), std::move(valueToString),
              keyValueSeparator);
  }

  // Replacements of the list's overridable operations.
  void Delete() override {
    // Needs no CheckInitLoad, since the pairs are dropped whether or not they were loaded.
    Base::Delete();
    _dictImpl.clear();
  }
  int Count() override {
    this->CheckInitLoad();
    return static_cast<int>(_dictImpl.size());
  }
  bool IsReadOnly() override {
    this->CheckInitLoad();
    return false;
  }
  void Add(const Pair& pair) override { Add(pair.first, pair.second); }
  void Clear() override {
    this->CheckInitLoad();
    _dictImpl.clear();
    Base::Clear();
  }
  bool Contains(const Pair& pair) override {
    this->CheckInitLoad();
    // Matches key and value together, so a present key with another value gives false; ContainsKey
    // tests the key alone.
    auto it = _dictImpl.find(pair.first);
    return it != _dictImpl.end() && it->second == pair.second;
  }
  void CopyTo(Pair* array, size_t arrayLength, size_t arrayIndex) override {
    this->CheckInitLoad();
    // The index is tested first because the sizes are unsigned: with it past the end, the
    // subtraction would wrap to a huge number and pass. With length 5 and index 3 there is room
    // for 2, so a dictionary of 3 pairs throws before anything is written.
    if (arrayIndex > arrayLength || arrayLength - arrayIndex < _dictImpl.size())
      throw std::out_of_range("SaveDataDictionary::CopyTo");
    for (const auto& entry : _dictImpl) array[arrayIndex++] = entry;
  }
  bool Remove(const Pair& pair) override {
    this->CheckInitLoad();
    auto it = _dictImpl.find(pair.first);
    if (it == _dictImpl.end() || !(it->second == pair.second)) return false;
    // Copied before the erase, which destroys the map's node, because the base list still needs
    // the whole pair to find its own entry.
    const Pair old = *it;
    _dictImpl.erase(it);
    Base::Remove(old);
    return true;
  }
  // The dictionary's pairs.
  const std::vector<Pair>& Items() override {
    this->CheckInitLoad();
    // Refilled at each call, so a reference returned earlier shows the new content and must not be
    // iterated across another call.
    _enumerationScratch.assign(_dictImpl.begin(), _dictImpl.end());
    return _enumerationScratch;
  }

  // Dictionary operations.
  const V& operator[](const K& key) {
    // Unlike std::map, a missing key throws here and is not inserted, so a lookup never changes
    // what is stored.
    this->CheckInitLoad();
    auto it = _dictImpl.find(key);
    if (it == _dictImpl.end()) throw std::out_of_range("SaveDataDictionary: key not found");
    return it->second;
  }
  void Set(const K& key, const V& value) {
    this->CheckInitLoad();
    // The old pair has to go first, as Add throws on a present key. A replaced key therefore moves
    // to the end of the persisted list: setting a in a, b leaves b, a. The result of Remove is
    // ignored because a new key is equally fine.
    Remove(key);
    Add(key, value);
  }
  std::vector<K> Keys() {
    this->CheckInitLoad();
    std::vector<K> keys;
    for (const auto& entry : _dictImpl) keys.push_back(entry.first);
    return keys;
  }
  std::vector<V> Values() {
    this->CheckInitLoad();
    std::vector<V> values;
    for (const auto& entry : _dictImpl) values.push_back(entry.second);
    return values;
  }
  bool ContainsKey(const K& key) {
    this->CheckInitLoad();
    return _dictImpl.contains(key);
  }
  void Add(const K& key, const V& value) {
    this->CheckInitLoad();
    // Checked before either container changes, so a refused duplicate leaves map and list as they
    // were.
    if (_dictImpl.contains(key)) throw std::invalid_argument("SaveDataDictionary: duplicate key");
    _dictImpl.emplace(key, value);
    Base::Add(Pair(key, value));
  }
  bool Remove(const K& key) {
    this->CheckInitLoad();
    auto it = _dictImpl.find(key);
    if (it == _dictImpl.end()) return false;
    const Pair old = *it;
    _dictImpl.erase(it);
    Base::Remove(old);
    return true;
  }
  bool TryGetValue(const K& key, V& value) {
    this->CheckInitLoad();
    auto it = _dictImpl.find(key);
    // On a miss the caller's value is left untouched.
    if (it == _dictImpl.end()) return false;
    value = it->second;
    return true;
  }

 protected:
  // Damaged stored data may name one key twice; the first pair is kept and
  // the later one is dropped with a logged error instead of failing the load.
  void AddLoaded(const Pair& pair) override {
    if (_dictImpl.contains(pair.first)) {
      engine::Log::Error(std::string(Base::LOG_TAG) + "LoadList: Dropped pair with a key already loaded");
      return;
    }
    // Goes through Add so that a loaded pair enters both the map and the base list.
    Add(pair.first, pair.second);
  }

  // Tells the list whether this pair forces the escaped form. With ':' as separator, key "a:b" and
  // value "1" would read "a:b:1" in plain form and come back as key "a" with value "b:1". A
  // separator in the value does not matter, since parsing splits at the first one.
  bool ItemNeedsEscapedText(const Pair& pair) const override {
    return EscapesKeys() && KeyText(pair.first).find(_keyValueSeparator) != std::string::npos;
  }

 private:
  void Construct(DTryParseKey tryParseKey, DTryParseValue tryParseValue, DKeyToString keyToString,
                 DValueToString valueToString, char keyValueSeparator) {
    // Both functions capture this, so they serve only the object at this address. They read the
    // separator and the parsers when called, which is why those may be set after them.
    this->SetItemStringFunctions([this](const std::string& text, Pair& pair) { return TryParseKeyValuePair(text, pair); },
                                 [this](const Pair& pair) { return KeyValuePairToString(pair); });
    _keyValueSeparator = keyValueSeparator;
    _keyToString = std::move(keyToString);
    _valueToString = std::move(valueToString);
    _tryParseKey = std::move(tryParseKey);
    _tryParseValue = std::move(tryParseValue);
  }

  // Keys are escaped in the list's escaped form, unless the key/value
  // separator is the escape character itself.
  bool EscapesKeys() const { return CanEscapeListText(_keyValueSeparator); }

  bool TryParseKeyValuePair(const std::string& text, Pair& pair) const {
    // Cleared first, so a failed parse leaves a default pair and never a half-filled one. K and V
    // must be default constructible for this.
    pair = Pair{};
    if (text.empty()) return false;
    const bool escapedKey = this->_pIsEscapedText() && EscapesKeys();
    // Plain text splits at the first separator: "pos:1:2" gives key "pos" and value "1:2". In the
    // escaped form, separators inside the key are skipped. A text without a separator is refused,
    // while ":5" passes an empty key text to the key parser.
    const size_t at = escapedKey ? FindUnescaped(text, _keyValueSeparator) : text.find(_keyValueSeparator);
    if (at == std::string::npos) return false;
    K key{};
    V value{};
    const std::string_view keyText = std::string_view(text).substr(0, at);
    if (!_tryParseKey || !_tryParseKey(escapedKey ? Unescape(keyText) : std::string(keyText), key)) return false;
    // The value is handed over as it stands, because only keys are escaped at this level.
    if (!_tryParseValue || !_tryParseValue(text.substr(at + 1), value)) return false;
    pair = Pair(std::move(key), std::move(value));
    return true;
  }

  std::string KeyValuePairToString(const Pair& pair) const {
    std::string text;
    // Must use the same condition as TryParseKeyValuePair, or keys would be written in one form
    // and read in the other.
    if (this->_pIsEscapedText() && EscapesKeys())
      AppendEscaped(text, KeyText(pair.first), _keyValueSeparator);
    else
      text = KeyText(pair.first);
    text.push_back(_keyValueSeparator);
    text += ValueText(pair.second);
    return text;
  }

  std::string KeyText(const K& key) const {
    if (_keyToString) return _keyToString(key);
    auto text = detail::OrdinaryText(key);
    // An empty result from OrdinaryText is written as the list's null text.
    return text ? *text : this->_pNullStr();
  }
  std::string ValueText(const V& value) const {
    if (_valueToString) return _valueToString(value);
    auto text = detail::OrdinaryText(value);
    return text ? *text : this->_pNullStr();
  }

  // Ordered by K's operator<, which also decides when two keys count as the same.
  std::map<K, V> _dictImpl;
  char _keyValueSeparator = DEFAULT_KEY_VALUE_SEPARATOR;
  DKeyToString _keyToString;
  DValueToString _valueToString;
  DTryParseKey _tryParseKey;
  DTryParseValue _tryParseValue;
  std::vector<Pair> _enumerationScratch;
};

}  // namespace VeltoEngine::SaveData
