#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "persistence/savedata/ListTextEscaping.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/savedata/SaveDataValue.h"
#include "persistence/serialization/InvariantFormat.h"

namespace VeltoEngine::SaveData {

namespace detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};

// The ordinary text of an item; none for an absent item (an empty optional
// or a null pointer). Numbers use the invariant form.
template <typename T>
std::optional<std::string> OrdinaryText(const T& item) {
  if constexpr (IsOptional<T>::value) {
    if (!item) return std::nullopt;
    return OrdinaryText(*item);
  } else if constexpr (std::is_pointer_v<T>) {
    if (!item) return std::nullopt;
    return OrdinaryText(*item);
  } else if constexpr (std::is_same_v<T, bool>) {
    return InvariantFormat::FormatBool(item);
  } else if constexpr (std::is_same_v<T, float>) {
    return InvariantFormat::FormatFloat(item);
  } else if constexpr (std::is_floating_point_v<T>) {
    return InvariantFormat::FormatDouble(static_cast<double>(item));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return InvariantFormat::FormatInt64(static_cast<int64_t>(item));
  } else if constexpr (std::is_integral_v<T>) {
    return InvariantFormat::FormatUInt64(static_cast<uint64_t>(item));
  } else if constexpr (std::is_constructible_v<std::string, const T&>) {
    return std::string(item);
  } else {
    // A type without a text form of its own needs an item-to-text function.
    return std::nullopt;
  }
}

}  // namespace detail

// A list of items kept in one text value (the list text) under one key of a
// save-data group. It fills itself from the stored text at its first use
// after the save data has loaded and at every later loaded event, and writes
// itself back at every save of the save data.
//
// The list text is every item's text followed by the separator, stored as
// it stands while that carries every item; a list with an empty item, or an
// item whose text holds the separator, is stored in the escaped form (see
// ListTextEscaping.h), so such items come back whole and in place.
template <typename T>
class SaveDataList {
 public:
  using DItemToString = std::function<std::string(const T& item)>;
  using DTryParseItem = std::function<bool(const std::string& text, T& item)>;

  static constexpr char DEFAULT_ITEM_SEPARATOR = ';';
  static constexpr const char* DEFAULT_NULL_STR = "null";
  static constexpr const char* LOG_TAG = "[SaveDataList] ";

  SaveDataList(const std::string& key, DTryParseItem tryParseItem, DItemToString itemToString = nullptr,
               char separator = DEFAULT_ITEM_SEPARATOR, std::string nullStr = DEFAULT_NULL_STR,
               std::shared_ptr<SaveDataGroup> group = nullptr)
      : SaveDataList(key, separator, std::move(nullStr), std::move(group)) {
    SetItemStringFunctions(std::move(tryParseItem), std::move(itemToString));
  }
  SaveDataList(const std::string& key, const std::string& groupID, DTryParseItem tryParseItem,
               DItemToString itemToString = nullptr, char separator = DEFAULT_ITEM_SEPARATOR,
               std::string nullStr = DEFAULT_NULL_STR)
      : SaveDataList(key, groupID, separator, std::move(nullStr)) {
    SetItemStringFunctions(std::move(tryParseItem), std::move(itemToString));
  }

  virtual ~SaveDataList() = default;
  SaveDataList(const SaveDataList&) = delete;
  SaveDataList& operator=(const SaveDataList&) = delete;

  T& operator[](size_t index) {
    CheckInitLoad();
    return _listImpl.at(index);
  }
  void Set(size_t index, const T& item) {
    CheckInitLoad();
    _listImpl.at(index) = item;
  }
  // The index of the first equal item, -1 when none.
  int IndexOf(const T& item) {
    CheckInitLoad();
    for (size_t i = 0; i < _listImpl.size(); ++i)
      if (_listImpl[i] == item) return static_cast<int>(i);
    return -1;
  }
  void Insert(size_t index, const T& item) {
    CheckInitLoad();
    if (index > _listImpl.size()) throw std::out_of_range("SaveDataList::Insert");
    _listImpl.insert(_listImpl.begin() + static_cast<std::ptrdiff_t>(index), item);
  }
  void RemoveAt(size_t index) {
    CheckInitLoad();
    if (index >= _listImpl.size()) throw std::out_of_range("SaveDataList::RemoveAt");
    _listImpl.erase(_listImpl.begin() + static_cast<std::ptrdiff_t>(index));
  }

  virtual void Delete() {
    _listImpl.clear();
    _saveDataString.Delete();
  }
  virtual int Count() {
    CheckInitLoad();
    return static_cast<int>(_listImpl.size());
  }
  virtual bool IsReadOnly() {
    CheckInitLoad();
    return false;
  }
  virtual void Add(const T& item) {
    CheckInitLoad();
    _listImpl.push_back(item);
  }
  virtual void Clear() {
    CheckInitLoad();
    _listImpl.clear();
  }
  virtual bool Contains(const T& item) {
    CheckInitLoad();
    return IndexOf(item) >= 0;
  }
  virtual void CopyTo(T* array, size_t arrayLength, size_t arrayIndex) {
    CheckInitLoad();
    if (arrayIndex > arrayLength || arrayLength - arrayIndex < _listImpl.size())
      throw std::out_of_range("SaveDataList::CopyTo");
    for (size_t i = 0; i < _listImpl.size(); ++i) array[arrayIndex + i] = _listImpl[i];
  }
  virtual bool Remove(const T& item) {
    CheckInitLoad();
    const int index = IndexOf(item);
    if (index < 0) return false;
    _listImpl.erase(_listImpl.begin() + index);
    return true;
  }
  // Enumeration over a snapshot-free view of the items.
  virtual const std::vector<T>& Items() {
    CheckInitLoad();
    return _listImpl;
  }

