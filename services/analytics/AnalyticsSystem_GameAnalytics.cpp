/*
 * Hands custom events to a handler that can be set from outside, and builds design event names
 * from up to five optional segments. It calls no SDK itself: without a handler an event is simply
 * refused.
 */
#include "services/analytics/AnalyticsSystem_GameAnalytics.h"

#include "engine/core/StaticReset.h"

ENGINE_REGISTER_TYPE(VeltoEngine::Analytics::AnalyticsSystem_GameAnalytics) {
  t.Field("_setCustomID", &VeltoEngine::Analytics::AnalyticsSystem_GameAnalytics::_setCustomID);
}

namespace VeltoEngine::Analytics {

namespace {

DCustomEventHandler& Handler() {
  static DCustomEventHandler handler;
  return handler;
}

// The first `count` characters of UTF-8 text, never splitting one.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t end = 0;
  // Each round takes one lead byte, then the continuation bytes, whose top two bits are 10. With a
  // count of 1, the two-byte character C3 A9 moves `end` to 1 and then to 2, so it is kept whole.
  for (size_t characters = 0; end < text.size() && characters < count; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

}  // namespace

ENGINE_STATIC_RESET("AnalyticsSystem_GameAnalytics", [] { AnalyticsSystem_GameAnalytics::ResetForTests(); });

void AnalyticsSystem_GameAnalytics::ResetForTests() { Handler() = nullptr; }

void AnalyticsSystem_GameAnalytics::SetCustomEventHandler(DCustomEventHandler handler) {
  Handler() = std::move(handler);
}

bool AnalyticsSystem_GameAnalytics::SendCustomEvent(const std::string& eventId, const AnalyticsData& eventData) {
  return Handler() ? Handler()(eventId, eventData) : false;
}

std::optional<std::string> AnalyticsSystem_GameAnalytics::GetDesignEventName(
    const std::optional<std::string>& seg1, const std::optional<std::string>& seg2,
    const std::optional<std::string>& seg3, const std::optional<std::string>& seg4,
    const std::optional<std::string>& seg5) {
  std::string name;
  // Pointers are listed so that the optional strings are not copied into the initializer list.
  for (const auto* segment : {&seg1, &seg2, &seg3, &seg4, &seg5}) {
    // Skipped before the separator is added, so gaps leave no double colon: "Shop", none, "Buy"
    // gives "Shop:Buy".
    if (!*segment || (*segment)->empty()) continue;
    if (!name.empty()) name += ":";
    name += FirstCharacters(**segment, MAX_DESIGN_EVENT_NAME_SEG_LENGTH);
  }
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace VeltoEngine::Analytics
