#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "foundation/startup/InitialisationTypes.h"

namespace VeltoEngine {

// Tells whether this run is the application's first launch on the device.
// The decision is taken once per run: the first launch counts as done when
// the stored "FLC_HDFL" is set, or when an older key named in the scene is
// present; otherwise this is the first launch and "FLC_HDFL" is set, to reach
// the device at the store's next flush. One checker lives in the first scene
// and is kept across scene loads; it also runs as a start-up job.
class FirstLaunchChecker final : public engine::Behaviour, public InitialisationProxyBase::ITarget {
  ENGINE_TYPE(FirstLaunchChecker, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[FirstLaunchChecker] ";
  static constexpr const char* HAS_DONE_FIRST_LAUNCH_KEY = "FLC_HDFL";

  static bool _pIsFirstLaunch();

  // Start-up job, driven by the start-up proxy; it ends in the pass it starts.
  InitialisationState _pInitialisationState() const override { return _initState; }
  void _pInitialisationState(InitialisationState state) override { _initState = state; }
  void OnStartInitialising() override;
  InitialisationState OnUpdateInitialising() override { return _initState; }

  // Set in the scene: an older preference key whose presence also means
  // that the first launch was done before.
  std::string _altCheckPlayerPrefsKey;

  static void ResetForTests();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void DecideFirstLaunch();

  InitialisationState _initState = InitialisationState::WAITING_TO_START;
  bool _isRegistered = false;
};

}  // namespace VeltoEngine
