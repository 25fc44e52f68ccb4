#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "foundation/jobs/JobCounter.h"
#include "persistence/savedata/ISaveDataBackend.h"
#include "persistence/time/DateTime.h"

class SimpleDataSerializer;

namespace VeltoEngine::SaveData {

// One named set of typed values kept in one backend. The group turns keys
// into the backend's full keys, records the value type of every key in a key
// list kept in the backend itself under "SDGKLK", loads and saves through the
// backend, and counts its backend switches as load jobs. Groups are shared
// objects (made with Create); callbacks that arrive after a group is gone
// are dropped.
class SaveDataGroup : public std::enable_shared_from_this<SaveDataGroup> {
  struct CreateTag {};

 public:
  // The value type recorded for each key; the member name is its token in
  // the key list text and in entry lines. (NULL_VALUE is the member the
  // language's NULL macro keeps from being called NULL.)
  enum class EValueType {
    UNKNOWN = -1,
    NULL_VALUE = 0,
    INT = 1,
    FLOAT = 2,
    STRING = 3,
    BOOL = 4,
    LONG = 5,
    ULONG = 6,
    DOUBLE = 7,
    DATE_TIME = 8,
  };
  static const char* ValueTypeName(EValueType type);

  struct ValueTypeData {
    explicit ValueTypeData(EValueType valueType);
    ValueTypeData(EValueType valueType, std::string serializedTypeId)
        : _valueType(valueType), _serializedTypeId(std::move(serializedTypeId)) {}
    EValueType _valueType;
    std::string _serializedTypeId;
  };
  // The first entry whose type, or whose token (exact comparison), matches.
  static const ValueTypeData* GetValueTypeData(EValueType valueType);
  static const ValueTypeData* GetValueTypeData(std::string_view serializedValueTypeId);

  struct KeyData {
    std::string _key;
    std::string _fullKey;
    EValueType _valueType = EValueType::UNKNOWN;
  };

  // A group's backend choice: a backend, or whatever the facade's default
  // backend is at the time of use, and whether keys carry the group id.
  struct BackendParams {
    mutable std::shared_ptr<ISaveDataBackend> _backend;
    bool _useDefaultBackend = false;
    bool _isPrefixKeys = false;

    // Resolves afresh when the choice is the default; the last resolution
    // stays in _backend.
    ISaveDataBackend* _pBackend() const { return _pBackendShared().get(); }
    std::shared_ptr<ISaveDataBackend> _pBackendShared() const;
    void _pBackend(std::shared_ptr<ISaveDataBackend> backend) {
      _useDefaultBackend = false;
      _backend = std::move(backend);
    }
    bool _pUseDefaultBackend() const { return _useDefaultBackend; }
    void _pUseDefaultBackend(bool useDefault);
    bool _pIsPrefixKeys() const { return _isPrefixKeys; }
    void _pIsPrefixKeys(bool isPrefixKeys) { _isPrefixKeys = isPrefixKeys; }

    static BackendParams DefaultBackend(bool isPrefixKeys) { return {nullptr, true, isPrefixKeys}; }
    static BackendParams NonDefaultBackend(std::shared_ptr<ISaveDataBackend> backend, bool isPrefixKeys) {
      return {std::move(backend), false, isPrefixKeys};
    }
    void SetToNonDefaultBackend() { _useDefaultBackend = false; }
    BackendParams ToNonDefaultBackend() const { return {_backend, false, _isPrefixKeys}; }
    // Both resolve to the same backend object (or both to none) and their
    // prefix flags agree; the use-default flags are not compared.
    static bool Equals(const BackendParams& a, const BackendParams& b);
    // "default", the backend's id, or "null".
    std::string ToString() const;
  };
  static const BackendParams DEFAULT_GLOBAL;  // default backend, keys unchanged
  static const BackendParams DEFAULT_GROUP;   // default backend, keys behind the group id
  static const BackendParams NO_BACKEND;      // keeps nothing
  static const BackendParams NULL_CHOICE;     // no choice

  class KeyList;

