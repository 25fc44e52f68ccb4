#pragma once

#include <optional>
#include <string>

#include "services/analytics/InactiveAnalyticsSystem.h"

namespace VeltoEngine::Analytics {

class AnalyticsSystem_GameAnalytics final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_GameAnalytics, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_GameAnalytics] ";
  static constexpr size_t MAX_DESIGN_EVENT_NAME_SEG_LENGTH = 16;
  enum class EProgressionEvent { UNDEFINED = 0, START = 1, COMPLETE = 2, FAILED = 3 };

  AnalyticsSystem_GameAnalytics() : InactiveAnalyticsSystem("GameAnalytics", EGlobalDataHandling::NONE, false) {}

  static void SetCustomEventHandler(DCustomEventHandler handler);
  // The handler's answer; false without one.
  static bool SendCustomEvent(const std::string& eventId, const AnalyticsData& eventData);
  // Non-empty segments, each cut to 16 characters (whole UTF-8 characters),
  // joined with ":"; none when every segment is empty.
  static std::optional<std::string> GetDesignEventName(
      const std::optional<std::string>& seg1, const std::optional<std::string>& seg2 = std::nullopt,
      const std::optional<std::string>& seg3 = std::nullopt, const std::optional<std::string>& seg4 = std::nullopt,
      const std::optional<std::string>& seg5 = std::nullopt);
  static void ResetForTests();

  bool _setCustomID = false;
};

}  // namespace VeltoEngine::Analytics
