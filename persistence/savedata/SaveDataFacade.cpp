/*
 * Routes typed reads and writes to save-data groups, and runs loads, saves and deletions over the
 * global group and the named ones together. One static State holds the groups, the default
 * backend, the events and the lock. At start-up the backend and global group are made, then the
 * first app open triggers a load and each app close a save. Save raises its event before the
 * groups write, and Load raises its event after all of them succeeded. While an accessor holds the
 * lock, the facade's changes, saves and ordinary loads are refused, but reads still work.
 */
#include "persistence/savedata/SaveDataFacade.h"

#include <unordered_map>
#include <vector>

#include "engine/core/Initialisers.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "foundation/jobs/JobCounter.h"
#include "persistence/lifecycle/AppOpenCloseEvents.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/savedata/SaveDataBackend_PlayerPrefs.h"

namespace VeltoEngine::SaveData {

namespace {

// Everything the facade remembers between calls, gathered in one struct so that a reset can
// replace it whole.
struct State {
  std::shared_ptr<SaveDataGroup> globalData;
  bool externalGroupsMade = false;
  std::vector<std::shared_ptr<SaveDataGroup>> extGroupOrder;  // in order of making
  // Holds the same groups as extGroupOrder, keyed by ID for lookup; both must change together.
  std::unordered_map<std::string, std::shared_ptr<SaveDataGroup>> extGroups;
  // The last named group found, so repeated lookups of one ID skip the map. DeleteSaveDataGroup
  // has to clear it.
  std::string cachedGroupID;
  std::shared_ptr<SaveDataGroup> cachedGroup;
  engine::Event<> onSave;
  engine::Event<> onLoaded;
  // Identity of the lock holder, null when unlocked. It is only compared, never dereferenced or
  // owned.
  const void* exclusiveAccessor = nullptr;
  std::shared_ptr<ISaveDataBackend> defaultBackend;
  bool hasLoaded = false;
  VeltoDebugMenu* debugMenu = nullptr;
  // Saves asked for by save subscribers while the save event runs: the
  // running save writes every group right after, so they join its result.
  bool raisingOnSave = false;
  // Callbacks of those joined requests, called with the running save's result.
  std::vector<DOnLoadSaveResult> joinedSaves;
};

// Built at first use, so it is ready even when static initialisers in other source files reach the
// facade first.
State& S() {
  static State state;
  return state;
}

std::string Tag(const char* rest) { return std::string(SaveDataFacade::LOG_TAG) + rest; }

// Makes what InitOnLoad makes when something reaches the facade before the
// load-time initialiser ran (each step is skipped when done).
void EnsureStarted() {
  if (!S().globalData || !S().externalGroupsMade) SaveDataFacade::InitOnLoad();
}

// Returns a copy, so a callback that creates or deletes a group cannot invalidate a loop over it,
// and the groups stay alive until the loop ends.
std::vector<std::shared_ptr<SaveDataGroup>> NamedGroupsSnapshot() { return S().extGroupOrder; }

// Runs `work` on the global group and every named group, each with a job of
// one counter, and reports the combined success once every group answered.
void ForEveryGroup(const std::function<void(SaveDataGroup&, const DOnLoadSaveResult&)>& work,
                   const std::function<void(bool)>& onAllDone) {
  // Shared, because groups may answer after this function has returned. The counter's own callback
  // does not hold the counter, so the two form no ownership cycle.
  auto allSucceeded = std::make_shared<bool>(true);
  auto jobs = std::make_shared<VeltoEngine::JobCounter>([allSucceeded, onAllDone] { onAllDone(*allSucceeded); });
  // Each group must call this exactly once: a missing call holds back the combined result, and an
  // extra one could end the count early. One failure makes the whole result false, yet the other
  // groups still run.
  const DOnLoadSaveResult onGroupResult = [allSucceeded, jobs](bool success) {
    *allSucceeded = *allSucceeded && success;
    jobs->EndJob();
  };
  jobs->BeginJob();  // the whole: no early result while groups answer at once
  const std::shared_ptr<SaveDataGroup> global = S().globalData;
  jobs->BeginJob();
  work(*global, onGroupResult);
  for (const auto& group : NamedGroupsSnapshot()) {
    jobs->BeginJob();
    work(*group, onGroupResult);
  }
  // Ends the outer job. With a global and two named groups, 4 jobs are begun; if all three
  // answered at once, this call is the fourth end and reports the result. Otherwise the last group
  // to answer reports it.
  jobs->EndJob();
}

}  // namespace

ENGINE_STATIC_RESET("SaveDataFacade", [] { SaveDataFacade::ResetForTests(); });

ENGINE_LOAD_INITIALISER(engine::InitPhase::SubsystemRegistration, "SaveDataFacade.InitOnLoad",
                        [] { SaveDataFacade::InitOnLoad(); });
ENGINE_LOAD_INITIALISER(engine::InitPhase::BeforeSceneLoad, "SaveDataFacade.RuntimeInitOnLoad",
                        [] { SaveDataFacade::RuntimeInitOnLoad(); });

// Drops groups, backend, event subscribers and lock at once; the next call that needs the groups
// makes them again through EnsureStarted.
void SaveDataFacade::ResetForTests() { S() = State{}; }

void SaveDataFacade::InitOnLoad() {
  // The default backend comes first, so it already exists while the global group is being created.
  InitDefaultBackend();
  InitGlobalData();
  InitExternalGroups();
}

void SaveDataFacade::InitDefaultBackend() {
  if (!S().defaultBackend) S().defaultBackend = std::make_shared<SaveDataBackend_PlayerPrefs>();
}

void SaveDataFacade::InitGlobalData() {
  if (!S().globalData) S().globalData = SaveDataGroup::Create(GLOBAL_GROUP_ID, SaveDataGroup::DEFAULT_GLOBAL);
}

void SaveDataFacade::InitExternalGroups() {
  if (S().externalGroupsMade) return;
  // Once set, later start-up calls return above and cannot empty tables that already hold groups.
  S().externalGroupsMade = true;
  S().extGroups.clear();
  S().extGroupOrder.clear();
}

void SaveDataFacade::RuntimeInitOnLoad() {
  EnsureStarted();
  // If the open has already been handled, waiting for the event would miss it, so the load runs at
  // once.
  if (AppOpenCloseEvents::_pHasHandledAppOpen()) {
    engine::Log::Error(Tag("RuntimeInitOnLoad: Unexpected already handled app open"));
    Load();
  } else {
    AppOpenCloseEvents::_pOnAppOpen().Add(AppOpenCloseEvents::Handler(&SaveDataFacade::OnFirstAppOpen));
  }
  AppOpenCloseEvents::_pOnAppClose().Add(AppOpenCloseEvents::Handler(&SaveDataFacade::OnAppClose));
}

void SaveDataFacade::OnFirstAppOpen() {
  // Unsubscribes so that later app opens do not load again over values changed since the first.
  AppOpenCloseEvents::_pOnAppOpen().Remove(AppOpenCloseEvents::Handler(&SaveDataFacade::OnFirstAppOpen));
  Load();
}

void SaveDataFacade::OnAppClose() {
  Save([](bool success) {
    // A refused or failed save still leaves the preference store flushed, so
    // settings written before the close are durable all the same.
    if (!success) PlayerPrefsUtils::Flush();
  });
}

SaveDataGroup& SaveDataFacade::GroupOrGlobal(SaveDataGroup* group) {
  // A given group is used as it is. Null stands for the global group alone here, whereas in
  // DeleteAll, CountKeys and CopyTo it stands for all groups.
  if (group) return *group;
  EnsureStarted();
  return *S().globalData;
}

bool SaveDataFacade::RefuseWhenLocked(const char* operation) {
  // Returns true when the operation must stop. The setters take no accessor, so through them even
  // the lock holder is refused.
  if (!_pIsLocked()) return false;
  engine::Log::Error(std::string(LOG_TAG) + operation + ": Save data is locked!");
  return true;
}

// Reads do not consult the lock, so they keep working while another accessor holds it.
bool SaveDataFacade::GetBool(const std::string& key, bool defaultValue, SaveDataGroup* group) {
  return GroupOrGlobal(group).GetBool(key, defaultValue);
}
int32_t SaveDataFacade::GetInt(const std::string& key, int32_t defaultValue, SaveDataGroup* group) {
  return GroupOrGlobal(group).GetInt(key, defaultValue);
}
int64_t SaveDataFacade::GetLong(const std::string& key, int64_t defaultValue, SaveDataGroup* group) {
  return GroupOrGlobal(group).GetLong(key, defaultValue);
}
uint64_t SaveDataFacade::GetULong(const std::string& key, uint64_t defaultValue, SaveDataGroup* group) {
  return GroupOrGlobal(group).GetULong(key, defaultValue);
}
float SaveDataFacade::GetFloat(const std::string& key, float defaultValue, SaveDataGroup* group) {
  return GroupOrGlobal(group).GetFloat(key, defaultValue);
}
double SaveDataFacade::GetDouble(const std::string& key, double defaultValue, SaveDataGroup* group) {
  return GroupOrGlobal(group).GetDouble(key, defaultValue);
}
std::optional<std::string> SaveDataFacade::GetString(const std::string& key,
                                                     const std::optional<std::string>& defaultValue,
                                                     SaveDataGroup* group) {
  return GroupOrGlobal(group).GetString(key, defaultValue);
}
DateTime SaveDataFacade::GetDateTime(const std::string& key, const DateTime& defaultValue, SaveDataGroup* group) {
  return GroupOrGlobal(group).GetDateTime(key, defaultValue);
}

// The lock test stands first so that a refusal short-circuits and the group is never touched.
// False thus means either a lock or a refusal by the group itself; the other setters follow the
// same pattern.
bool SaveDataFacade::SetBool(const std::string& key, bool value, SaveDataGroup* group) {
  return !RefuseWhenLocked("SetBool") && GroupOrGlobal(group).SetBool(key, value);
}
bool SaveDataFacade::SetInt(const std::string& key, int32_t value, SaveDataGroup* group) {
  return !RefuseWhenLocked("SetInt") && GroupOrGlobal(group).SetInt(key, value);
}
bool SaveDataFacade::SetLong(const std::string& key, int64_t value, SaveDataGroup* group) {
  return !RefuseWhenLocked("SetLong") && GroupOrGlobal(group).SetLong(key, value);
}
bool SaveDataFacade::SetULong(const std::string& key, uint64_t value, SaveDataGroup* group) {
  return !RefuseWhenLocked("SetULong") && GroupOrGlobal(group).SetULong(key, value);
}
bool SaveDataFacade::SetFloat(const std::string& key, float value, SaveDataGroup* group) {
  return !RefuseWhenLocked("SetFloat") && GroupOrGlobal(group).SetFloat(key, value);
}
bool SaveDataFacade::SetDouble(const std::string& key, double value, SaveDataGroup* group) {
  return !RefuseWhenLocked("SetDouble") && GroupOrGlobal(group).SetDouble(key, value);
}
bool SaveDataFacade::SetString(const std::string& key, const std::string& value, SaveDataGroup* group) {
  return !RefuseWhenLocked("SetString") && GroupOrGlobal(group).SetString(key, value);
}
bool SaveDataFacade::SetDateTime(const std::string& key, const DateTime& value, SaveDataGroup* group) {
  return !RefuseWhenLocked("SetDateTime") && GroupOrGlobal(group).SetDateTime(key, value);
}

bool SaveDataFacade::HasKey(const std::string& key, SaveDataGroup* group) { return GroupOrGlobal(group).HasKey(key); }

bool SaveDataFacade::DeleteKey(const std::string& key, SaveDataGroup* group) {
  if (RefuseWhenLocked("DeleteKey")) return false;
  GroupOrGlobal(group).DeleteKey(key);
  // True says the request was not refused, not that the key existed.
  return true;
}

bool SaveDataFacade::DeleteAll(SaveDataGroup* group) {
  if (RefuseWhenLocked("DeleteAll")) return false;
  _DeleteAll(group);
  return true;
}

// The lock holder's way to delete. It insists on a lock being held, so a caller that forgot to
// request access gets an error and nothing is deleted.
bool SaveDataFacade::DeleteAll(const void* exclusiveAccessor, SaveDataGroup* group) {
  if (!_pIsLocked()) {
    engine::Log::Error(Tag("DeleteAll: Save data is not locked!"));
    return false;
  }
  // A null accessor cannot match here, because the lock is known to be held and so is not null.
  if (S().exclusiveAccessor != exclusiveAccessor) {
    engine::Log::Error(Tag("DeleteAll: Save data is locked to another accessor"));
    return false;
  }
  _DeleteAll(group);
  return true;
}

// Shared by both public forms after their lock checks. The groups stay registered; only their
// content is deleted.
void SaveDataFacade::_DeleteAll(SaveDataGroup* group) {
  if (group) {
    group->DeleteAll();
    return;
  }
  EnsureStarted();
  S().globalData->DeleteAll();
  for (const auto& named : NamedGroupsSnapshot()) named->DeleteAll();
}

void SaveDataFacade::CountKeys(int& countOut, SaveDataGroup* group) {
  if (group) {
    group->CountKeys(countOut);
    return;
  }
  EnsureStarted();
  // Every group writes its own number into count, which is then added up: 3 global keys and named
  // groups of 2 and 4 give 9.
  int total = 0, count = 0;
  S().globalData->CountKeys(count);
  total += count;
  for (const auto& named : NamedGroupsSnapshot()) {
    named->CountKeys(count);
    total += count;
  }
  countOut = total;
}

void SaveDataFacade::CopyTo(std::shared_ptr<ISaveDataBackend> copyToBackend, bool isPrefixKeysInCopyToBackend,
                            SaveDataGroup* group) {
  if (group) {
    group->CopyTo(copyToBackend, isPrefixKeysInCopyToBackend);
    return;
  }
  EnsureStarted();
  // All groups write into the same target backend, the global one first and then the named ones in
  // order of making.
  S().globalData->CopyTo(copyToBackend, isPrefixKeysInCopyToBackend);
  for (const auto& named : NamedGroupsSnapshot()) named->CopyTo(copyToBackend, isPrefixKeysInCopyToBackend);
}

void SaveDataFacade::Save(const DOnLoadSaveResult& onResult) {
  EnsureStarted();
  if (_pIsLocked()) {
    engine::Log::Error(Tag("Save: Save data is locked!"));
    if (onResult) onResult(false);
    return;
  }
  _Save(onResult);
}

void SaveDataFacade::_Save(const DOnLoadSaveResult& onResult) {
  State& s = S();
  // A save subscriber called Save. Starting another pass would raise the event again from inside
  // itself and could recurse without end, so only the callback is kept.
  if (s.raisingOnSave) {
    if (onResult) s.joinedSaves.push_back(onResult);
    return;
  }
  s.raisingOnSave = true;
  // Raised before any group writes, so values that subscribers set now are part of this save.
  _pOnSave().Raise();
  s.raisingOnSave = false;
  // Taken out before the groups run, so a save requested from a group's result starts a pass of
  // its own and is not added to this one.
  std::vector<DOnLoadSaveResult> joined = std::move(s.joinedSaves);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  s.joinedSaves.clear();
  ForEveryGroup([](SaveDataGroup& group, const DOnLoadSaveResult& done) { group.Save(done); },
                [onResult, joined](bool success) {
                  // The original caller hears first, then the joined ones in the order they asked,
                  // all with the same result.
                  if (onResult) onResult(success);
                  for (const auto& callback : joined) callback(success);
                });
}

void SaveDataFacade::Load(const DOnLoadSaveResult& onResult) {
  EnsureStarted();
  if (_pIsLocked()) {
    engine::Log::Error(Tag("Load: Save data is locked!"));
    if (onResult) onResult(false);
    return;
  }
  _Load(onResult);
}

// The lock holder's way to load, with the same two checks as the exclusive DeleteAll. Refusals are
// also reported through the callback, so a waiting caller gets an answer.
void SaveDataFacade::Load(const void* exclusiveAccessor, const DOnLoadSaveResult& onResult) {
  EnsureStarted();
  if (!_pIsLocked()) {
    engine::Log::Error(Tag("Load: Save data is not locked!"));
    if (onResult) onResult(false);
    return;
  }
  if (S().exclusiveAccessor != exclusiveAccessor) {
    engine::Log::Error(Tag("Load: Save data is locked to another accessor"));
    if (onResult) onResult(false);
    return;
  }
  _Load(onResult);
}

void SaveDataFacade::_Load(const DOnLoadSaveResult& onResult) {
  ForEveryGroup([](SaveDataGroup& group, const DOnLoadSaveResult& done) { group.Load(done); },
                [onResult](bool success) {
                  if (success) {
                    // Set before the event, so subscribers that ask _pHasLoaded already see true.
                    // A failed load leaves the earlier state as it was and raises no event.
                    S().hasLoaded = true;
                    _pOnLoaded().Raise();
                  }
                  if (onResult) onResult(success);
                });
}

// Tells subscribers to re-read their values without loading anything; hasLoaded stays as it is.
void SaveDataFacade::TriggerOnLoadedEvent() { _pOnLoaded().Raise(); }

std::shared_ptr<SaveDataGroup> SaveDataFacade::FindExternalGroup(const std::string& groupID) {
  State& s = S();
  // The pointer is tested as well as the ID, because with nothing cached the stored ID is empty
  // and would match an empty groupID.
  if (s.cachedGroup && groupID == s.cachedGroupID) return s.cachedGroup;
  auto it = s.extGroups.find(groupID);
  // A miss leaves the cache alone. The global group is not in this map, so it is not found here by
  // its ID.
  if (it == s.extGroups.end()) return nullptr;
  s.cachedGroupID = groupID;
  s.cachedGroup = it->second;
  return it->second;
}

std::shared_ptr<SaveDataGroup> SaveDataFacade::FindSaveDataGroup(const std::string& groupID) {
  EnsureStarted();
  return FindExternalGroup(groupID);
}

std::shared_ptr<SaveDataGroup> SaveDataFacade::CreateSaveDataGroup(const std::string& groupID) {
  return CreateSaveDataGroup(groupID, SaveDataGroup::DEFAULT_GROUP, nullptr);
}

std::shared_ptr<SaveDataGroup> SaveDataFacade::CreateSaveDataGroup(
    const std::string& groupID, const SaveDataGroup::BackendParams& backendParams,
    const std::vector<SaveDataGroup::BackendParams>* backendHistory) {
  EnsureStarted();
  if (RefuseWhenLocked("CreateSaveDataGroup")) return nullptr;
  if (std::shared_ptr<SaveDataGroup> existing = FindExternalGroup(groupID)) {
    // The existing group is returned with its own backend; the parameters passed in are not
    // applied. FindOrCreateSaveDataGroup is the call that switches backends.
    engine::Log::Error(Tag("CreateSaveDataGroup: Group already exists:") + groupID);
    return existing;
  }
  std::shared_ptr<SaveDataGroup> group = SaveDataGroup::Create(groupID, backendParams, backendHistory);
  // The group is registered but not loaded here.
  S().extGroups[groupID] = group;
  S().extGroupOrder.push_back(group);
  return group;
}

void SaveDataFacade::DeleteSaveDataGroup(const std::string& groupID) {
  EnsureStarted();
  if (_pIsLocked()) {
    engine::Log::Error(Tag("Save data is locked!"));
    return;
  }
  State& s = S();
  auto it = s.extGroups.find(groupID);
  if (it == s.extGroups.end()) return;
  // This copy keeps the group alive after the tables let go of it, as it is still compared below.
  const std::shared_ptr<SaveDataGroup> group = it->second;
  group->DeleteAll();
  // Erased by ID and not through the iterator, which would be invalid if the map had been rehashed
  // during DeleteAll.
  s.extGroups.erase(groupID);
  std::erase(s.extGroupOrder, group);
  // Without this, FindExternalGroup would go on returning the deleted group from the cache.
  if (s.cachedGroup == group) {
    s.cachedGroup.reset();
    s.cachedGroupID.clear();
  }
}

std::shared_ptr<SaveDataGroup> SaveDataFacade::FindOrCreateSaveDataGroup(const std::string& groupID,
                                                                         const DOnCreateGroup& onCreate) {
  // Asks for DEFAULT_GROUP, so an existing group on a different backend is switched to the default
  // one by this short form.
  return FindOrCreateSaveDataGroup(groupID, SaveDataGroup::DEFAULT_GROUP, nullptr, onCreate);
}

std::shared_ptr<SaveDataGroup> SaveDataFacade::FindOrCreateSaveDataGroup(
    const std::string& groupID, const SaveDataGroup::BackendParams& backendParams,
    const std::vector<SaveDataGroup::BackendParams>* backendHistory, const DOnCreateGroup& onCreate) {
  if (std::shared_ptr<SaveDataGroup> found = FindSaveDataGroup(groupID)) {
    // Switches only on a real difference. backendHistory is not used for a group that already
    // exists.
    if (!SaveDataGroup::BackendParams::Equals(found->_pBackendParams(), backendParams)) found->SetBackend(backendParams);
    return found;
  }
  std::shared_ptr<SaveDataGroup> made = CreateSaveDataGroup(groupID, backendParams, backendHistory);
  // Runs only for a newly made group, and not when a lock refused the creation and made is null.
  if (made && onCreate) onCreate(made);
  return made;
}

std::shared_ptr<SaveDataGroup> SaveDataFacade::_pGlobalGroup() {
  EnsureStarted();
  return S().globalData;
}

std::shared_ptr<ISaveDataBackend> SaveDataFacade::_pDefaultBackend() {
  // Makes only the backend and avoids EnsureStarted. While the global group is still being
  // created, globalData is null, and EnsureStarted would begin the start-up again.
  InitDefaultBackend();
  return S().defaultBackend;
}

void SaveDataFacade::_pDefaultBackend(std::shared_ptr<ISaveDataBackend> backend) {
  // Replaces the pointer without telling the groups, unlike SetDefaultBackend. After a null, the
  // next read makes a PlayerPrefs backend.
  S().defaultBackend = std::move(backend);
}

void SaveDataFacade::SetDefaultBackend(std::shared_ptr<ISaveDataBackend> backend) {
  EnsureStarted();
  if (backend == S().defaultBackend) return;
  // Stored before the groups are notified, so one that asks for the default backend in response
  // gets the new one.
  S().defaultBackend = std::move(backend);
  S().globalData->OnDefaultBackendChanged();
  for (const auto& named : NamedGroupsSnapshot()) named->OnDefaultBackendChanged();
}

void SaveDataFacade::SetGlobalBackend(const SaveDataGroup::BackendParams& backendParams) {
  EnsureStarted();
  S().globalData->SetBackend(backendParams);
}

bool SaveDataFacade::RequestExclusiveAccess(const void* accessor) {
  if (!accessor) {
    engine::Log::Error(Tag("RequestExclusiveAccess: Null accessor"));
    return false;
  }
  // Requests are not counted: the holder may ask again and gets true, but a single release
  // unlocks. Another accessor gets false and has to retry, as nothing is queued.
  if (S().exclusiveAccessor) return S().exclusiveAccessor == accessor;
  S().exclusiveAccessor = accessor;
  return true;
}

bool SaveDataFacade::ReleaseExclusiveAccess(const void* accessor) {
  if (!accessor) {
    engine::Log::Error(Tag("ReleaseExclusiveAccess: Null accessor"));
    return false;
  }
  if (S().exclusiveAccessor == accessor) {
    S().exclusiveAccessor = nullptr;
    return true;
  }
  // Reached by a caller that is not the holder: true if nothing was locked anyway, false if
  // another accessor keeps the lock.
  return S().exclusiveAccessor == nullptr;
}

bool SaveDataFacade::_pIsLocked() { return S().exclusiveAccessor != nullptr; }

engine::Event<>& SaveDataFacade::_pOnSave() { return S().onSave; }
engine::Event<>& SaveDataFacade::_pOnLoaded() { return S().onLoaded; }
bool SaveDataFacade::_pHasLoaded() { return S().hasLoaded; }

std::vector<std::shared_ptr<SaveDataGroup>> SaveDataFacade::_pNamedGroups() { return NamedGroupsSnapshot(); }

VeltoDebugMenu* SaveDataFacade::_pDebugMenu() { return S().debugMenu; }
// Stored as a plain pointer without ownership, so whoever sets it must keep the menu alive or set
// null.
void SaveDataFacade::_pDebugMenu(VeltoDebugMenu* menu) { S().debugMenu = menu; }

}  // namespace VeltoEngine::SaveData
