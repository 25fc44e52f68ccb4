/*
 * Keeps a group's record of keys and value types in two structures that must agree: a list that
 * holds the order and a dictionary for lookup by key. Lookups fall back to the backend and adopt
 * keys found there, so even a search can change the list. Additions and removals are bracketed by
 * BeginChange and EndChange, which feed the change callback's job counter and may nest.
 * Deserialize fills the record from text through EnsureKeyData, Validate drops entries the backend
 * no longer has, and Serialize turns the record back into text.
 */
#include "persistence/savedata/SaveDataKeyList.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "persistence/serialization/SimpleDataSerializer.h"

namespace VeltoEngine::SaveData {

SaveDataGroup::KeyList::KeyList(SaveDataGroup* group, ChangeCallback onChanged)
    : _group(group), _keyListChanges(std::move(onChanged)) {}

// Copies the containers but shares the KeyData objects: adding or removing keys affects one list
// only, while a type set on a shared entry shows in both. The change callback is not taken over
// from the other list.
SaveDataGroup::KeyList::KeyList(const KeyList& other, ChangeCallback onChanged)
    : _group(other._group),
      _keyDataList(other._keyDataList),
      _keyDataDict(other._keyDataDict),
      _keyListChanges(std::move(onChanged)) {}

SimpleDataSerializer& SaveDataGroup::KeyList::KeyListSerializer() {
  // Shared by all groups; each use is one complete call on the main thread.
  static SimpleDataSerializer serializer(KEY_LIST_KEY_SEPARATOR, KEY_LIST_TYPE_SEPARATOR, std::string("null"));
  return serializer;
}

// Returns copies in list order, so a caller may add or remove keys while it walks the result.
std::vector<std::string> SaveDataGroup::KeyList::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(_keyDataList.size());
  for (const auto& entry : _keyDataList) keys.push_back(entry->_key);
  return keys;
}

void SaveDataGroup::KeyList::BeginChange() { _keyListChanges.BeginJob(); }
void SaveDataGroup::KeyList::EndChange() { _keyListChanges.EndJob(); }

// Does not check for duplicates: a key added twice would stand twice in the list but once in the
// dictionary. FindKeyData and EnsureKeyData look the key up before they add.
void SaveDataGroup::KeyList::Add(const std::shared_ptr<KeyData>& keyData) {
  BeginChange();
  _keyDataList.push_back(keyData);
  _keyDataDict[keyData->_key] = keyData;
  EndChange();
}

std::shared_ptr<SaveDataGroup::KeyData> SaveDataGroup::KeyList::FindKeyData(const std::string& key,
                                                                            const BackendParams& backendParams) {
  // A recorded key is returned without asking the backend, so it may name a value that is gone
  // until Validate runs.
  if (auto it = _keyDataDict.find(key); it != _keyDataDict.end()) return it->second;
  ISaveDataBackend* backend = backendParams._pBackend();
  if (!backend) return nullptr;
  const std::string fullKey = _group->GetFullKey(key, backendParams._pIsPrefixKeys());
  if (!backend->HasKey(fullKey)) return nullptr;
  auto adopted = std::make_shared<KeyData>(KeyData{key, fullKey, EValueType::UNKNOWN});
  Add(adopted);
  return adopted;
}

// Returns an entry of the wanted type in each case. An UNKNOWN entry takes the type in place and a
// matching one is returned as it is. On a mismatch, say "coins" recorded as FLOAT but wanted as
// INT, the old entry is removed and an INT one is appended at the end. The backend's value is not
// touched.
std::shared_ptr<SaveDataGroup::KeyData> SaveDataGroup::KeyList::EnsureKeyData(const std::string& key,
                                                                              EValueType valueType,
                                                                              const BackendParams& backendParams) {
  std::shared_ptr<KeyData> found = FindKeyData(key, backendParams);
  if (found) {
    if (found->_valueType == EValueType::UNKNOWN) {
      found->_valueType = valueType;
      return found;
    }
    if (found->_valueType == valueType) return found;
    engine::Log::Error(LOG_TAG() + "EnsureKeyData: Value type mismatch for key: " + key + "(" +
                       ValueTypeName(found->_valueType) + " != " + ValueTypeName(valueType) + ")");
    RemoveKeyData(key);
  }
  auto made = std::make_shared<KeyData>(
      KeyData{key, _group->GetFullKey(key, backendParams._pIsPrefixKeys()), valueType});
  Add(made);
  return made;
}

