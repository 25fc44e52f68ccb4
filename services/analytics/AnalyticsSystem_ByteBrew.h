#pragma once

#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "services/analytics/IAnalyticsSystem.h"

namespace VeltoEngine::Analytics {

// The back-end of the mobile analytics service: each event becomes one SDK
// custom event whose value lists the pairs as "key=value;", and global data
// becomes typed user attributes.
class AnalyticsSystem_ByteBrew final : public engine::Behaviour, public IAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_ByteBrew, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_ByteBrew] ";
  static constexpr const char* SDK_OBJECT_NAME = "ByteBrew";

  enum class EProgressionType { STARTED = 0, COMPLETED = 1, FAILED = 2 };

  std::string _pSystemID() const override { return "ByteBrew"; }
  bool _pWantActive() const override { return true; }
  EGlobalDataHandling _pGlobalDataHandling() const override { return EGlobalDataHandling::SET_ONE; }
  bool Initialise(std::optional<bool> hasUserConsent, std::function<void()> onComplete) override;
  void SetUserConsent(std::optional<bool>) override {}
  void SetGlobalData(const std::string& key, const AnalyticsValue& value) override;
  void SetAllGlobalData(const AnalyticsData&) override {}
  bool CustomEvent(const std::string& eventId, const AnalyticsData& eventData) override {
    return SendEvent(eventId, eventData);
  }

  // The event as one SDK custom event, unless the handler takes it.
  static bool SendEvent(const std::string& eventId, const AnalyticsData& eventData);
  static void SetCustomEventHandler(DCustomEventHandler handler);
  // "key=value;" for each pair, in map order.
  static std::string PairText(const AnalyticsData& eventData);

  static bool SendCustomEvent(const std::string& eventName, const std::optional<std::string>& textValue = std::nullopt,
                              std::optional<float> floatValue = std::nullopt);
  static bool SendProgressionEvent(EProgressionType progressionType, const std::string& environment,
                                   const std::string& stage,
                                   const std::optional<std::string>& textValue = std::nullopt,
                                   std::optional<float> floatValue = std::nullopt);

  static void ResetForTests();
};

}  // namespace VeltoEngine::Analytics
