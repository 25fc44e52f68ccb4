#pragma once

#include <cstddef>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "persistence/lifecycle/InstanceEnsuringEvent.h"
#include "persistence/prefs/PlayerPrefsValue.h"
#include "persistence/time/DateTime.h"

namespace VeltoEngine {

// Divides the application's use into play sessions. At every app open it
// either resumes the current session (closed for at most
// `_appClosedLengthMaxSecs`) or ends it and begins a new one; the first
// launch begins one. It keeps whether the current session is new, the
// current session's length and the earlier sessions' total in the
// preference store, each flushed when it changes.
//
// The closed span is measured between two UTC times (the app open/close
// events stamp every close in UTC beside the local stamp), so a change of the
// device's time zone while the application is closed does not move it.
class AppSessionEvents final : public engine::Behaviour {
  ENGINE_TYPE(AppSessionEvents, engine::Behaviour)

 public:
  using Handler = engine::Delegate<void()>;

  // A static event whose subscription brings the component into being.
  using SessionEvent = InstanceEnsuringEvent<AppSessionEvents>;

  static constexpr const char* LOG_TAG = "[AppSessionEvents] ";
  static constexpr const char* RESOURCE_NAME = "AppSessionEvents";
  static constexpr const char* IS_NEW_SESSION_KEY = "SSFC_INS";
  static constexpr const char* CURR_SESSION_LENGTH_KEY = "SSFC_CSLN";
  static constexpr const char* PREV_SESSIONS_LENGTH_KEY = "SSFC_PSLN";
  static constexpr float DEFAULT_APP_CLOSED_LENGTH_MAX_SECS = 600.0f;

  static SessionEvent& _pOnBeginSession();
  static SessionEvent& _pOnEndSession();
  static SessionEvent& _pOnResumeSession();

  static AppSessionEvents* _pInstance();
  static bool _pHasAlreadyBegunNewSession();
  static bool _pHasAlreadyResumedOldSession();
  static float _pSessionLength();
  static float _pAllSessionsLength();
  static float _pEndSessionLength();

  // Editor data: the longest closed span that still resumes the session.
  void SetAppClosedLengthMaxSecs(float seconds) { _appClosedLengthMaxSecs = seconds; }

  static void ResetForTests();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  friend class InstanceEnsuringEvent<AppSessionEvents>;
  static void EnsureInstance();
  void OnAppOpened();
  void OnAppClosed();
  void BeginSession();
  void EndSession();
  void ResumeSession();
  // Seconds the application has been open since the last close was counted.
  float OpenSecondsSinceLastCount() const;
  // The closed span, when a close was stamped.
  static bool TryGetClosedSeconds(double& seconds);

  float _appClosedLengthMaxSecs = DEFAULT_APP_CLOSED_LENGTH_MAX_SECS;
  PlayerPrefsValue<bool> _isNewSession;
  PlayerPrefsValue<float> _currSessionLength;
  PlayerPrefsValue<float> _prevSessionsLength;
  // The application's all-time open length when the current session's
  // length was last brought up to date.
  float _countedAppOpenLength = 0.0f;
  // This component has handled the current open (by the event or at its
  // first frame), so one open is never counted twice.
  bool _hasHandledOpen = false;

 public:
  AppSessionEvents();
};

}  // namespace VeltoEngine
