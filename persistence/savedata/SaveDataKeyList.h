#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/jobs/JobCounter.h"
#include "persistence/savedata/SaveDataGroup.h"

namespace VeltoEngine::SaveData {

// The ordered entries of a group's keys with their value types. Every
// addition or removal is a change; changes nest (BeginChange/EndChange) and
// the change callback runs once when the outermost change ends.
class SaveDataGroup::KeyList {
 public:
  using ChangeCallback = std::function<void()>;

  KeyList(SaveDataGroup* group, ChangeCallback onChanged);
  // A copy of another list: the same entry objects, in the same order.
  KeyList(const KeyList& other, ChangeCallback onChanged);
  KeyList& operator=(const KeyList&) = delete;

  size_t Count() const { return _keyDataList.size(); }
  const KeyData& operator[](size_t index) const { return *_keyDataList[index]; }
  std::vector<std::string> Keys() const;

  // The entry of the key; a key the backend holds but the list does not
  // name yet is adopted as UNKNOWN (a change).
  std::shared_ptr<KeyData> FindKeyData(const std::string& key, const BackendParams& backendParams);
  // The entry, made or given the type; a different recorded type is
  // logged and replaced.
  std::shared_ptr<KeyData> EnsureKeyData(const std::string& key, EValueType valueType,
                                         const BackendParams& backendParams);
  // The entries other than the key list's own.
  int GetKeyCount(const BackendParams& backendParams);
  void Deserialize(const std::optional<std::string>& serialized, const BackendParams& backendParams);
  // Drops the entries whose values the backend no longer holds.
  void Validate(const BackendParams& backendParams);
  void RemoveKeyData(const std::string& key);
  void RemoveKeyData(int keyIdx);
  void RemoveAllKeyData();
  // "key:TYPE;key:TYPE"; empty for an empty list.
  std::string Serialize();
  void BeginChange();
  void EndChange();

 private:
  void Add(const std::shared_ptr<KeyData>& keyData);
  const std::string& LOG_TAG() const { return _group->LOG_TAG(); }
  static SimpleDataSerializer& KeyListSerializer();

  SaveDataGroup* _group;
  std::vector<std::shared_ptr<KeyData>> _keyDataList;
  std::unordered_map<std::string, std::shared_ptr<KeyData>> _keyDataDict;
  VeltoEngine::JobCounter _keyListChanges;
};

}  // namespace VeltoEngine::SaveData
