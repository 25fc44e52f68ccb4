#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/platform/PreferenceStore.h"
#include "persistence/prefs/ValueEquality.h"

namespace VeltoEngine {

// One typed setting under one preference-store key. It is read from the
// store once, on first use, and cached; a write reaches the store only when
// the value changes, and is flushed at once when the setting asks for it.
// Held by its owner in one place; a copy carries its own cache.
template <typename T>
class PlayerPrefsValue {
 public:
  using DGetValue = std::function<T(const std::string& key, const T& defaultValue)>;
  using DSetValue = std::function<void(const std::string& key, const T& value)>;
  using DGetDefaultValue = std::function<T()>;

  PlayerPrefsValue(std::string key, DGetValue getValue, DSetValue setValue, T defaultValue, bool saveOnSet = false)
      : _defaultValue(std::move(defaultValue)),
        _key(std::move(key)),
        _getValue(std::move(getValue)),
        _setValue(std::move(setValue)),
        _saveOnSet(saveOnSet) {}
  PlayerPrefsValue(std::string key, DGetValue getValue, DSetValue setValue, DGetDefaultValue getDefaultValue,
                   bool saveOnSet = false)
      : _key(std::move(key)),
        _getValue(std::move(getValue)),
        _setValue(std::move(setValue)),
        _getDefaultValue(std::move(getDefaultValue)),
        _saveOnSet(saveOnSet) {}

  // The setting's value: the cache, or the store's value (the default when
  // the key is missing), which is then cached.
  const T& _pValue() {
    if (_hasValue) return _value;
    _value = engine::PreferenceStore::HasKey(_key) ? _getValue(_key, _pDefaultValue()) : _pDefaultValue();
    _hasValue = true;
    return _value;
  }

  // Writes a changed value (the first write always goes through). False when
  // the setting flushes on change and the flush failed; the value is then in
  // the store's memory and the store retries at its next flush.
  bool _pValue(const T& value) {
    if (_hasValue && ValueEquality<T>::Equals(value, _value)) return true;
    _value = value;
    _hasValue = true;
    _setValue(_key, value);
    return !_saveOnSet || engine::PreferenceStore::Flush();
  }

  // Removes the key; the next read asks the store again. False as above.
  bool Delete() {
    _value = T{};
    _hasValue = false;
    engine::PreferenceStore::DeleteKey(_key);
    return !_saveOnSet || engine::PreferenceStore::Flush();
  }

  const std::string& _pKey() const { return _key; }

 private:
  T _pDefaultValue() const { return _getDefaultValue ? _getDefaultValue() : _defaultValue; }

  T _value{};
  T _defaultValue{};
  std::string _key;
  DGetValue _getValue;
  DSetValue _setValue;
  DGetDefaultValue _getDefaultValue;
  bool _hasValue = false;
  bool _saveOnSet = false;
};

}  // namespace VeltoEngine
