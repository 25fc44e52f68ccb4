/*
 * Logs app events through the social SDK on behalf of one live instance. Awake claims the shared
 * slot and destroys any later duplicate; Initialise then starts a routine that waits for the SDK,
 * logs the launch events and reports completion. Custom events go to the SDK with their values
 * turned into text. The static tutorial and purchase senders look up the live instance and do
 * nothing without one. A flag in the player prefs remembers that the install event was sent.
 */
#include "services/analytics/AnalyticsSystem_FacebookAnalytics.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/sdk/SocialSdk.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/prefs/PlayerPrefsValue.h"

ENGINE_REGISTER_TYPE(VeltoEngine::Analytics::AnalyticsSystem_FacebookAnalytics) {
  t.Field("_manualLogAppEventsEnabled",
          &VeltoEngine::Analytics::AnalyticsSystem_FacebookAnalytics::_manualLogAppEventsEnabled);
}

namespace VeltoEngine::Analytics {

namespace {

struct State {
  engine::Ref<AnalyticsSystem_FacebookAnalytics> instance;
  PlayerPrefsValue<bool> hasSentInstallEvent{AnalyticsSystem_FacebookAnalytics::HAS_SENT_INSTALL_EVENT_KEY,
                                             &PlayerPrefsUtils::GetBool, &PlayerPrefsUtils::SetBool, false, true};
};

State& S() {
  static State state;
  return state;
}

std::map<std::string, std::string> AsParameters(const AnalyticsData& data) {
  std::map<std::string, std::string> parameters;
  for (const auto& [key, value] : data) parameters[key] = ToText(value);
  return parameters;
}

}  // namespace

ENGINE_STATIC_RESET("AnalyticsSystem_FacebookAnalytics", [] { AnalyticsSystem_FacebookAnalytics::ResetForTests(); });

// Assigning a fresh State forgets the instance and rebuilds the prefs wrapper in one step.
void AnalyticsSystem_FacebookAnalytics::ResetForTests() { S() = State{}; }

AnalyticsSystem_FacebookAnalytics* AnalyticsSystem_FacebookAnalytics::_pInstance() { return S().instance.Get(); }

void AnalyticsSystem_FacebookAnalytics::Awake() {
  // The duplicate leaves before _isRegistered is set, so its own OnDestroy will not clear the slot
  // held by the first instance.
  if (S().instance.Get() && S().instance.Get() != this) {
    engine::Log::Info(std::string(LOG_TAG) + "Instance already exists");
    engine::Destroy(this);
    return;
  }
  S().instance = this;
  _isRegistered = true;
}

void AnalyticsSystem_FacebookAnalytics::OnDestroy() {
  if (!_isRegistered) return;
  _isRegistered = false;
  S().instance.Reset();
}

// Returns true at once, while the SDK may still be starting; onComplete runs later, from the
// routine, and not at all if the SDK never becomes ready. It is captured by value because the
// routine outlives this call.
bool AnalyticsSystem_FacebookAnalytics::Initialise(std::optional<bool>, std::function<void()> onComplete) {
  StartRoutine([this, onComplete]() -> engine::Routine {
    while (!engine::SocialSdk::Get().IsInitialized()) co_await engine::NextFrame{};
    // Comes before onComplete, so the launch events are logged ahead of whatever the callback
    // sends.
    LogLaunchEvents();
    if (onComplete) onComplete();
  });
  return true;
}

void AnalyticsSystem_FacebookAnalytics::LogLaunchEvents() {
  if (!_manualLogAppEventsEnabled) return;
  engine::SocialSdk& sdk = engine::SocialSdk::Get();
  // The first launch logs AppInstall and then AppLaunch; once the flag is stored, later launches
  // log AppLaunch alone. With manual logging off the flag stays untouched, so the install event is
  // still due if logging is enabled later.
  if (!S().hasSentInstallEvent._pValue()) {
    sdk.LogAppEvent("AppInstall", std::nullopt, {});
    S().hasSentInstallEvent._pValue(true);
  }
  sdk.LogAppEvent("AppLaunch", std::nullopt, {});
}

bool AnalyticsSystem_FacebookAnalytics::CustomEvent(const std::string& eventId, const AnalyticsData& eventData) {
  engine::SocialSdk::Get().LogAppEvent(eventId, std::nullopt, AsParameters(eventData));
  return true;
}

void AnalyticsSystem_FacebookAnalytics::SendCompletedTutorialEvent() {
  // Needs a live instance but, unlike the purchase event, does not depend on
  // _manualLogAppEventsEnabled.
  if (AnalyticsSystem_FacebookAnalytics* instance = _pInstance())
    instance->CustomEvent("fb_mobile_tutorial_completion", AnalyticsData{{"fb_success", int32_t{1}}});
}

void AnalyticsSystem_FacebookAnalytics::SendPurchaseEvent(const std::string& productID,
                                                          const std::string& decimalValue,
                                                          const std::string& currency) {
  AnalyticsSystem_FacebookAnalytics* instance = _pInstance();
  if (!instance) return;
  if (!instance->_manualLogAppEventsEnabled) {
    engine::Log::Error(std::string(LOG_TAG) + "SendPurchaseEvent: Logging app events disabled");
    return;
  }
  engine::SocialSdk::Get().LogPurchase(decimalValue, currency, {{"fb_content_id", productID}});
}

}  // namespace VeltoEngine::Analytics
