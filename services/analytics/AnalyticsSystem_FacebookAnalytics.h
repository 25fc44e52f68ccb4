#pragma once

#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "services/analytics/IAnalyticsSystem.h"

namespace VeltoEngine::Analytics {

// The back-end of the social network's app-event analytics. The social
// facade initialises the SDK; this back-end waits for it, then may log the
// launch events itself.
class AnalyticsSystem_FacebookAnalytics final : public engine::Behaviour, public IAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_FacebookAnalytics, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_FacebookAnalytics] ";
  static constexpr const char* HAS_SENT_INSTALL_EVENT_KEY = "AS_FaA_HSIE";

  static AnalyticsSystem_FacebookAnalytics* _pInstance();

  std::string _pSystemID() const override { return "Facebook"; }
  bool _pWantActive() const override { return true; }
  EGlobalDataHandling _pGlobalDataHandling() const override { return EGlobalDataHandling::NONE; }
  bool Initialise(std::optional<bool> hasUserConsent, std::function<void()> onComplete) override;
  void SetUserConsent(std::optional<bool>) override {}
  void SetGlobalData(const std::string&, const AnalyticsValue&) override {}
  void SetAllGlobalData(const AnalyticsData&) override {}
  bool CustomEvent(const std::string& eventId, const AnalyticsData& eventData) override;

  static void SendCompletedTutorialEvent();
  // The amount is a decimal in its text form, so no digits are lost.
  static void SendPurchaseEvent(const std::string& productID, const std::string& decimalValue,
                                const std::string& currency);

  static void ResetForTests();

  // Set in the scene.
  bool _manualLogAppEventsEnabled = false;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LogLaunchEvents();
  bool _isRegistered = false;
};

}  // namespace VeltoEngine::Analytics
