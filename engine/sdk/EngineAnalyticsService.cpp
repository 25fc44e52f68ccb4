/*
 * Keeps one analytics object in a function-local slot: Get makes it on first use, and the
 * registered static reset destroys it, so the next Get starts with an empty log and both flags
 * off.
 */
#include "engine/sdk/EngineAnalyticsService.h"

#include <memory>

#include "engine/core/StaticReset.h"

namespace engine {

namespace {
std::unique_ptr<EngineAnalyticsService>& Slot() {
  static std::unique_ptr<EngineAnalyticsService> service;
  return service;
}
}  // namespace

EngineAnalyticsService& EngineAnalyticsService::Get() {
  if (!Slot()) Slot() = std::make_unique<EngineAnalyticsService>();
  return *Slot();
}

void EngineAnalyticsService::Reset() { Slot().reset(); }

void EngineAnalyticsService::SetEnabled(bool enabled) {
  _enabled = enabled;
  // Repeated calls with the same value are logged too.
  _log.Record("SetEnabled", "", {SdkValue(enabled)});
}

void EngineAnalyticsService::ResumeInitialization() { _log.Record("ResumeInitialization", ""); }

ENGINE_STATIC_RESET("engine.EngineAnalyticsService", [] { EngineAnalyticsService::Reset(); });

}  // namespace engine