  static constexpr const char* S_LOG_TAG = "[SaveDataGroup] ";
  static constexpr const char* KEY_LIST_KEY = "SDGKLK";
  static constexpr char32_t KEY_LIST_KEY_SEPARATOR = U';';
  static constexpr char32_t KEY_LIST_TYPE_SEPARATOR = U':';

  // A new group; without a history it sets its backend at once, with one it
  // steps through the history's choices, oldest first, then the given one.
  // Over the default backend the group has loaded when this returns.
  static std::shared_ptr<SaveDataGroup> Create(std::string groupId, const BackendParams& backendParams,
                                               const std::vector<BackendParams>* backendHistory = nullptr);
  SaveDataGroup(CreateTag, std::string groupId);
  ~SaveDataGroup();
  SaveDataGroup(const SaveDataGroup&) = delete;
  SaveDataGroup& operator=(const SaveDataGroup&) = delete;

  // Typed reads give the default when there is no backend or no such key.
  // Typed writes return false (and log) when there is no backend or key
  // list to write to, or the key cannot be kept in the key list.
  bool GetBool(const std::string& key, bool defaultValue);
  int32_t GetInt(const std::string& key, int32_t defaultValue);
  int64_t GetLong(const std::string& key, int64_t defaultValue);
  uint64_t GetULong(const std::string& key, uint64_t defaultValue);
  float GetFloat(const std::string& key, float defaultValue);
  double GetDouble(const std::string& key, double defaultValue);
  std::optional<std::string> GetString(const std::string& key, const std::optional<std::string>& defaultValue);
  DateTime GetDateTime(const std::string& key, const DateTime& defaultValue);
  bool SetBool(const std::string& key, bool value);
  bool SetInt(const std::string& key, int32_t value);
  bool SetLong(const std::string& key, int64_t value);
  bool SetULong(const std::string& key, uint64_t value);
  bool SetFloat(const std::string& key, float value);
  bool SetDouble(const std::string& key, double value);
  bool SetString(const std::string& key, const std::string& value);
  bool SetDateTime(const std::string& key, const DateTime& value);

  bool HasKey(const std::string& key);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  void CountKeys(int& countOut);

  void Load(const DOnLoadSaveResult& onResult);
  void Save(const DOnLoadSaveResult& onResult);

  // Raised at the start of every save that reaches a backend, after every
  // save with its success, and at the end of the load jobs (the one-shot
  // list first, then the persistent one).
  engine::Event<> _OnSave;
  engine::Event<bool> _OnSaveResult;
  engine::Event<> _OnLoaded;
  engine::Event<> _OnNextLoaded;

  // Backend switching, copying and migration.
  void SetBackend(const BackendParams& backendParams);
  void OnDefaultBackendChanged();
  void CopyTo(std::shared_ptr<ISaveDataBackend> copyToBackend, bool isPrefixKeysInCopyToBackend);
  void CopyFrom(std::shared_ptr<ISaveDataBackend> copyFromBackend, bool isPrefixKeysInCopyFromBackend);
  // Placeholders for a server copy; they only report at once.
  void UploadToServer(const std::string& tag, const DOnLoadSaveResult& onComplete);
  void SearchServer(const std::string& deviceID, const std::string& userID, const std::string& tag,
                    int resultsPerPage, int pageIdx, const DOnLoadSaveResult& onResult);
  void DownloadFromServer(const std::string& saveDataId, const DOnLoadSaveResult& onComplete);

  // The entry lines of the group (key|TYPE|value per line), and reading
  // them back through the typed writes.
  std::string Serialize();
  void Deserialize(const std::string& serialized);
  static std::optional<std::string> SerializeEntry(const std::string& key, const ValueTypeData* valueTypeData,
                                                   const std::optional<std::string>& valueStr);
  static bool DeserializeEntry(const std::string& serialized, std::string& keyOut,
                               const ValueTypeData*& valueTypeDataOut, std::string& valueStrOut);

  // A key the key list text can carry (no ';' or ':'); logs and refuses
  // others.
  static bool ValidateKey(const std::string& key);

