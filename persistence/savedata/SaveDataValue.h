#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "persistence/prefs/ValueEquality.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/savedata/SaveDataGroup.h"

namespace VeltoEngine::SaveData {

// One typed value under one key of a save-data group, reached through the
// save-data facade. It reads the group once, on first use, and caches the
// result; a write goes to the group only when the value changes; a value may
// ask for the whole save data to be saved after each change. A write the
// group refuses (the store is locked, no backend) leaves no cache behind, so
// a later write of the same value is tried again. Held by its owner in one
// place; a copy carries its own cache.
template <typename T>
class SaveDataValue {
 public:
  using DGetValue = std::function<T(const std::string& key, const T& defaultValue, SaveDataGroup* group)>;
  // Returns whether the group took the value.
  using DSetValue = std::function<bool(const std::string& key, const T& value, SaveDataGroup* group)>;
  using DGetDefaultValue = std::function<T()>;

  SaveDataValue(std::string key, DGetValue getValue, DSetValue setValue, T defaultValue,
                std::shared_ptr<SaveDataGroup> group = nullptr, bool saveOnSet = false)
      : _group(std::move(group)),
        _defaultValue(std::move(defaultValue)),
        _key(std::move(key)),
        _getValue(std::move(getValue)),
        _setValue(std::move(setValue)),
        _saveOnSet(saveOnSet) {}
  SaveDataValue(std::string key, DGetValue getValue, DSetValue setValue, T defaultValue, std::string groupID,
                bool saveOnSet = false)
      : _groupID(std::move(groupID)),
        _defaultValue(std::move(defaultValue)),
        _key(std::move(key)),
        _getValue(std::move(getValue)),
        _setValue(std::move(setValue)),
        _saveOnSet(saveOnSet) {}
  SaveDataValue(std::string key, DGetValue getValue, DSetValue setValue, DGetDefaultValue getDefaultValue,
                std::shared_ptr<SaveDataGroup> group = nullptr, bool saveOnSet = false)
      : _group(std::move(group)),
        _key(std::move(key)),
        _getValue(std::move(getValue)),
        _setValue(std::move(setValue)),
        _getDefaultValue(std::move(getDefaultValue)),
        _saveOnSet(saveOnSet) {}
  SaveDataValue(std::string key, DGetValue getValue, DSetValue setValue, DGetDefaultValue getDefaultValue,
                std::string groupID, bool saveOnSet = false)
      : _groupID(std::move(groupID)),
        _key(std::move(key)),
        _getValue(std::move(getValue)),
        _setValue(std::move(setValue)),
        _getDefaultValue(std::move(getDefaultValue)),
        _saveOnSet(saveOnSet) {}

  // The cached value, else the group's (the default when the key is
  // missing). A named group that cannot be had (the store is locked) gives
  // the default without caching it.
  T _pValue() {
    if (_hasValue) return _value;
    SaveDataGroup* group = nullptr;
    if (!ResolveGroup(group)) return _pDefaultValue();
    _value = SaveDataFacade::HasKey(_key, group) ? _getValue(_key, _pDefaultValue(), group) : _pDefaultValue();
    _hasValue = true;
    return _value;
  }

  // False when the group refused the write; the cache is then left empty.
  bool _pValue(const T& value) {
    if (_hasValue && ValueEquality<T>::Equals(value, _value)) return true;
    SaveDataGroup* group = nullptr;
    if (!ResolveGroup(group)) return false;
    _value = value;
    _hasValue = true;
    if (!_setValue(_key, value, group)) {
      _value = T{};
      _hasValue = false;
      return false;
    }
    CheckSaveOnSet();
    return true;
  }

  // Removes the key; the next read asks the group again. False when refused.
  bool Delete() {
    _value = T{};
    _hasValue = false;
    SaveDataGroup* group = nullptr;
    if (!ResolveGroup(group)) return false;
    const bool deleted = SaveDataFacade::DeleteKey(_key, group);
    CheckSaveOnSet();
    return deleted;
  }

  const std::string& _pKey() const { return _key; }

 private:
  T _pDefaultValue() const { return _getDefaultValue ? _getDefaultValue() : _defaultValue; }

  // The group object: the one given, or the one of the id, found or made on
  // first use and kept; none (true) means the global group. False when a
  // named group is wanted and cannot be had.
  bool ResolveGroup(SaveDataGroup*& group) {
    if (!_group && !_groupID.empty()) _group = SaveDataFacade::FindOrCreateSaveDataGroup(_groupID);
    group = _group.get();
    return _group || _groupID.empty();
  }

  void CheckSaveOnSet() {
    if (_saveOnSet) SaveDataFacade::Save();
  }

  std::string _groupID;
  std::shared_ptr<SaveDataGroup> _group;
  T _value{};
  T _defaultValue{};
  std::string _key;
  DGetValue _getValue;
  DSetValue _setValue;
  DGetDefaultValue _getDefaultValue;
  bool _hasValue = false;
  bool _saveOnSet = false;
};

}  // namespace VeltoEngine::SaveData
