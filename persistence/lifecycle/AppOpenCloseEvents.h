#pragma once

#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "persistence/lifecycle/InstanceEnsuringEvent.h"
#include "persistence/time/DateTime.h"

namespace VeltoEngine {

// The single source of the application's open and close events: open once
// at the first frame and at every resume; close once at every pause, at quit
// and when the component is torn down, never twice in a row. Beside the
// events it keeps the time of the last close ("AOCE_ACT", local time, and
// "AOCE_ACTU", the same moment in UTC) and the all-time open length in
// seconds ("AOCE_SAOL") in the preference store. The
// component lives on an object of its own, made on demand and kept across
// scene loads; all its state is static and outlives the object.
class AppOpenCloseEvents final : public engine::Behaviour {
  ENGINE_TYPE(AppOpenCloseEvents, engine::Behaviour)

 public:
  using Handler = engine::Delegate<void()>;

  // An event whose subscription brings the component into being first.
  using LifecycleEvent = InstanceEnsuringEvent<AppOpenCloseEvents>;

  static constexpr const char* LOG_TAG = "[AppOpenCloseEvents] ";
  static constexpr const char* OBJECT_NAME = "AppOpenCloseEvents";
  static constexpr const char* APP_CLOSED_TIME_KEY = "AOCE_ACT";
  static constexpr const char* APP_CLOSED_TIME_UTC_KEY = "AOCE_ACTU";
  static constexpr const char* SAVED_APP_OPEN_LENGTH_KEY = "AOCE_SAOL";
  static constexpr DateTime INVALID_APP_CLOSED_TIME() { return DateTime::MinValue(); }

  static LifecycleEvent& _pOnAppOpen();
  static LifecycleEvent& _pOnAppClose();

  static void EnsureInstance();
  static AppOpenCloseEvents* _pInstance();
  static bool _pHasHandledAppOpen();
  static bool _pHasHandledAppClose();
  static bool _pHasAppClosedTime();
  // The internet clock's local now minus the stored closed time.
  static TimeSpan _pAppClosedTimeSpan();
  // The same span between two UTC times, so a change of the device's time
  // zone while closed does not move it; false when no close was stamped in
  // UTC (stores from before the UTC stamp have the local one only).
  static bool TryGetAppClosedTimeSpanUtc(TimeSpan& span);
  // The open length over all runs: saved seconds plus those since the save.
  static float _pAppOpenLength();
  static TimeSpan _pAppOpenTimeSpan();
  static bool _pClosedForPopup();
  static bool _pIsShowingFullScreenAd() { return false; }
  static bool _pIsMakingPurchase() { return false; }

  static void ResetForTests();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  static void OnAppOpened(bool checkPopup);
  static void OnAppClosed(bool checkPopup);
  static bool CheckClosingForPopup() { return false; }
  static void UpdateAppOpenLength(float dt);
  void OnSave();
  static float _pSavedAppOpenLength();
  static void _pSavedAppOpenLength(float seconds);
  bool IsLive() const;
};

}  // namespace VeltoEngine
