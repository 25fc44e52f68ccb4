/*
 * Turns the engine's start, pause, quit and destroy callbacks into alternating open and close
 * events, and counts how long the application has been open. The callbacks of the live component
 * funnel into OnAppOpened and OnAppClosed, where two flags drop a repeat of the same event. A
 * close stamps its time before the handlers run. Update gathers open seconds in memory, and the
 * save data's save event moves them into the stored total. All of this sits in one static State,
 * so it stays readable when no component exists.
 */
#include "persistence/lifecycle/AppOpenCloseEvents.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/prefs/PlayerPrefsValue.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/time/InternetTime.h"

ENGINE_REGISTER_TYPE(VeltoEngine::AppOpenCloseEvents) {}

namespace VeltoEngine {

namespace {

struct State {
  engine::Ref<AppOpenCloseEvents> instance;
  bool hasHandledAppOpen = false;
  bool hasHandledAppClose = false;
  PlayerPrefsValue<DateTime> appClosedTime{AppOpenCloseEvents::APP_CLOSED_TIME_KEY, &PlayerPrefsUtils::GetDateTime,
                                           &PlayerPrefsUtils::SetDateTime,
                                           AppOpenCloseEvents::INVALID_APP_CLOSED_TIME()};
  PlayerPrefsValue<DateTime> appClosedTimeUtc{AppOpenCloseEvents::APP_CLOSED_TIME_UTC_KEY,
                                              &PlayerPrefsUtils::GetDateTime, &PlayerPrefsUtils::SetDateTime,
                                              AppOpenCloseEvents::INVALID_APP_CLOSED_TIME()};
  // The last argument makes a changed total flush at once; the two close stamps above leave it off
  // and wait for a later flush.
  PlayerPrefsValue<float> savedAppOpenLength{AppOpenCloseEvents::SAVED_APP_OPEN_LENGTH_KEY,
                                             &PlayerPrefsUtils::GetFloat, &PlayerPrefsUtils::SetFloat, 0.0f, true};
  bool isClosedForPopup = false;
  AppOpenCloseEvents::LifecycleEvent onAppOpen;
  AppOpenCloseEvents::LifecycleEvent onAppClose;
  // Kept in double: per-frame sums over hours would drift in single precision.
  double appOpenLengthSinceSave = 0.0;
  bool wasJustResumed = false;
};

// Built on first use, so code that subscribes during static initialisation finds it ready whatever
// the order of the source files.
State& S() {
  static State state;
  return state;
}

}  // namespace

ENGINE_STATIC_RESET("AppOpenCloseEvents", [] { AppOpenCloseEvents::ResetForTests(); });

// Drops the handlers, the flags and the cached settings along with the instance; stored keys stay,
// so the next read asks the store again. A component still alive stops being live.
void AppOpenCloseEvents::ResetForTests() { S() = State{}; }

AppOpenCloseEvents::LifecycleEvent& AppOpenCloseEvents::_pOnAppOpen() { return S().onAppOpen; }
AppOpenCloseEvents::LifecycleEvent& AppOpenCloseEvents::_pOnAppClose() { return S().onAppClose; }

void AppOpenCloseEvents::EnsureInstance() {
  if (S().instance) return;
  // The instance is recorded by Awake, not here.
  engine::GameObject::Create(OBJECT_NAME)->AddComponent<AppOpenCloseEvents>();
}

AppOpenCloseEvents* AppOpenCloseEvents::_pInstance() { return S().instance.Get(); }
bool AppOpenCloseEvents::_pHasHandledAppOpen() { return S().hasHandledAppOpen; }
bool AppOpenCloseEvents::_pHasHandledAppClose() { return S().hasHandledAppClose; }

bool AppOpenCloseEvents::_pHasAppClosedTime() {
  return S().appClosedTime._pValue() != INVALID_APP_CLOSED_TIME();
}

// With no close stored this counts from DateTime::MinValue, so check _pHasAppClosedTime first.
TimeSpan AppOpenCloseEvents::_pAppClosedTimeSpan() {
  return InternetTime::_pFallbackNow() - S().appClosedTime._pValue();
}

bool AppOpenCloseEvents::TryGetAppClosedTimeSpanUtc(TimeSpan& span) {
  const DateTime closedUtc = S().appClosedTimeUtc._pValue();
  // The caller's span is left untouched on this path.
  if (closedUtc == INVALID_APP_CLOSED_TIME()) return false;
  span = InternetTime::_pFallbackNowUtc() - closedUtc;
  return true;
}

float AppOpenCloseEvents::_pAppOpenLength() {
  // The sum is made in double and narrowed once: 3600 saved plus 12.5 since the save gives 3612.5.
  return static_cast<float>(_pSavedAppOpenLength() + S().appOpenLengthSinceSave);
}

TimeSpan AppOpenCloseEvents::_pAppOpenTimeSpan() { return TimeSpan::FromSeconds(_pAppOpenLength()); }
bool AppOpenCloseEvents::_pClosedForPopup() { return S().isClosedForPopup; }

float AppOpenCloseEvents::_pSavedAppOpenLength() { return S().savedAppOpenLength._pValue(); }
void AppOpenCloseEvents::_pSavedAppOpenLength(float seconds) { S().savedAppOpenLength._pValue(seconds); }

// False for a duplicate, and for the real component once OnDestroy has let go of the instance; the
// callbacks test it so that neither can raise events.
bool AppOpenCloseEvents::IsLive() const { return S().instance.Get() == this; }

void AppOpenCloseEvents::Awake() {
  State& s = S();
  if (AppOpenCloseEvents* live = s.instance.Get(); live && live != this) {
    engine::Log::Error(std::string(LOG_TAG) + "Singleton instance already exists");
    // Leaves before subscribing to anything. The duplicate's own OnDestroy then fails IsLive, so
    // it does not close the running session.
    engine::Destroy(this);
    return;
  }
  s.instance = this;
  engine::DontDestroyOnLoad(gameObject());
  SaveData::SaveDataFacade::_pOnSave().Add<&AppOpenCloseEvents::OnSave>(this);
  // The engine tells started components of a pause; the application's own
  // event also reaches this one before its first frame. The flags keep a
  // pause reported twice to one close.
  engine::Application::pauseChanged().Add<&AppOpenCloseEvents::OnApplicationPause>(this);
}

void AppOpenCloseEvents::Start() {
  // Does nothing more if a pause and resume before the first frame already raised the open.
  if (IsLive()) OnAppOpened(false);
}

void AppOpenCloseEvents::Update() {
  // Unscaled time, so slowing or stopping the game's time scale does not change the open length.
  if (IsLive()) UpdateAppOpenLength(engine::Time::unscaledDeltaTime());
}

void AppOpenCloseEvents::OnApplicationPause(bool paused) {
  if (!IsLive()) return;
  if (paused)
    OnAppClosed(true);
  else
    OnAppOpened(true);
}

void AppOpenCloseEvents::OnApplicationQuit() {
  if (IsLive()) OnAppClosed(false);
}

void AppOpenCloseEvents::OnDestroy() {
  if (!IsLive()) return;
  // From here _pInstance gives null, even to the close handlers. The close still works because it
  // is static and uses State alone; after a quit its flag makes it a no-op.
  S().instance.Reset();
  // The close's save still adds the open time since the last save: the
  // handlers end with this object, after its OnDestroy.
  OnAppClosed(false);
}

void AppOpenCloseEvents::OnAppOpened(bool checkPopup) {
  State& s = S();
  if (s.hasHandledAppOpen) return;
  // The first delta after an open may span the time away, so UpdateAppOpenLength discards it
  // instead of counting it as open time.
  s.wasJustResumed = true;
  s.isClosedForPopup = checkPopup && s.isClosedForPopup;
  s.onAppOpen._event.Raise();
  s.isClosedForPopup = false;
  // The flags flip after the handlers have run, so a handler still reads the state from before the
  // open; OnAppClosed does the same.
  s.hasHandledAppOpen = true;
  s.hasHandledAppClose = false;
}

void AppOpenCloseEvents::OnAppClosed(bool checkPopup) {
  State& s = S();
  if (s.hasHandledAppClose) return;
  if (checkPopup) CheckClosingForPopup();
  s.isClosedForPopup = false;
  // One clock reading for both stamps, so they name the same moment.
  const DateTime nowUtc = InternetTime::_pFallbackNowUtc();
  // With an offset of 120 minutes, 10:00 UTC is stored here as 12:00.
  s.appClosedTime._pValue(nowUtc.ToLocal(engine::Time::Clock().LocalUtcOffsetMinutes()));
  s.appClosedTimeUtc._pValue(nowUtc);
  // Raised after stamping, so a handler that reads the closed time gets this close and not the
  // previous one.
  s.onAppClose._event.Raise();
  s.hasHandledAppClose = true;
  s.hasHandledAppOpen = false;
}

void AppOpenCloseEvents::UpdateAppOpenLength(float dt) {
  State& s = S();
  if (s.wasJustResumed) {
    s.wasJustResumed = false;
    return;
  }
  s.appOpenLengthSinceSave += dt;
}

void AppOpenCloseEvents::OnSave() {
  State& s = S();
  _pSavedAppOpenLength(static_cast<float>(_pSavedAppOpenLength() + s.appOpenLengthSinceSave));
  // Cleared once the sum is written, or the same seconds would count twice: 100 saved and 5
  // pending become 105 and 0, and _pAppOpenLength gives 105 before and after.
  s.appOpenLengthSinceSave = 0.0;
}

}  // namespace VeltoEngine