int SaveDataGroup::KeyList::GetKeyCount(const BackendParams& backendParams) {
  FindKeyData(KEY_LIST_KEY, backendParams);
  int count = 0;
  // The key list's own key is not counted: with SDGKLK, "coins" and "name" in the list the result
  // is 2.
  for (const auto& entry : _keyDataList)
    if (entry->_key != KEY_LIST_KEY) ++count;
  return count;
}

void SaveDataGroup::KeyList::RemoveKeyData(const std::string& key) {
  auto it = _keyDataDict.find(key);
  // An unrecorded key returns before BeginChange, so it does not count as a change.
  if (it == _keyDataDict.end()) return;
  BeginChange();
  _keyDataDict.erase(it);
  auto entry = std::find_if(_keyDataList.begin(), _keyDataList.end(), [&](const auto& e) { return e->_key == key; });
  if (entry != _keyDataList.end()) _keyDataList.erase(entry);
  EndChange();
}

void SaveDataGroup::KeyList::RemoveKeyData(int keyIdx) {
  if (keyIdx < 0 || static_cast<size_t>(keyIdx) >= _keyDataList.size()) return;
  BeginChange();
  // Read before the erase, after which the index names the next entry: with a, b, c and index 1 it
  // would be c instead of b.
  const std::string key = _keyDataList[static_cast<size_t>(keyIdx)]->_key;
  _keyDataList.erase(_keyDataList.begin() + keyIdx);
  _keyDataDict.erase(key);
  EndChange();
}

void SaveDataGroup::KeyList::RemoveAllKeyData() {
  if (_keyDataList.empty() && _keyDataDict.empty()) return;
  BeginChange();
  _keyDataList.clear();
  _keyDataDict.clear();
  EndChange();
}

std::string SaveDataGroup::KeyList::Serialize() {
  // Copies: writing logs through the group, which must not see the list move.
  const std::vector<std::shared_ptr<KeyData>> entries = _keyDataList;
  return KeyListSerializer().SerializePairs(
      static_cast<int>(entries.size()), [&](int i) -> SimpleDataSerializer::Text { return entries[i]->_key; },
      [&](int i) -> SimpleDataSerializer::Text {
        const ValueTypeData* data = GetValueTypeData(entries[i]->_valueType);
        if (!data) {
          engine::Log::Error(LOG_TAG() + "SerializeKeyList: Failed to find value type data for value type: " +
                             ValueTypeName(entries[i]->_valueType));
          return std::nullopt;
        }
        return data->_serializedTypeId;
      });
}

// Merges into the current list instead of replacing it. Keys the text does not name stay, and a
// recorded type that differs gives way to the one in the text. A pair with an unknown type token
// is skipped and reading goes on.
void SaveDataGroup::KeyList::Deserialize(const std::optional<std::string>& serialized,
                                         const BackendParams& backendParams) {
  BeginChange();
  KeyListSerializer().DeserializePairs(
      serialized, nullptr, [&](int, const std::string& key, const SimpleDataSerializer::Text& typeText) {
        const ValueTypeData* data = typeText ? GetValueTypeData(*typeText) : nullptr;
        if (!data) {
          engine::Log::Error(LOG_TAG() + "DeserializeKeyList: Failed to find value type data for deserialized value type: " +
                             typeText.value_or("null"));
          return;
        }
        EnsureKeyData(key, data->_valueType, backendParams);
      });
  EndChange();
}

void SaveDataGroup::KeyList::Validate(const BackendParams& backendParams) {
  ISaveDataBackend* backend = backendParams._pBackend();
  // Without a backend nothing can be checked, so the list stays as it is rather than being
  // emptied.
  if (!backend) return;
  BeginChange();
  std::vector<std::shared_ptr<KeyData>> kept;
  kept.reserve(_keyDataList.size());
  for (const auto& entry : _keyDataList) {
    // The full key is built from the given params, not taken from the entry's _fullKey, so the
    // check follows the prefix flag of the backend being asked.
    if (backend->HasKey(_group->GetFullKey(entry->_key, backendParams._pIsPrefixKeys())))
      kept.push_back(entry);
    else
      _keyDataDict.erase(entry->_key);
  }
  // Entries are only ever left out of kept, so equal sizes mean that nothing was removed; three
  // entries with one missing give 2 against 3.
  if (kept.size() != _keyDataList.size()) {
    // A removal is a change of its own inside the outer one.
    BeginChange();
    _keyDataList = std::move(kept);
    EndChange();
  }
  EndChange();
}

}  // namespace VeltoEngine::SaveData