 protected:
  SaveDataList(const std::string& key, char separator = DEFAULT_ITEM_SEPARATOR, std::string nullStr = DEFAULT_NULL_STR,
               std::shared_ptr<SaveDataGroup> group = nullptr)
      : _saveDataString(key, GetText, SetText, std::string(), std::move(group)),
        _itemSeparator(separator),
        _nullStr(std::move(nullStr)) {}
  SaveDataList(const std::string& key, const std::string& groupID, char separator = DEFAULT_ITEM_SEPARATOR,
               std::string nullStr = DEFAULT_NULL_STR)
      : _saveDataString(key, GetText, SetText, std::string(), groupID),
        _itemSeparator(separator),
        _nullStr(std::move(nullStr)) {}

  void SetItemStringFunctions(DTryParseItem tryParseItem, DItemToString itemToString) {
    _tryParseItem = std::move(tryParseItem);
    _itemToString = std::move(itemToString);
  }

  const std::string& _pNullStr() const { return _nullStr; }

  void CheckInitLoad() {
    if (_isInitialized) return;
    _isInitialized = true;
    if (SaveDataFacade::_pHasLoaded()) LoadList();
    _onLoaded = SaveDataFacade::_pOnLoaded().Subscribe([this] { LoadList(); });
    _onSave = SaveDataFacade::_pOnSave().Subscribe([this] { SaveList(); });
  }

  // How a load adds one stored item; a derived type may refuse damaged data
  // here instead of raising as its public Add does.
  virtual void AddLoaded(const T& item) { Add(item); }

  // Whether an item needs the escaped form for reasons of its own text
  // layout (beyond an empty text or one holding the separator).
  virtual bool ItemNeedsEscapedText(const T&) const { return false; }

  // While item texts are made or parsed: whether they are those of the
  // escaped form, so a converter with its own inner separator can escape it.
  bool _pIsEscapedText() const { return _isEscapedText; }

  // The plain list, for derived types that keep other state beside it.
  std::vector<T>& _pListImpl() { return _listImpl; }

 private:
  using TextValue = SaveDataValue<std::string>;

  static std::string GetText(const std::string& key, const std::string& defaultValue, SaveDataGroup* group) {
    return SaveDataFacade::GetString(key, defaultValue, group).value_or(std::string());
  }
  static bool SetText(const std::string& key, const std::string& value, SaveDataGroup* group) {
    return SaveDataFacade::SetString(key, value, group);
  }

  std::string ItemText(const T& item) const {
    if (_itemToString) return _itemToString(item);
    std::optional<std::string> text = detail::OrdinaryText(item);
    return text ? *text : _nullStr;
  }

  void SaveList() {
    _sb.clear();
    bool needsEscapedText = false;
    for (const T& item : _listImpl) {
      const std::string text = ItemText(item);
      needsEscapedText = needsEscapedText || NeedsEscapedListText(text, _itemSeparator) || ItemNeedsEscapedText(item);
      _sb += text;
      _sb.push_back(_itemSeparator);
    }
    if (needsEscapedText && CanEscapeListText(_itemSeparator)) {
      _sb.clear();
      _isEscapedText = true;
      for (const T& item : _listImpl) {
        AppendEscaped(_sb, ItemText(item), _itemSeparator);
        _sb.push_back(_itemSeparator);
      }
      _isEscapedText = false;
      AppendEscapedListTextEnd(_sb);
    }
    _pSaveDataString(_sb);
  }

  void LoadList() {
    Clear();
    const std::string text = _pSaveDataString();
    // In the plain form an empty part is no item; in the escaped form every
    // part is one.
    const bool isEscaped = IsEscapedListText(text, _itemSeparator);
    const std::vector<std::string> parts = SplitListText(text, _itemSeparator, isEscaped);
    _isEscapedText = isEscaped;
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      if (part.empty() && !isEscaped) continue;
      T item{};
      if (_tryParseItem && _tryParseItem(part, item)) {
        AddLoaded(item);
      } else {
        engine::Log::Error(std::string(LOG_TAG) + "LoadList: Failed to parse item " + std::to_string(i) + ": " + part);
        AddLoaded(T{});
      }
    }
    _isEscapedText = false;
  }

  std::string _pSaveDataString() { return _saveDataString._pValue(); }
  void _pSaveDataString(const std::string& text) { _saveDataString._pValue(text); }

  std::vector<T> _listImpl;
  TextValue _saveDataString;
  std::string _sb;
  char _itemSeparator;
  std::string _nullStr;
  DItemToString _itemToString;
  DTryParseItem _tryParseItem;
  bool _isInitialized = false;
  bool _isEscapedText = false;
  // The facade's events outlive any list; a destroyed list leaves them.
  engine::Subscription _onLoaded;
  engine::Subscription _onSave;
};

}  // namespace VeltoEngine::SaveData
