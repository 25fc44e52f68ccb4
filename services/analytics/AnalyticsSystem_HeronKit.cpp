/*
 * Keeps the single registered instance, claimed in Awake and given up in OnDestroy, and merges the
 * facade's global data into an event's dictionary on request. The merge is static and needs no
 * instance.
 */
#include "services/analytics/AnalyticsSystem_HeronKit.h"

#include "engine/core/StaticReset.h"
#include "services/analytics/AnalyticsFacade.h"

ENGINE_REGISTER_TYPE(VeltoEngine::Analytics::AnalyticsSystem_HeronKit) {}

namespace VeltoEngine::Analytics {

namespace {
SingleRegistration<AnalyticsSystem_HeronKit>& Registration() {
  static SingleRegistration<AnalyticsSystem_HeronKit> registration;
  return registration;
}
}  // namespace

ENGINE_STATIC_RESET("AnalyticsSystem_HeronKit", [] { Registration().Reset(); });

AnalyticsSystem_HeronKit* AnalyticsSystem_HeronKit::_pInstance() { return Registration().Get(); }
void AnalyticsSystem_HeronKit::Awake() { Registration().Register(this, LOG_TAG); }
void AnalyticsSystem_HeronKit::OnDestroy() { Registration().Unregister(this); }

void AnalyticsSystem_HeronKit::AddGlobalDataToDict(AnalyticsData& dict) {
  for (const auto& [key, value] : AnalyticsFacade::_pGlobalData()) {
    // Must be tested before Set, which would make the key present in every case. The warning does
    // not stop the write: a=1 in `dict` and a=2 in the global data leave a=2.
    if (dict.Contains(key))
      engine::Log::Warning(std::string(LOG_TAG) + "AddGlobalDataToDict: Dict already contains key: " + key);
    dict.Set(key, value);
  }
}

}  // namespace VeltoEngine::Analytics
