/*
 * Registers seven analytics back-ends with the engine, with the fields of those that have some,
 * and holds the static state behind two of them: the registered Firebase component and the
 * Singular start flag with its waiting entries. That state lives in one object reached through
 * S(), so a static reset replaces it in a single assignment. Only the Brume back-end overrides
 * Initialise here; the others keep the inherited refusal.
 */
#include "services/analytics/OtherAnalyticsSystems.h"

#include "engine/core/StaticReset.h"
#include "engine/sdk/EngineAnalyticsService.h"

using namespace VeltoEngine::Analytics;

ENGINE_REGISTER_ENUM(AnalyticsSystem_Adjust::EAdjustEnvironment,
                     {{"SANDBOX", AnalyticsSystem_Adjust::EAdjustEnvironment::SANDBOX},
                      {"PRODUCTION", AnalyticsSystem_Adjust::EAdjustEnvironment::PRODUCTION}});
ENGINE_REGISTER_TYPE(AnalyticsSystem_Adjust) {
  t.Field("_envInternal", &AnalyticsSystem_Adjust::_envInternal);
  t.Field("_envSubmission", &AnalyticsSystem_Adjust::_envSubmission);
  t.Field("_appToken_Android", &AnalyticsSystem_Adjust::_appToken_Android);
  t.Field("_appToken_iOS", &AnalyticsSystem_Adjust::_appToken_iOS);
}
ENGINE_REGISTER_TYPE(AnalyticsSystem_Amplitude) {
  t.Field("_apiKey", &AnalyticsSystem_Amplitude::_apiKey);
  t.Field("_trackSessionEvents", &AnalyticsSystem_Amplitude::_trackSessionEvents);
}
ENGINE_REGISTER_TYPE(AnalyticsSystem_DeltaDNA) {}
ENGINE_REGISTER_TYPE(AnalyticsSystem_Firebase) { t.Field("_setUserID", &AnalyticsSystem_Firebase::_setUserID); }
ENGINE_REGISTER_TYPE(AnalyticsSystem_Flurry) {
  t.Field("_androidApiKey", &AnalyticsSystem_Flurry::_androidApiKey);
  t.Field("_iOSApiKey", &AnalyticsSystem_Flurry::_iOSApiKey);
  t.Field("_crashReporting", &AnalyticsSystem_Flurry::_crashReporting);
  t.Field("_logEnabled", &AnalyticsSystem_Flurry::_logEnabled);
  t.Field("_logLevel", &AnalyticsSystem_Flurry::_logLevel);
}
ENGINE_REGISTER_TYPE(AnalyticsSystem_Singular) {
  t.Field("_facebookAppID", &AnalyticsSystem_Singular::_facebookAppID);
  t.Field("_enableSKAN", &AnalyticsSystem_Singular::_enableSKAN);
}
ENGINE_REGISTER_TYPE(AnalyticsSystem_BrumeAnalytics) {}

namespace VeltoEngine::Analytics {

namespace {

struct State {
  SingleRegistration<AnalyticsSystem_Firebase> firebase;
  bool singularInitialized = false;
  std::vector<std::function<void()>> singularOnInitialized;
};

// Built on the first call, so use from another static initialiser does not depend on
// initialisation order.
State& S() {
  static State state;
  return state;
}

}  // namespace

ENGINE_STATIC_RESET("OtherAnalyticsSystems", [] { S() = State{}; });

void AnalyticsSystem_Firebase::ResetForTests() { S().firebase.Reset(); }
AnalyticsSystem_Firebase* AnalyticsSystem_Firebase::_pInstance() { return S().firebase.Get(); }
void AnalyticsSystem_Firebase::Awake() { S().firebase.Register(this, LOG_TAG); }
// Unregister compares pointers first, so destroying a rejected duplicate leaves the registered
// component in place.
void AnalyticsSystem_Firebase::OnDestroy() { S().firebase.Unregister(this); }

void AnalyticsSystem_Firebase::SendAdImpression(const std::string&, const std::string&, const std::string&,
                                                const std::string&, const std::string&, double) {
  // The error appears only while a component is registered; with none, the call returns silently.
  if (_pInstance()) engine::Log::Error(std::string(LOG_TAG) + "SendAdImpression: Failed to send");
}

void AnalyticsSystem_Singular::SetGlobalProperty(const std::string&, const std::string&) {
  if (S().singularInitialized) return;
  // Entries are not merged by key: three calls with the same key before the start make
  // _pDeferredPropertyCount return 3.
  S().singularOnInitialized.push_back([] {});
}

size_t AnalyticsSystem_Singular::_pDeferredPropertyCount() { return S().singularOnInitialized.size(); }

void AnalyticsSystem_Singular::ResetForTests() {
  S().singularInitialized = false;
  S().singularOnInitialized.clear();
}

// onComplete runs inside this call, before true is returned, so a caller must have its own state
// ready beforehand. It does not wait for the service to finish starting.
bool AnalyticsSystem_BrumeAnalytics::Initialise(std::optional<bool>, std::function<void()> onComplete) {
  engine::EngineAnalyticsService& service = engine::EngineAnalyticsService::Get();
  service.SetEnabled(true);
  if (!service.initializeOnStartup()) service.ResumeInitialization();
  // Calling an empty std::function throws std::bad_function_call, hence the test; a caller may
  // pass none.
  if (onComplete) onComplete();
  return true;
}

// The result owns its strings and is ordered by key, whatever the source's order; empty event data
// gives an empty map.
std::map<std::string, std::string> CopyEventDataAsText(const AnalyticsData& eventData) {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : eventData) out[key] = ToText(value);
  return out;
}

}  // namespace VeltoEngine::Analytics
