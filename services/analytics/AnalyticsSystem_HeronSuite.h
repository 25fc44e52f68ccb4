#pragma once

#include <optional>

#include "services/analytics/InactiveAnalyticsSystem.h"

namespace VeltoEngine::Analytics {

// Keeps the lost attempts per level in the save data, so that an attempt
// number survives restarts; it sends nothing.
class AnalyticsSystem_HeronSuite final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_HeronSuite, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_HeronSuite] ";
  static constexpr const char* LEVEL_LOSSES_KEY = "LeLo";
  static constexpr const char* SAVE_GROUP_ID = "AnSyHeSu";

  AnalyticsSystem_HeronSuite() : InactiveAnalyticsSystem("HeronSuite", EGlobalDataHandling::SET_ONE, false) {}
  static AnalyticsSystem_HeronSuite* _pInstance();

  bool Initialise(std::optional<bool>, std::function<void()> onComplete) override {
    if (onComplete) onComplete();
    return true;
  }
  bool CustomEvent(const std::string& eventId, const AnalyticsData& eventData) override {
    return SendCustomEvent(eventId, eventData);
  }

  static void SetCustomEventHandler(DCustomEventHandler handler);
  static bool SendCustomEvent(const std::string& eventId, const AnalyticsData& eventData);
  static void GameStart() {}
  // Each answers the level's attempt number (stored losses + 1); a fail
  // then adds one loss.
  static int LevelStart(int level, std::optional<int> score = std::nullopt);
  static int LevelComplete(int level, std::optional<int> score = std::nullopt);
  static int LevelFail(int level, std::optional<int> score = std::nullopt);
  static int LevelRestart(int level, std::optional<int> score = std::nullopt);
  static int StoredLosses(int level);
  static void ResetForTests();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace VeltoEngine::Analytics
