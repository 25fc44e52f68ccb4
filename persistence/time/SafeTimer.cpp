/*
 * Runs a shared list of stopwatches whose totals are kept in the save data. Each total is split in
 * two: the part already stored and the time added since, which frames feed through the updater. A
 * save of the store folds the second part into the first. StaticInit must run before any of this
 * happens, as it subscribes to the open, close and save events and creates the updater.
 */
#include "persistence/time/SafeTimer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "foundation/text/Utils.h"
#include "persistence/lifecycle/AppOpenCloseEvents.h"

ENGINE_REGISTER_TYPE(VeltoEngine::SafeTimer::Updater) {}

namespace VeltoEngine {

using SaveData::SaveDataFacade;

namespace {

struct State {
  std::vector<std::shared_ptr<SafeTimer>> timers;
  bool wasAppJustResumed = false;
  engine::Ref<SafeTimer::Updater> updater;
};

State& S() {
  static State state;
  return state;
}

// These wrappers give the facade calls the exact signatures whose addresses the constructor passes
// to the saved values.
float GetFloat(const std::string& key, const float& defaultValue, SaveData::SaveDataGroup* group) {
  return SaveDataFacade::GetFloat(key, defaultValue, group);
}
bool SetFloat(const std::string& key, const float& value, SaveData::SaveDataGroup* group) {
  return SaveDataFacade::SetFloat(key, value, group);
}
bool GetBool(const std::string& key, const bool& defaultValue, SaveData::SaveDataGroup* group) {
  return SaveDataFacade::GetBool(key, defaultValue, group);
}
bool SetBool(const std::string& key, const bool& value, SaveData::SaveDataGroup* group) {
  return SaveDataFacade::SetBool(key, value, group);
}

}  // namespace

ENGINE_STATIC_RESET("SafeTimer", [] { SafeTimer::ResetForTests(); });
ENGINE_LOAD_INITIALISER(engine::InitPhase::BeforeSceneLoad, "SafeTimer.StaticInit", [] { SafeTimer::StaticInit(); });

void SafeTimer::ResetForTests() { S() = State{}; }

// The list shares ownership, so a stopwatch keeps counting and saving after the caller drops its
// pointer. Every call adds a new entry, even for an id already listed.
std::shared_ptr<SafeTimer> SafeTimer::Create(const std::string& timerID, bool paused, bool pauseForPopups) {
  auto timer = std::make_shared<SafeTimer>(CreateTag{}, timerID, paused, pauseForPopups);
  S().timers.push_back(timer);
  return timer;
}

// Two keys come from one id: the time under the safe id and the flag under the same id with
// "_PAUSED".
SafeTimer::SafeTimer(CreateTag, const std::string& timerID, bool paused, bool pauseForPopups)
    : _timerID(timerID),
      _pauseForPopups(pauseForPopups),
      _savedTime(Utils::MakeSafeIDStr(timerID), &GetFloat, &SetFloat, 0.0f, std::string(SAVE_GROUP_ID)),
      _isPaused(Utils::MakeSafeIDStr(timerID) + "_PAUSED", &GetBool, &SetBool, paused, std::string(SAVE_GROUP_ID)) {}

const std::vector<std::shared_ptr<SafeTimer>>& SafeTimer::_pTimers() { return S().timers; }

float SafeTimer::_pTimeSecs() { return static_cast<float>(_pSavedTime() + _timeSinceSave); }

// Both parts must be cleared; otherwise the unsaved time would reappear in the total.
void SafeTimer::Reset(bool andPause) {
  _pSavedTime(0.0f);
  _timeSinceSave = 0.0;
  _pIsPaused(andPause);
}

void SafeTimer::ResetTime() {
  _pSavedTime(0.0f);
  _timeSinceSave = 0.0;
}

// The visible total stays the same across a save: 10 stored plus 2.5 pending becomes 12.5 stored
// plus 0, or remains 10 plus 2.5 when refused.
void SafeTimer::SaveTime() {
  // Time the group refused (the store is locked) is kept for the next save.
  if (_savedTime._pValue(static_cast<float>(_pSavedTime() + _timeSinceSave))) _timeSinceSave = 0.0;
}

void SafeTimer::StaticInit() {
  AppOpenCloseEvents::_pOnAppOpen().Add(AppOpenCloseEvents::Handler(&SafeTimer::OnAppOpen));
  AppOpenCloseEvents::_pOnAppClose().Add(AppOpenCloseEvents::Handler(&SafeTimer::OnAppClose));
  SaveDataFacade::_pOnSave().Add(engine::Delegate<void()>(&SafeTimer::OnSave));
  engine::GameObject::Create(UPDATER_OBJECT_NAME)->AddComponent<Updater>();
}

void SafeTimer::OnAppOpen() {
  // Makes the next update skip its frame, whose delta may span the time away. Time behind a popup
  // is credited separately below, so it would otherwise count twice.
  S().wasAppJustResumed = true;
  if (AppOpenCloseEvents::_pClosedForPopup())
    CheckAddClosedForPopupTime(AppOpenCloseEvents::_pAppClosedTimeSpan().TotalSeconds());
}

void SafeTimer::CheckAddClosedForPopupTime(double seconds) {
  // Credits running stopwatches that do not pause for popups. With 30 seconds behind a popup, they
  // gain 30 and the others nothing.
  for (const auto& timer : std::vector(S().timers))
    if (!timer->_pIsPaused() && !timer->_pauseForPopups) timer->AddTime(seconds);
}

void SafeTimer::OnAppClose() {}

void SafeTimer::OnSave() { SaveTimers(); }

void SafeTimer::SaveTimers() {
  // Loops over a copy, so a stopwatch created while saving cannot invalidate the iteration.
  for (const auto& timer : std::vector(S().timers)) timer->SaveTime();
}

void SafeTimer::StaticUpdate(float dt) { IncrementTimers(dt); }

void SafeTimer::IncrementTimers(float dt) {
  State& s = S();
  // The flag is shared, so one skipped frame covers all stopwatches.
  if (s.wasAppJustResumed) {
    s.wasAppJustResumed = false;
    return;
  }
  for (const auto& timer : std::vector(s.timers))
    if (!timer->_pIsPaused()) timer->AddTime(dt);
}

SafeTimer::Updater* SafeTimer::Updater::_pInstance() { return S().updater.Get(); }

void SafeTimer::Updater::Awake() {
  // The first updater stays and a later one removes itself before claiming the shared reference.
  // Two active updaters would count every frame twice.
  if (Updater* live = S().updater.Get(); live && live != this) {
    engine::Log::Error(std::string(LOG_TAG) + "Updater: Singleton instance already exists");
    engine::Destroy(this);
    return;
  }
  S().updater = this;
  engine::DontDestroyOnLoad(gameObject());
}

void SafeTimer::Updater::Update() {
  if (S().updater.Get() == this) StaticUpdate(engine::Time::unscaledDeltaTime());
}

void SafeTimer::Updater::OnDestroy() {
  // A rejected duplicate also gets here and must leave the live updater registered.
  if (S().updater.Get() == this) S().updater.Reset();
}

}  // namespace VeltoEngine
