/*
 * Turns app open and close events into begin, end and resume session events, and adds up how long
 * the app was in use. Subscribing to a session event creates the component; Awake hooks it to the
 * open and close events, and Start catches up on an open that came earlier. Each open that is not
 * a return from a popup compares the closed span with the limit and picks the event to raise. Each
 * such close moves the open seconds since the last count into the stored session length. The
 * static getters read the same stored values through the single instance kept in the static state.
 */
#include "persistence/sessions/AppSessionEvents.h"

#include <string>

#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "persistence/lifecycle/AppOpenCloseEvents.h"
#include "persistence/prefs/PlayerPrefsUtils.h"

ENGINE_REGISTER_TYPE(VeltoEngine::AppSessionEvents) {
  t.Field("_appClosedLengthMaxSecs", &VeltoEngine::AppSessionEvents::_appClosedLengthMaxSecs);
}

namespace VeltoEngine {

namespace {

struct State {
  engine::Ref<AppSessionEvents> instance;
  AppSessionEvents::SessionEvent onBeginSession;
  AppSessionEvents::SessionEvent onEndSession;
  AppSessionEvents::SessionEvent onResumeSession;
};

// Built on first use, so static initialisers in other files can reach it whatever order they run
// in.
State& S() {
  static State state;
  return state;
}

}  // namespace

ENGINE_STATIC_RESET("AppSessionEvents", [] { AppSessionEvents::ResetForTests(); });

void AppSessionEvents::ResetForTests() { S() = State{}; }

// With nothing stored yet, a first launch reads as a new session with both lengths at zero.
AppSessionEvents::AppSessionEvents()
    : _isNewSession(IS_NEW_SESSION_KEY, &PlayerPrefsUtils::GetBool, &PlayerPrefsUtils::SetBool, true, true),
      _currSessionLength(CURR_SESSION_LENGTH_KEY, &PlayerPrefsUtils::GetFloat, &PlayerPrefsUtils::SetFloat, 0.0f,
                         true),
      _prevSessionsLength(PREV_SESSIONS_LENGTH_KEY, &PlayerPrefsUtils::GetFloat, &PlayerPrefsUtils::SetFloat, 0.0f,
                          true) {}

AppSessionEvents::SessionEvent& AppSessionEvents::_pOnBeginSession() { return S().onBeginSession; }
AppSessionEvents::SessionEvent& AppSessionEvents::_pOnEndSession() { return S().onEndSession; }
AppSessionEvents::SessionEvent& AppSessionEvents::_pOnResumeSession() { return S().onResumeSession; }

AppSessionEvents* AppSessionEvents::_pInstance() { return S().instance.Get(); }

// The stored flag still holds the previous run's value at launch, so it counts only once the app
// open has been handled.
bool AppSessionEvents::_pHasAlreadyBegunNewSession() {
  AppSessionEvents* instance = _pInstance();
  return AppOpenCloseEvents::_pHasHandledAppOpen() && instance && instance->_isNewSession._pValue();
}

bool AppSessionEvents::_pHasAlreadyResumedOldSession() {
  AppSessionEvents* instance = _pInstance();
  return AppOpenCloseEvents::_pHasHandledAppOpen() && instance && !instance->_isNewSession._pValue();
}

// The stored length is brought up to date only at a close, so the seconds of the current open are
// added here.
float AppSessionEvents::_pSessionLength() {
  AppSessionEvents* instance = _pInstance();
  if (!instance) return 0.0f;
  return instance->_currSessionLength._pValue() + instance->OpenSecondsSinceLastCount();
}

float AppSessionEvents::_pAllSessionsLength() {
  AppSessionEvents* instance = _pInstance();
  if (!instance) return 0.0f;
  return instance->_prevSessionsLength._pValue() + _pSessionLength();
}

// Leaves out the running seconds. While onEndSession is raised this is the full length of the
// ended session, because BeginSession has not yet reset it.
float AppSessionEvents::_pEndSessionLength() {
  AppSessionEvents* instance = _pInstance();
  return instance ? instance->_currSessionLength._pValue() : 0.0f;
}

void AppSessionEvents::EnsureInstance() {
  if (_pInstance()) return;
  // An asset is preferred because it can carry its own closed-length limit; a bare component
  // starts with the default of 600 seconds. If the asset exists but cannot be instantiated, no
  // bare component is made.
  if (auto* original = engine::Resources::Load<AppSessionEvents>(RESOURCE_NAME)) {
    auto* copy = engine::Instantiate(original);
    if (copy) {
      copy->gameObject()->SetName(RESOURCE_NAME);
      copy->gameObject()->SetActive(true);
    } else {
      engine::Log::Info(std::string(LOG_TAG) + "EnsureInstance: Failed to instantiate asset: " + original->GetName());
    }
    return;
  }
  engine::GameObject::Create(RESOURCE_NAME)->AddComponent<AppSessionEvents>();
}

void AppSessionEvents::Awake() {
  State& s = S();
  // The first component wins. A second one leaves before it subscribes, so a session is not
  // counted twice.
  if (s.instance) {
    engine::Log::Error(std::string(LOG_TAG) + "Singleton instance already exists");
    engine::Destroy(this);
    return;
  }
  s.instance = this;
  engine::DontDestroyOnLoad(gameObject());
  // Open time from before this component existed is not credited to the session.
  _countedAppOpenLength = AppOpenCloseEvents::_pAppOpenLength();
  // Both end with this component, so no handler outlives it.
  AppOpenCloseEvents::_pOnAppOpen().Add(this, [this] { OnAppOpened(); });
  AppOpenCloseEvents::_pOnAppClose().Add(this, [this] { OnAppClosed(); });
}

void AppSessionEvents::Start() {
  // A component created after the app open missed that event, so it handles the open here. The
  // flag stops a repeat when the event did arrive.
  if (_pInstance() == this && AppOpenCloseEvents::_pHasHandledAppOpen() && !_hasHandledOpen) OnAppOpened();
}

void AppSessionEvents::OnDestroy() {
  // A rejected duplicate is destroyed too and must not clear the live instance.
  if (_pInstance() != this) return;
  S().instance.Reset();
}

float AppSessionEvents::OpenSecondsSinceLastCount() const {
  const float since = AppOpenCloseEvents::_pAppOpenLength() - _countedAppOpenLength;
  return since > 0.0f ? since : 0.0f;
}

bool AppSessionEvents::TryGetClosedSeconds(double& seconds) {
  // Every close is stamped by the app open/close events, whether or not this
  // component was there, so the span is never measured from a stale close.
  TimeSpan closedUtc;
  if (AppOpenCloseEvents::TryGetAppClosedTimeSpanUtc(closedUtc)) {
    seconds = closedUtc.TotalSeconds();
    return true;
  }
  // A store from before the UTC stamp: the local one, if any.
  if (!AppOpenCloseEvents::_pHasAppClosedTime()) return false;
  seconds = AppOpenCloseEvents::_pAppClosedTimeSpan().TotalSeconds();
  return true;
}

void AppSessionEvents::OnAppOpened() {
  // Returning from a popup goes on with the same session. OnAppClosed skips the same case, so the
  // counting mark stays where it was.
  if (AppOpenCloseEvents::_pClosedForPopup()) return;
  _hasHandledOpen = true;
  _countedAppOpenLength = AppOpenCloseEvents::_pAppOpenLength();
  double closedSeconds = 0.0;
  if (TryGetClosedSeconds(closedSeconds)) {
    // With the default limit, 600 seconds closed still resumes and 601 starts a new session.
    if (closedSeconds > static_cast<double>(_appClosedLengthMaxSecs)) {
      // Must come before BeginSession, which folds the old length into the total and zeroes it;
      // end handlers could not read it afterwards.
      EndSession();
      BeginSession();
    } else {
      ResumeSession();
    }
  } else {
    BeginSession();
  }
}

void AppSessionEvents::OnAppClosed() {
  if (AppOpenCloseEvents::_pClosedForPopup()) return;
  _hasHandledOpen = false;
  // With 120 seconds stored and 30 since the mark, 150 is stored. The mark then moves to now, or
  // the same 30 would be added again.
  _currSessionLength._pValue(_currSessionLength._pValue() + OpenSecondsSinceLastCount());
  _countedAppOpenLength = AppOpenCloseEvents::_pAppOpenLength();
}

void AppSessionEvents::BeginSession() {
  _isNewSession._pValue(true);
  // Must run before the reset below. Earlier sessions of 500 seconds and a last one of 150 become
  // 650 and 0, so the total over all sessions is unchanged.
  _prevSessionsLength._pValue(_prevSessionsLength._pValue() + _currSessionLength._pValue());
  _currSessionLength._pValue(0.0f);
  // Raised last, so handlers see the new session's flag and lengths.
  S().onBeginSession._event.Raise();
}

void AppSessionEvents::EndSession() { S().onEndSession._event.Raise(); }

void AppSessionEvents::ResumeSession() {
  _isNewSession._pValue(false);
  S().onResumeSession._event.Raise();
}

}  // namespace VeltoEngine
