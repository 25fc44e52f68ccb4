/*
 * Decides once per run whether this is the first launch and keeps the answer in static state.
 * Awake, the start-up job and the getter all go through DecideFirstLaunch; whichever comes first
 * fixes the answer, and later calls reuse it. Awake also claims the single instance, whose
 * alternative key takes part in the decision.
 */
#include "shell/startup/FirstLaunchChecker.h"

#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/prefs/PlayerPrefsValue.h"

ENGINE_REGISTER_TYPE(VeltoEngine::FirstLaunchChecker) {
  t.Field("_altCheckPlayerPrefsKey", &VeltoEngine::FirstLaunchChecker::_altCheckPlayerPrefsKey);
}

namespace VeltoEngine {

namespace {

struct State {
  engine::Ref<FirstLaunchChecker> instance;
  std::optional<bool> isFirstLaunch;
  PlayerPrefsValue<bool> hasDoneFirstLaunch{FirstLaunchChecker::HAS_DONE_FIRST_LAUNCH_KEY, &PlayerPrefsUtils::GetBool,
                                            &PlayerPrefsUtils::SetBool, false, false};
};

State& S() {
  static State state;
  return state;
}

}  // namespace

ENGINE_STATIC_RESET("FirstLaunchChecker", [] { FirstLaunchChecker::ResetForTests(); });

void FirstLaunchChecker::ResetForTests() { S() = State{}; }

void FirstLaunchChecker::DecideFirstLaunch() {
  State& s = S();
  // The cached answer must come first: after a first launch the stored flag is already set, so
  // deciding again would give false within the same run.
  if (s.isFirstLaunch.has_value()) return;
  const FirstLaunchChecker* checker = s.instance.Get();
  const bool doneBefore = s.hasDoneFirstLaunch._pValue() ||
                          (checker && !checker->_altCheckPlayerPrefsKey.empty() &&
                           engine::PreferenceStore::HasKey(checker->_altCheckPlayerPrefsKey));
  if (doneBefore) {
    s.isFirstLaunch = false;
  } else {
    s.isFirstLaunch = true;
    s.hasDoneFirstLaunch._pValue(true);
  }
}

bool FirstLaunchChecker::_pIsFirstLaunch() {
  // A missing checker is logged, yet an answer still follows: the cached one, or one based on the
  // stored flag alone.
  if (!S().instance.Get())
    engine::Log::Error(std::string(LOG_TAG) + "Missing singleton instance.  Please ensure placement in Main scene.");
  DecideFirstLaunch();
  return *S().isFirstLaunch;
}

void FirstLaunchChecker::Awake() {
  State& s = S();
  if (s.instance.Get() && s.instance.Get() != this) {
    engine::Log::Error(std::string(LOG_TAG) + "Instance already exists");
    engine::Destroy(this);
    return;
  }
  s.instance = this;
  _isRegistered = true;
  engine::DontDestroyOnLoad(gameObject());
  // Comes after the instance is set, so that its alternative key is taken into account.
  DecideFirstLaunch();
}

void FirstLaunchChecker::OnDestroy() {
  // A refused duplicate never registered, so its destruction leaves the reference to the real
  // instance alone.
  if (!_isRegistered) return;
  _isRegistered = false;
  S().instance.Reset();
  engine::PreferenceStore::Flush();
}

void FirstLaunchChecker::OnStartInitialising() {
  _initState = InitialisationState::INITIALISING;
  DecideFirstLaunch();
  _initState = InitialisationState::FINISHED;
}

}  // namespace VeltoEngine
