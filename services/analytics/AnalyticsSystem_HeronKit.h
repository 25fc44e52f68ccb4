#pragma once

#include "services/analytics/InactiveAnalyticsSystem.h"

namespace VeltoEngine::Analytics {

class AnalyticsSystem_HeronKit final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_HeronKit, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_HeronKit] ";
  AnalyticsSystem_HeronKit() : InactiveAnalyticsSystem("HeronKit", EGlobalDataHandling::REQUEST, true) {}
  static AnalyticsSystem_HeronKit* _pInstance();
  void LevelComplete(const AnalyticsData&) {}
  // The facade's global data into `dict`; a global value wins over the
  // dict's, with a warning per clash.
  static void AddGlobalDataToDict(AnalyticsData& dict);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace VeltoEngine::Analytics