  const std::string& _pGroupId() const { return _groupId; }
  BackendParams _pBackendParams() const { return _backendParams; }
  ISaveDataBackend* _pBackend() const { return _backendParams._pBackend(); }
  bool _isPrefixKeys() const { return _backendParams._pIsPrefixKeys(); }
  bool _pHasLoaded() const { return _hasLoaded; }
  bool _pIsLoading() const { return _isLoading; }
  bool _pIsSaving() const { return _isSaving; }
  bool _pIsMigrating() const { return _isMigrating; }
  const std::string& LOG_TAG() const { return _logTag; }
  std::string ToString() const { return "SaveDataGroup:" + _groupId; }

  // The current key list (none before the first successful load).
  const KeyList* _pKeyList() const { return _keyList.get(); }
  std::string GetFullKey(const std::string& key, bool isPrefixKeys) const;

 private:
  friend class KeyList;
  struct MigrationWait;

  const BackendParams& _pBackendParamsForGetting() const;
  const BackendParams& _pBackendParamsForSetting() const;
  KeyList* _pKeyListForGetting() const;
  KeyList* _pKeyListForSetting() const;

  std::shared_ptr<KeyData> FindKeyDataForGetting(const std::string& key);
  std::shared_ptr<KeyData> EnsureKeyDataForSetting(const std::string& key, EValueType valueType);
  template <typename T, typename Read>
  T ReadValue(const std::string& key, T defaultValue, Read read);
  template <typename Write>
  bool WriteValue(const std::string& key, EValueType valueType, const char* typeWord, Write write);

  void InitKeyData();
  void TryReadKeyList(KeyList& keyList, const BackendParams& backendParams);
  void OnKeyListChanged();
  void OnLoadResult(bool success, const DOnLoadSaveResult& onResult);
  void BeginLoadJob();
  void EndLoadJob();
  void SetBackendNow(const BackendParams& backendParams);
  void OnSetBackendLoaded(bool success, const BackendParams& oldParams, const std::shared_ptr<KeyList>& oldKeyList);
  void CompleteSwitch();

  void SetBackendLater(const BackendParams& backendParams);
  void SetBackendsLater(const std::vector<BackendParams>* backends);
  void CheckSetNextBackend();
  void MigrateFrom(const std::shared_ptr<KeyList>& migrateFromKeyList, const BackendParams& migrateFromBackendParams,
                   const DOnLoadSaveResult& onResult);
  void ContinueMigration(const std::shared_ptr<KeyList>& migrateFromKeyList,
                         const BackendParams& migrateFromBackendParams, const DOnLoadSaveResult& onResult);
  void EndMigration(bool success, const DOnLoadSaveResult& onResult);
  void DeleteAllFromBackend(const KeyList& deleteFromKeyList, const BackendParams& deleteFromBackendParams);
  // Copies with a given key list; `copiedKeys` collects the keys written.
  void CopyTo(const std::shared_ptr<KeyList>& copyToKeyList, const BackendParams& copyToBackendParams);
  void CopyFrom(const std::shared_ptr<KeyList>& copyFromKeyList, const BackendParams& copyFromBackendParams,
                std::vector<std::string>* copiedKeys = nullptr);
  void Deserialize(const std::string& serialized, std::vector<std::string>* writtenKeys);

  std::optional<std::string> SerializeEntry(const std::string& key);
  bool DeserializeEntry(const std::string& serialized, std::string* writtenKey);
  std::optional<std::string> GetValue(const std::string& key, const ValueTypeData& valueTypeData);
  bool SetValue(const std::string& key, const std::string& valueStr, const ValueTypeData& valueTypeData);

  std::string _groupId;
  std::string _logTag;
  BackendParams _backendParams;
  std::deque<BackendParams> _backendParamsQueue;
  std::shared_ptr<KeyList> _keyList;
  VeltoEngine::JobCounter _loadJobs;
  BackendParams _copyFromBackendParams;
  BackendParams _copyToBackendParams;
  std::shared_ptr<KeyList> _copyFromKeyList;
  std::shared_ptr<KeyList> _copyToKeyList;
  bool _isLoading = false;
  bool _isSaving = false;
  bool _hasLoaded = false;
  bool _isMigrating = false;
  std::shared_ptr<MigrationWait> _migrationWait;
};

}  // namespace VeltoEngine::SaveData
