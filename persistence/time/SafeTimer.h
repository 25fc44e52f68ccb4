#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "persistence/savedata/SaveDataValue.h"
#include "persistence/time/DateTime.h"

namespace VeltoEngine {

// A named stopwatch whose elapsed time survives restarts. It counts the
// application's unscaled frame time while it is not paused, nothing while
// the application is closed and nothing for the first frame after an open,
// and writes its total into the save data (group "SAFETIMER") at every
// whole-store save. Every stopwatch made in a run stays in the shared list
// until the application ends; one shared updater advances them each frame.
class SafeTimer {
  struct CreateTag {};

 public:
  static constexpr const char* LOG_TAG = "[SafeTimer] ";
  static constexpr const char* SAVE_GROUP_ID = "SAFETIMER";
  static constexpr const char* UPDATER_OBJECT_NAME = "SafeTimersUpdater";

  // The scene component that advances every stopwatch once per frame.
  class Updater final : public engine::Behaviour {
    ENGINE_TYPE(Updater, engine::Behaviour)

   public:
    static Updater* _pInstance();
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
  };

  // A stopwatch over the stored state of `timerID`; `paused` is only the
  // default of the stored paused flag.
  static std::shared_ptr<SafeTimer> Create(const std::string& timerID, bool paused = false,
                                           bool pauseForPopups = false);
  SafeTimer(CreateTag, const std::string& timerID, bool paused, bool pauseForPopups);

  float _pTimeSecs();
  TimeSpan _pTimeSpan() { return TimeSpan::FromSeconds(_pTimeSecs()); }
  bool _pIsPaused() { return _isPaused._pValue(); }
  bool _pIsRunning() { return !_pIsPaused(); }
  void Pause() { _pIsPaused(true); }
  void Resume() { _pIsPaused(false); }
  void Reset(bool andPause);
  const std::string& _pTimerID() const { return _timerID; }
  std::string _pLogTag() const { return "[SafeTimer:" + _timerID + "] "; }

  // The load-time set-up: subscribes to the app open/close events and the
  // save event, and makes the updater.
  static void StaticInit();
  static const std::vector<std::shared_ptr<SafeTimer>>& _pTimers();
  static void ResetForTests();

 private:
  float _pSavedTime() { return _savedTime._pValue(); }
  void _pSavedTime(float seconds) { _savedTime._pValue(seconds); }
  void _pIsPaused(bool paused) { _isPaused._pValue(paused); }
  void ResetTime();
  void AddTime(double dt) { _timeSinceSave += dt; }
  void SaveTime();

  static void OnAppOpen();
  static void OnAppClose();
  static void OnSave();
  static void SaveTimers();
  static void StaticUpdate(float dt);
  static void IncrementTimers(float dt);
  static void CheckAddClosedForPopupTime(double seconds);

  std::string _timerID;
  bool _pauseForPopups;
  // Kept in double: per-frame sums over hours would drift in single precision.
  double _timeSinceSave = 0.0;
  SaveData::SaveDataValue<float> _savedTime;
  SaveData::SaveDataValue<bool> _isPaused;
};

}  // namespace VeltoEngine
