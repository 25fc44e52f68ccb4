/*
 * Holds one group of saved values on top of a replaceable backend. A key list records which keys
 * the group owns and with which type; typed reads and writes pass through it before they reach the
 * backend, and its text is stored in the backend beside the values. A successful load rebuilds the
 * list, so writes are refused until a load has finished. Changing the backend is a load job: load
 * the new backend, move the old values over if the new one is empty, then end the job, which feeds
 * the loaded flag and events.
 */
#include "persistence/savedata/SaveDataGroup.h"

#include "engine/core/Log.h"
#include "persistence/savedata/SaveDataBackendExtensions.h"
#include "persistence/savedata/SaveDataKeyList.h"

namespace VeltoEngine::SaveData {

namespace {

// Built on the first call and const afterwards, so the pointers that GetValueTypeData hands out
// stay valid. NULL_VALUE has no entry, so looking up that type or its text "NULL" gives nullptr.
const std::vector<SaveDataGroup::ValueTypeData>& AllValueTypeData() {
  using E = SaveDataGroup::EValueType;
  static const std::vector<SaveDataGroup::ValueTypeData> list = {
      SaveDataGroup::ValueTypeData(E::UNKNOWN), SaveDataGroup::ValueTypeData(E::INT),
      SaveDataGroup::ValueTypeData(E::FLOAT),   SaveDataGroup::ValueTypeData(E::STRING),
      SaveDataGroup::ValueTypeData(E::BOOL),    SaveDataGroup::ValueTypeData(E::LONG),
      SaveDataGroup::ValueTypeData(E::ULONG),   SaveDataGroup::ValueTypeData(E::DOUBLE),
      SaveDataGroup::ValueTypeData(E::DATE_TIME)};
  return list;
}

}  // namespace

// These texts double as the serialized type ids that GetValueTypeData matches. Changing one means
// that ids written with the old text no longer find their type.
const char* SaveDataGroup::ValueTypeName(EValueType type) {
  switch (type) {
    case EValueType::UNKNOWN: return "UNKNOWN";
    case EValueType::NULL_VALUE: return "NULL";
    case EValueType::INT: return "INT";
    case EValueType::FLOAT: return "FLOAT";
    case EValueType::STRING: return "STRING";
    case EValueType::BOOL: return "BOOL";
    case EValueType::LONG: return "LONG";
    case EValueType::ULONG: return "ULONG";
    case EValueType::DOUBLE: return "DOUBLE";
    case EValueType::DATE_TIME: return "DATE_TIME";
  }
  // Reached only by a number cast to the enum that matches no enumerator.
  return "UNKNOWN";
}

SaveDataGroup::ValueTypeData::ValueTypeData(EValueType valueType)
    : _valueType(valueType), _serializedTypeId(ValueTypeName(valueType)) {}

const SaveDataGroup::ValueTypeData* SaveDataGroup::GetValueTypeData(EValueType valueType) {
  for (const ValueTypeData& data : AllValueTypeData())
    if (data._valueType == valueType) return &data;
  return nullptr;
}

const SaveDataGroup::ValueTypeData* SaveDataGroup::GetValueTypeData(std::string_view serializedValueTypeId) {
  for (const ValueTypeData& data : AllValueTypeData())
    if (data._serializedTypeId == serializedValueTypeId) return &data;
  return nullptr;
}

// _logTag reads the member _groupId because the parameter has been moved from by then, so _groupId
// must stay declared before _logTag. The group has no backend and no key list yet; Create attaches
// the backend.
SaveDataGroup::SaveDataGroup(CreateTag, std::string groupId)
    : _groupId(std::move(groupId)),
      _logTag("[SaveDataGroup(" + _groupId + ")] "),
      _backendParams(NULL_CHOICE),
      _loadJobs([this] { _hasLoaded = false; },
                [this] {
                  // Set before the events are raised, so a subscriber that checks the flag already
                  // sees the group as loaded. One-time waiters run ahead of the lasting
                  // subscribers.
                  _hasLoaded = true;
                  _OnNextLoaded.RaiseOnce();
                  _OnLoaded.Raise();
                }),
      _copyFromBackendParams(NULL_CHOICE),
      _copyToBackendParams(NULL_CHOICE) {}

SaveDataGroup::~SaveDataGroup() = default;

// The backend is set after make_shared because Load uses weak_from_this, which is empty inside a
// constructor. With a history, the earlier backends are queued ahead of the current one, so values
// left in an older backend can be carried forward switch by switch.
std::shared_ptr<SaveDataGroup> SaveDataGroup::Create(std::string groupId, const BackendParams& backendParams,
                                                     const std::vector<BackendParams>* backendHistory) {
  auto group = std::make_shared<SaveDataGroup>(CreateTag{}, std::move(groupId));
  if (!backendHistory || backendHistory->empty()) {
    group->SetBackendNow(backendParams);
  } else {
    group->SetBackendsLater(backendHistory);
    group->SetBackendLater(backendParams);
    group->CheckSetNextBackend();
  }
  return group;
}

// For group "global" and key "coins" this gives "global_coins" with prefixing and "coins" without.
// Unprefixed groups on one backend therefore share the same stored names.
std::string SaveDataGroup::GetFullKey(const std::string& key, bool isPrefixKeys) const {
  return isPrefixKeys ? _groupId + "_" + key : key;
}

// The copy-from side takes over only while it has a backend; it starts as NULL_CHOICE, so ordinary
// reads use _backendParams. Parameters and key list are chosen separately here and below, so each
// pair of overrides must be set and cleared together, or keys would be looked up for the wrong
// backend.
const SaveDataGroup::BackendParams& SaveDataGroup::_pBackendParamsForGetting() const {
  return _copyFromBackendParams._pBackend() ? _copyFromBackendParams : _backendParams;
}
const SaveDataGroup::BackendParams& SaveDataGroup::_pBackendParamsForSetting() const {
  return _copyToBackendParams._pBackend() ? _copyToBackendParams : _backendParams;
}
SaveDataGroup::KeyList* SaveDataGroup::_pKeyListForGetting() const {
  return _copyFromKeyList ? _copyFromKeyList.get() : _keyList.get();
}
SaveDataGroup::KeyList* SaveDataGroup::_pKeyListForSetting() const {
  return _copyToKeyList ? _copyToKeyList.get() : _keyList.get();
}

// Rejects ';' and ':' anywhere in the key: "a:b" fails, "a_b" passes, and so does an empty key.
// WriteValue runs this before the key can enter the key list.
bool SaveDataGroup::ValidateKey(const std::string& key) {
  if (key.find(';') == std::string::npos && key.find(':') == std::string::npos) return true;
  engine::Log::Error(std::string(S_LOG_TAG) + "Invalid save data key: " + key);
  return false;
}

std::shared_ptr<SaveDataGroup::KeyData> SaveDataGroup::FindKeyDataForGetting(const std::string& key) {
  KeyList* list = _pKeyListForGetting();
  return list ? list->FindKeyData(key, _pBackendParamsForGetting()) : nullptr;
}

std::shared_ptr<SaveDataGroup::KeyData> SaveDataGroup::EnsureKeyDataForSetting(const std::string& key,
                                                                               EValueType valueType) {
  KeyList* list = _pKeyListForSetting();
  return list ? list->EnsureKeyData(key, valueType, _pBackendParamsForSetting()) : nullptr;
}

// Shared path of the typed getters. The type recorded for the key is not compared with the type
// asked for; the backend's getter decides what a mismatch returns.
template <typename T, typename Read>
T SaveDataGroup::ReadValue(const std::string& key, T defaultValue, Read read) {
  // Kept alive through the read: a change callback may replace the side.
  const BackendParams side = _pBackendParamsForGetting();
  const std::shared_ptr<ISaveDataBackend> backend = side._pBackendShared();
  if (!backend) return defaultValue;
  // The key list decides what exists: a value the backend holds under a key missing from the list
  // reads as the default.
  const std::shared_ptr<KeyData> entry = FindKeyDataForGetting(key);
  if (!entry) return defaultValue;
  return read(*backend, GetFullKey(entry->_key, side._pIsPrefixKeys()), defaultValue);
}

// Shared path of the typed setters. True means the value was handed to the backend, not that it
// has been saved; that takes a later Save. The write callback runs before this returns, which is
// why the setters may capture their value by reference.
template <typename Write>
bool SaveDataGroup::WriteValue(const std::string& key, EValueType valueType, const char* typeWord, Write write) {
  const BackendParams side = _pBackendParamsForSetting();
  const std::shared_ptr<ISaveDataBackend> backend = side._pBackendShared();
  // A group whose backend has not loaded yet has no key list to record the
  // key in; it refuses the write as it does without a backend.
  if (!backend || !_pKeyListForSetting()) {
    engine::Log::Error(_logTag + "Set" + typeWord + "( " + key + " ): No backend");
    return false;
  }
  if (!ValidateKey(key)) return false;
  // The key is recorded first, because reads, counts and deletes find values only through the
  // list.
  const std::shared_ptr<KeyData> entry = EnsureKeyDataForSetting(key, valueType);
  if (!entry) return false;
  write(*backend, GetFullKey(entry->_key, side._pIsPrefixKeys()));
  return true;
}

bool SaveDataGroup::GetBool(const std::string& key, bool defaultValue) {
  return ReadValue(key, defaultValue, [](ISaveDataBackend& b, const std::string& k, bool d) { return b.GetBool(k, d); });
}
int32_t SaveDataGroup::GetInt(const std::string& key, int32_t defaultValue) {
  return ReadValue(key, defaultValue,
                   [](ISaveDataBackend& b, const std::string& k, int32_t d) { return b.GetInt(k, d); });
}
int64_t SaveDataGroup::GetLong(const std::string& key, int64_t defaultValue) {
  return ReadValue(key, defaultValue,
                   [](ISaveDataBackend& b, const std::string& k, int64_t d) { return b.GetLong(k, d); });
}
uint64_t SaveDataGroup::GetULong(const std::string& key, uint64_t defaultValue) {
  return ReadValue(key, defaultValue,
                   [](ISaveDataBackend& b, const std::string& k, uint64_t d) { return b.GetULong(k, d); });
}
float SaveDataGroup::GetFloat(const std::string& key, float defaultValue) {
  return ReadValue(key, defaultValue,
                   [](ISaveDataBackend& b, const std::string& k, float d) { return b.GetFloat(k, d); });
}
double SaveDataGroup::GetDouble(const std::string& key, double defaultValue) {
  return ReadValue(key, defaultValue,
                   [](ISaveDataBackend& b, const std::string& k, double d) { return b.GetDouble(k, d); });
}
std::optional<std::string> SaveDataGroup::GetString(const std::string& key,
                                                    const std::optional<std::string>& defaultValue) {
  // T is the optional itself here, so a default of nullopt comes back as nullopt and a caller can
  // tell a missing key from an empty string.
  return ReadValue(key, defaultValue,
                   [](ISaveDataBackend& b, const std::string& k, const std::optional<std::string>& d) {
                     return b.GetString(k, d);
                   });
}
DateTime SaveDataGroup::GetDateTime(const std::string& key, const DateTime& defaultValue) {
  return ReadValue(key, defaultValue, [](ISaveDataBackend& b, const std::string& k, const DateTime& d) {
    return SaveDataBackendExtensions::GetDateTime(b, k, d);
  });
}

bool SaveDataGroup::SetBool(const std::string& key, bool value) {
  return WriteValue(key, EValueType::BOOL, "Bool", [&](ISaveDataBackend& b, const std::string& k) { b.SetBool(k, value); });
}
bool SaveDataGroup::SetInt(const std::string& key, int32_t value) {
  return WriteValue(key, EValueType::INT, "Int", [&](ISaveDataBackend& b, const std::string& k) { b.SetInt(k, value); });
}
bool SaveDataGroup::SetLong(const std::string& key, int64_t value) {
  return WriteValue(key, EValueType::LONG, "Long",
                    [&](ISaveDataBackend& b, const std::string& k) { b.SetLong(k, value); });
}
bool SaveDataGroup::SetULong(const std::string& key, uint64_t value) {
  return WriteValue(key, EValueType::ULONG, "ULong",
                    [&](ISaveDataBackend& b, const std::string& k) { b.SetULong(k, value); });
}
bool SaveDataGroup::SetFloat(const std::string& key, float value) {
  return WriteValue(key, EValueType::FLOAT, "Float",
                    [&](ISaveDataBackend& b, const std::string& k) { b.SetFloat(k, value); });
}
bool SaveDataGroup::SetDouble(const std::string& key, double value) {
  return WriteValue(key, EValueType::DOUBLE, "Double",
                    [&](ISaveDataBackend& b, const std::string& k) { b.SetDouble(k, value); });
}
bool SaveDataGroup::SetString(const std::string& key, const std::string& value) {
  return WriteValue(key, EValueType::STRING, "String",
                    [&](ISaveDataBackend& b, const std::string& k) { b.SetString(k, value); });
}
bool SaveDataGroup::SetDateTime(const std::string& key, const DateTime& value) {
  return WriteValue(key, EValueType::DATE_TIME, "DateTime", [&](ISaveDataBackend& b, const std::string& k) {
    SaveDataBackendExtensions::SetDateTime(b, k, value);
  });
}

// Looks at the group's own backend and list, never at the copy sides that reads and writes may be
// using. The local shared_ptr keeps the list alive if a load replaces _keyList meanwhile.
bool SaveDataGroup::HasKey(const std::string& key) {
  const std::shared_ptr<KeyList> list = _keyList;
  return list && list->FindKeyData(key, _backendParams) != nullptr;
}

void SaveDataGroup::DeleteKey(const std::string& key) {
  const std::shared_ptr<ISaveDataBackend> backend = _backendParams._pBackendShared();
  const std::shared_ptr<KeyList> list = _keyList;
  if (!backend || !list) return;
  const std::shared_ptr<KeyData> entry = list->FindKeyData(key, _backendParams);
  if (!entry) return;
  backend->DeleteKey(entry->_fullKey);
  list->RemoveKeyData(key);
}

void SaveDataGroup::DeleteAll() {
  const std::shared_ptr<KeyList> list = _keyList;
  if (!list) return;
  // The list tells which keys to delete, so the backend is cleared before the list is emptied.
  DeleteAllFromBackend(*list, _backendParams);
  list->RemoveAllKeyData();
}

void SaveDataGroup::CountKeys(int& countOut) {
  const std::shared_ptr<KeyList> list = _keyList;
  countOut = list ? list->GetKeyCount(_backendParams) : 0;
}

// Stores the list through the ordinary SetString, so its text follows the same prefix rule as
// other keys and TryReadKeyList finds it under the same full key. This re-enters WriteValue. Empty
// text is not written.
void SaveDataGroup::OnKeyListChanged() {
  const std::shared_ptr<KeyList> list = _keyList;
  if (!list) return;
  const std::string text = list->Serialize();
  if (!text.empty()) SetString(KEY_LIST_KEY, text);
}

void SaveDataGroup::InitKeyData() {
  // Assigned before the stored text is read, because a change notice during reading runs
  // OnKeyListChanged, which works on _keyList.
  _keyList = std::make_shared<KeyList>(this, [this] { OnKeyListChanged(); });
  if (_backendParams._pBackend()) TryReadKeyList(*_keyList, _backendParams);
}

void SaveDataGroup::TryReadKeyList(KeyList& keyList, const BackendParams& backendParams) {
  ISaveDataBackend* backend = backendParams._pBackend();
  if (!backend) return;
  // Asks the backend directly: ReadValue would need the very list being filled here. Missing or
  // empty text leaves the list empty.
  const std::optional<std::string> text =
      backend->GetString(GetFullKey(KEY_LIST_KEY, backendParams._pIsPrefixKeys()), std::nullopt);
  if (!text || text->empty()) return;
  keyList.BeginChange();
  keyList.Deserialize(text, backendParams);
  keyList.Validate(backendParams);
  keyList.EndChange();
}

// Having no backend counts as a successful load and still creates an empty key list, whereas Save
// without a backend reports false. If the group is destroyed before the backend answers, onResult
// is not called.
void SaveDataGroup::Load(const DOnLoadSaveResult& onResult) {
  const std::shared_ptr<ISaveDataBackend> backend = _backendParams._pBackendShared();
  if (!backend) {
    OnLoadResult(true, onResult);
    return;
  }
  // Set before the call, so a backend that answers at once leaves the flag cleared, not stuck at
  // true.
  _isLoading = true;
  std::weak_ptr<SaveDataGroup> weak = weak_from_this();
  backend->Load([weak, onResult](bool success) {
    if (auto self = weak.lock()) self->OnLoadResult(success, onResult);
  });
}

void SaveDataGroup::OnLoadResult(bool success, const DOnLoadSaveResult& onResult) {
  _isLoading = false;
  if (success) {
    // The list must be rebuilt before onResult runs: OnSetBackendLoaded counts keys straight away
    // and would otherwise count those of the previous backend.
    InitKeyData();
    if (onResult) onResult(true);
  } else {
    engine::Log::Error(_logTag + "Load.OnResult: False");
    if (onResult) onResult(false);
  }
}

void SaveDataGroup::Save(const DOnLoadSaveResult& onResult) {
  const std::shared_ptr<ISaveDataBackend> backend = _backendParams._pBackendShared();
  if (!backend) {
    _isSaving = false;
    if (onResult) onResult(false);
    _OnSaveResult.Raise(false);
    return;
  }
  // Raised before the backend saves, so values that subscribers write now are part of this save.
  _OnSave.Raise();
  _isSaving = true;
  std::weak_ptr<SaveDataGroup> weak = weak_from_this();
  backend->Save([weak, onResult](bool success) {
    auto self = weak.lock();
    if (self) self->_isSaving = false;
    // Called even if the group is gone by now, unlike in Load; only the flag and the event need
    // the group.
    if (onResult) onResult(success);
    if (self) self->_OnSaveResult.Raise(success);
  });
}

void SaveDataGroup::BeginLoadJob() { _loadJobs.BeginJob(); }
void SaveDataGroup::EndLoadJob() { _loadJobs.EndJob(); }

// Equal parameters return at once, with no reload and no loaded event. Otherwise the job begun
// here stays open until CompleteSwitch ends it, so every path after this point must reach that
// call exactly once.
void SaveDataGroup::SetBackendNow(const BackendParams& backendParams) {
  if (BackendParams::Equals(_backendParams, backendParams)) return;
  BeginLoadJob();
  BackendParams oldParams = NULL_CHOICE;
  std::shared_ptr<KeyList> oldKeyList;
  if (std::shared_ptr<ISaveDataBackend> oldBackend = _backendParams._pBackendShared()) {
    // Pins the backend object in use now together with its prefix setting, so the old values can
    // still be found after _backendParams changes. The key list copy gets no change callback and
    // so cannot write itself into the group.
    oldParams = BackendParams::NonDefaultBackend(oldBackend, _backendParams._pIsPrefixKeys());
    if (_keyList) oldKeyList = std::make_shared<KeyList>(*_keyList, nullptr);
  }
  _backendParams = backendParams;
  std::weak_ptr<SaveDataGroup> weak = weak_from_this();
  Load([weak, oldParams, oldKeyList](bool success) {
    if (auto self = weak.lock()) self->OnSetBackendLoaded(success, oldParams, oldKeyList);
  });
}

void SaveDataGroup::OnSetBackendLoaded(bool success, const BackendParams& oldParams,
                                       const std::shared_ptr<KeyList>& oldKeyList) {
  if (!success) {
    // Logged, and the switch still ends: waiters and queued switches are
    // released instead of waiting for ever.
    engine::Log::Error(_logTag + "SetBackend.OnLoadResult: False");
    CompleteSwitch();
    return;
  }
  int count = 0;
  CountKeys(count);
  // Values move only into an empty backend. With 3 old keys and 0 new ones they are migrated; with
  // 3 old and 1 new, the new backend's data stands and nothing is merged. A switch to no backend
  // moves nothing.
  if (_backendParams._pBackend() && count == 0 && oldParams._pBackend() && oldKeyList &&
      oldKeyList->GetKeyCount(oldParams) >= 1) {
    std::weak_ptr<SaveDataGroup> weak = weak_from_this();
    MigrateFrom(oldKeyList, oldParams, [weak](bool migrated) {
      auto self = weak.lock();
      if (!self) return;
      if (!migrated) engine::Log::Error(self->_logTag + "SetBackend.OnMigrateResult: False");
      self->CompleteSwitch();
    });
    // The migration callback completes the switch; falling through would end the load job twice.
    return;
  }
  CompleteSwitch();
}

void SaveDataGroup::CompleteSwitch() {
  // The next queued switch starts before this job ends, so its own job overlaps this one. In the
  // other order the group would report itself loaded between two switches.
  CheckSetNextBackend();
  EndLoadJob();
}

void SaveDataGroup::UploadToServer(const std::string&, const DOnLoadSaveResult& onComplete) {
  if (onComplete) onComplete(false);
}

void SaveDataGroup::SearchServer(const std::string&, const std::string&, const std::string&, int, int,
                                 const DOnLoadSaveResult& onResult) {
  if (onResult) onResult(false);
}

void SaveDataGroup::DownloadFromServer(const std::string&, const DOnLoadSaveResult& onComplete) {
  if (onComplete) onComplete(false);
}

}  // namespace VeltoEngine::SaveData
