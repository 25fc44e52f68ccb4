/*
 * Maps each save slot index to a save-data group of its own and sends the plain reads, writes and
 * saves to the group of the current index. The current index and the list of known indices are
 * kept in player prefs, outside the slots, so they can be read before any slot has loaded.
 * Switching slots moves the backend and the event handlers from the old group to the new one,
 * while other slots' groups are given no backend. Slot groups are made on demand, and making one
 * also records its index.
 */
#include "persistence/savedata/SaveSlotFacade.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/prefs/PlayerPrefsValue.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/serialization/InvariantFormat.h"

namespace VeltoEngine::SaveData {

namespace {

// The optional result is flattened to the default, so the prefs value works with a plain string.
std::string GetText(const std::string& key, const std::string& defaultValue) {
  return PlayerPrefsUtils::GetString(key, defaultValue).value_or(defaultValue);
}
void SetText(const std::string& key, const std::string& value) { PlayerPrefsUtils::SetString(key, value); }

struct State {
  // The backend for whichever slot is current; GetBackendParams hands it out for that index alone.
  SaveDataGroup::BackendParams backendParams = SaveDataGroup::DEFAULT_GROUP;
  std::vector<SaveDataGroup::BackendParams> backendHistory;
  // Any negative index means that no slot is current; -1 is the value before one was chosen.
  PlayerPrefsValue<int32_t> currSlotIdx{SaveSlotFacade::CURR_SLOT_IDX_KEY, &PlayerPrefsUtils::GetInt,
                                        &PlayerPrefsUtils::SetInt, -1, true};
  PlayerPrefsValue<std::string> slotIdxListAsStr{SaveSlotFacade::SLOT_IDX_LIST_KEY, &GetText, &SetText,
                                                 std::string(), true};
  // Unset until the stored text is first parsed, which is different from a parsed but empty list.
  // Once set, it is the working copy, and each change to it is written back as text.
  std::optional<std::vector<int>> slotIdxList;
  // These events belong to the facade and not to a group, so listeners stay subscribed when the
  // current slot changes.
  engine::Event<> onSaveCurrentSlot;
  engine::Event<bool> onSaveCurrentSlotResult;
  engine::Event<> onCurrentSlotLoaded;
};

// Built at the first call, so code running during static initialization can use it whatever the
// order of the source files.
State& S() {
  static State state;
  return state;
}

void LogError(const std::string& message) { engine::Log::Error(SaveSlotFacade::LOG_TAG + message); }

using OnSaveHandler = engine::Delegate<void()>;
using OnResultHandler = engine::Delegate<void(bool)>;

}  // namespace

ENGINE_STATIC_RESET("SaveSlotFacade", [] { SaveSlotFacade::ResetForTests(); });

// Replaces the contents of the one state object: backend, history, parsed list and event listeners
// all go back to their initial values. No prefs key is deleted here.
void SaveSlotFacade::ResetForTests() { S() = State{}; }

int SaveSlotFacade::_pCurrentSlot() { return S().currSlotIdx._pValue(); }

// Asking is not passive: CurrentSlotGroup may create the group and record its index. Without a
// current slot the answer is false.
bool SaveSlotFacade::_pHasCurrentSlotLoaded() {
  auto group = CurrentSlotGroup();
  return group && group->_pHasLoaded();
}
bool SaveSlotFacade::_pIsCurrentSlotLoading() {
  auto group = CurrentSlotGroup();
  return group && group->_pIsLoading();
}
bool SaveSlotFacade::_pIsCurrentSlotSaving() {
  auto group = CurrentSlotGroup();
  return group && group->_pIsSaving();
}

engine::Event<>& SaveSlotFacade::_OnSaveCurrentSlot() { return S().onSaveCurrentSlot; }
engine::Event<bool>& SaveSlotFacade::_OnSaveCurrentSlotResult() { return S().onSaveCurrentSlotResult; }
engine::Event<>& SaveSlotFacade::_OnCurrentSlotLoaded() { return S().onCurrentSlotLoaded; }

const std::vector<int>& SaveSlotFacade::_pSlotIdxList() {
  State& s = S();
  if (s.slotIdxList) return *s.slotIdxList;
  // The list is set before parsing, so an empty text also counts as parsed and is not read again.
  s.slotIdxList.emplace();
  const std::string text = s.slotIdxListAsStr._pValue();
  if (text.empty()) return *s.slotIdxList;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('|', start);
    const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::optional<int32_t> idx = InvariantFormat::ParseInt32(part);
    // Bad parts are logged and skipped without losing the rest: "0|x|-3|2" gives 0 and 2.
    // Duplicates in the text are kept.
    if (!idx)
      LogError("get__pSlotIdxList: Unexpected idxStr: " + part);
    else if (*idx < 0)
      LogError("get__pSlotIdxList: Unexpected idx: " + std::to_string(*idx));
    else
      s.slotIdxList->push_back(*idx);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return *s.slotIdxList;
}

void SaveSlotFacade::StoreSlotIdxList() {
  std::string text;
  for (int idx : _pSlotIdxList()) {
    // The separator goes before every index but the first, so 0, 2 and 5 become "0|2|5" with no
    // empty part at the end for the parser to reject.
    if (!text.empty()) text.push_back('|');
    text += std::to_string(idx);
  }
  S().slotIdxListAsStr._pValue(text);
}

void SaveSlotFacade::RememberIdx(int slotIdx) {
  // Called for its effect: it fills the optional list, which the next line dereferences.
  _pSlotIdxList();
  auto& list = *S().slotIdxList;
  if (std::find(list.begin(), list.end(), slotIdx) != list.end()) return;
  list.push_back(slotIdx);
  StoreSlotIdxList();
}

void SaveSlotFacade::ForgetIdx(int slotIdx) {
  _pSlotIdxList();
  auto& list = *S().slotIdxList;
  auto it = std::find(list.begin(), list.end(), slotIdx);
  if (it == list.end()) return;
  list.erase(it);
  StoreSlotIdxList();
}

std::optional<SaveDataGroup::BackendParams> SaveSlotFacade::GetBackendParams(int slotIdx) {
  // No parameters for a negative index is an error to the caller, unlike NO_BACKEND, which is a
  // valid answer for a slot that is not current.
  if (slotIdx < 0) return std::nullopt;
  return slotIdx == _pCurrentSlot() ? S().backendParams : SaveDataGroup::NO_BACKEND;
}

std::shared_ptr<SaveDataGroup> SaveSlotFacade::FindSlotData(int slotIdx) {
  if (slotIdx < 0) return nullptr;
  return SaveDataFacade::FindSaveDataGroup(SlotGroupId(slotIdx));
}

std::shared_ptr<SaveDataGroup> SaveSlotFacade::FindOrCreateSlotData(int slotIdx) {
  std::optional<SaveDataGroup::BackendParams> params = GetBackendParams(slotIdx);
  if (!params) {
    LogError("FindOrCreateSlotData: Failed to get backend params for slot: " + std::to_string(slotIdx));
    return nullptr;
  }
  auto group = SaveDataFacade::FindOrCreateSaveDataGroup(SlotGroupId(slotIdx), *params, &S().backendHistory);
  // Recorded only once a group exists; an index already listed causes no prefs write.
  if (group) RememberIdx(slotIdx);
  return group;
}

std::shared_ptr<SaveDataGroup> SaveSlotFacade::CurrentSlotGroup() {
  const int idx = _pCurrentSlot();
  return idx < 0 ? nullptr : FindOrCreateSlotData(idx);
}

void SaveSlotFacade::SetBackendHistory(const std::vector<SaveDataGroup::BackendParams>* backendHistory) {
  S().backendHistory = backendHistory ? *backendHistory : std::vector<SaveDataGroup::BackendParams>{};
}

void SaveSlotFacade::SetBackend(const SaveDataGroup::BackendParams& backendParams) {
  if (SaveDataGroup::BackendParams::Equals(backendParams, S().backendParams)) return;
  S().backendParams = backendParams;
  // Only an existing group is updated. One created later takes the new parameters through
  // GetBackendParams.
  if (auto group = FindSlotData(_pCurrentSlot())) group->SetBackend(backendParams);
}

void SaveSlotFacade::RefreshSlotBackend(int slotIdx) {
  if (slotIdx < 0) return;
  if (slotIdx != _pCurrentSlot()) {
    if (auto group = FindSlotData(slotIdx)) group->SetBackend(SaveDataGroup::NO_BACKEND);
    return;
  }
  // The group may have existed with no backend while another slot was current, so the backend is
  // set even though creation also passes it.
  if (auto group = FindOrCreateSlotData(slotIdx)) group->SetBackend(S().backendParams);
}

void SaveSlotFacade::SetCurrentSlot(int newSlotIdx, bool force) {
  const int oldSlotIdx = _pCurrentSlot();
  if (newSlotIdx == oldSlotIdx && !force) return;
  // The index must change before the two refreshes, because they compare against it. Going from 0
  // to 2, slot 0 is then no longer current and loses its backend, while slot 2 is created if
  // needed and receives it.
  S().currSlotIdx._pValue(newSlotIdx);
  if (auto oldGroup = FindSlotData(oldSlotIdx)) {
    // Handlers come off before they are added below, so a forced switch to the same index does not
    // attach them twice.
    oldGroup->_OnSave.Remove(OnSaveHandler(&SaveSlotFacade::OnSaveSlot));
    oldGroup->_OnSaveResult.Remove(OnResultHandler(&SaveSlotFacade::OnSaveSlotResult));
    oldGroup->_OnLoaded.Remove(OnSaveHandler(&SaveSlotFacade::OnSlotLoaded));
  }
  RefreshSlotBackend(oldSlotIdx);
  RefreshSlotBackend(newSlotIdx);
  // Looked up after the refresh, which may have just created it. A negative new index finds
  // nothing, leaving no slot current.
  if (auto newGroup = FindSlotData(newSlotIdx)) {
    newGroup->_OnSave.Add(OnSaveHandler(&SaveSlotFacade::OnSaveSlot));
    newGroup->_OnSaveResult.Add(OnResultHandler(&SaveSlotFacade::OnSaveSlotResult));
    newGroup->_OnLoaded.Add(OnSaveHandler(&SaveSlotFacade::OnSlotLoaded));
    // A group already loaded at this point raised its event before the handler was attached, so
    // listeners are told here.
    if (newGroup->_pHasLoaded()) OnSlotLoaded();
  }
}

// Goes by the recorded indices, so a slot can be known without its group being in memory.
bool SaveSlotFacade::HasSlotData(int slotIdx) {
  const auto& list = _pSlotIdxList();
  return std::find(list.begin(), list.end(), slotIdx) != list.end();
}

void SaveSlotFacade::DeleteSlotData(int slotIdx) {
  if (slotIdx < 0) return;
  const std::string groupId = SlotGroupId(slotIdx);
  if (auto group = FindSlotData(slotIdx)) {
    group->_OnSave.Remove(OnSaveHandler(&SaveSlotFacade::OnSaveSlot));
    group->_OnSaveResult.Remove(OnResultHandler(&SaveSlotFacade::OnSaveSlotResult));
    group->_OnLoaded.Remove(OnSaveHandler(&SaveSlotFacade::OnSlotLoaded));
    SaveDataFacade::DeleteSaveDataGroup(groupId);
  }
  if (HasSlotData(slotIdx)) {
    // A slot that is not current has no backend, so its values were out of
    // reach above: they are removed through the slots' backend, so that a
    // later use of the index does not find them again.
    auto reach = SaveDataFacade::CreateSaveDataGroup(groupId, S().backendParams, nullptr);
    if (reach) {
      SaveDataFacade::DeleteSaveDataGroup(groupId);
      // The shared pointer keeps the group alive for this save after the facade has deleted it.
      reach->Save(nullptr);
    }
  }
  // Comes last because the HasSlotData test above needs the index still listed.
  ForgetIdx(slotIdx);
}

void SaveSlotFacade::OnSaveSlot() { S().onSaveCurrentSlot.Raise(); }
void SaveSlotFacade::OnSaveSlotResult(bool success) { S().onSaveCurrentSlotResult.Raise(success); }
void SaveSlotFacade::OnSlotLoaded() { S().onCurrentSlotLoaded.Raise(); }

// Expands to a declaration and a return, so it must be the whole body of a function. The fallback
// is returned when no slot is current.
#define SLOT_READ(call, fallback)     \
  auto group = CurrentSlotGroup();    \
  return group ? group->call : fallback

bool SaveSlotFacade::HasKey(const std::string& key) { SLOT_READ(HasKey(key), false); }
bool SaveSlotFacade::GetBool(const std::string& key, bool d) { SLOT_READ(GetBool(key, d), d); }
int32_t SaveSlotFacade::GetInt(const std::string& key, int32_t d) { SLOT_READ(GetInt(key, d), d); }
int64_t SaveSlotFacade::GetLong(const std::string& key, int64_t d) { SLOT_READ(GetLong(key, d), d); }
uint64_t SaveSlotFacade::GetULong(const std::string& key, uint64_t d) { SLOT_READ(GetULong(key, d), d); }
float SaveSlotFacade::GetFloat(const std::string& key, float d) { SLOT_READ(GetFloat(key, d), d); }
double SaveSlotFacade::GetDouble(const std::string& key, double d) { SLOT_READ(GetDouble(key, d), d); }
std::optional<std::string> SaveSlotFacade::GetString(const std::string& key, const std::optional<std::string>& d) {
  SLOT_READ(GetString(key, d), d);
}
DateTime SaveSlotFacade::GetDateTime(const std::string& key, const DateTime& d) { SLOT_READ(GetDateTime(key, d), d); }

#undef SLOT_READ

// Without a current slot the write is dropped and nothing is reported to the caller.
#define SLOT_WRITE(call)                   \
  if (auto group = CurrentSlotGroup()) group->call

void SaveSlotFacade::SetBool(const std::string& key, bool v) { SLOT_WRITE(SetBool(key, v)); }
void SaveSlotFacade::SetInt(const std::string& key, int32_t v) { SLOT_WRITE(SetInt(key, v)); }
void SaveSlotFacade::SetLong(const std::string& key, int64_t v) { SLOT_WRITE(SetLong(key, v)); }
void SaveSlotFacade::SetULong(const std::string& key, uint64_t v) { SLOT_WRITE(SetULong(key, v)); }
void SaveSlotFacade::SetFloat(const std::string& key, float v) { SLOT_WRITE(SetFloat(key, v)); }
void SaveSlotFacade::SetDouble(const std::string& key, double v) { SLOT_WRITE(SetDouble(key, v)); }
void SaveSlotFacade::SetString(const std::string& key, const std::string& v) { SLOT_WRITE(SetString(key, v)); }
void SaveSlotFacade::SetDateTime(const std::string& key, const DateTime& v) { SLOT_WRITE(SetDateTime(key, v)); }
void SaveSlotFacade::DeleteKey(const std::string& key) { SLOT_WRITE(DeleteKey(key)); }
void SaveSlotFacade::DeleteAll() { SLOT_WRITE(DeleteAll()); }

#undef SLOT_WRITE

void SaveSlotFacade::SaveCurrentSlot(const DOnLoadSaveResult& onResult) {
  auto group = CurrentSlotGroup();
  if (!group) {
    // With no current slot the callback gets false at once, and the facade's save events are not
    // raised.
    if (onResult) onResult(false);
    return;
  }
  group->Save(onResult);
}

}  // namespace VeltoEngine::SaveData
