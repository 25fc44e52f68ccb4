/*
 * Turns each analytics call into an entry of the instance's call log, with the method name as kind
 * and the event name or key as name. The three progression overloads meet in RecordProgression,
 * while the others record directly. The single instance is made by the first Get and destroyed by
 * Reset along with its log, so a reference from Get must not be kept across a reset.
 */
#include "engine/sdk/MobileAnalyticsSdk.h"

#include <memory>

#include "engine/core/StaticReset.h"

namespace engine {

namespace {
std::unique_ptr<MobileAnalyticsSdk>& Slot() {
  static std::unique_ptr<MobileAnalyticsSdk> sdk;
  return sdk;
}
}  // namespace

MobileAnalyticsSdk& MobileAnalyticsSdk::Get() {
  if (!Slot()) Slot() = std::make_unique<MobileAnalyticsSdk>();
  return *Slot();
}

void MobileAnalyticsSdk::Reset() { Slot().reset(); }

// Sets a flag that no other method here consults: events are recorded whether or not Initialize
// came first.
void MobileAnalyticsSdk::Initialize() {
  _log.Record("Initialize", "");
  _initialized = true;
}

void MobileAnalyticsSdk::NewCustomEvent(const std::string& name) { _log.Record("NewCustomEvent", name); }

void MobileAnalyticsSdk::NewCustomEvent(const std::string& name, const std::string& value) {
  _log.Record("NewCustomEvent", name, {SdkValue(value)});
}

void MobileAnalyticsSdk::NewCustomEvent(const std::string& name, float value) {
  _log.Record("NewCustomEvent", name, {SdkValue(value)});
}

// Puts the status number, environment and stage into the arguments and leaves the entry's name
// empty. COMPLETED with "a", "b" and 2.5f gives {1, "a", "b", 2.5f}.
void MobileAnalyticsSdk::RecordProgression(EProgressionStatus status, const std::string& environment,
                                           const std::string& stage, SdkValue value) {
  std::vector<SdkValue> args{SdkValue(static_cast<int32_t>(status)), SdkValue(environment), SdkValue(stage)};
  // A missing value is left out, not stored as a monostate, so the list then has three entries;
  // check its size before reading index 3.
  if (!std::holds_alternative<std::monostate>(value)) args.push_back(std::move(value));
  _log.Record("NewProgressionEvent", "", std::move(args));
}

void MobileAnalyticsSdk::NewProgressionEvent(EProgressionStatus status, const std::string& environment,
                                             const std::string& stage) {
  RecordProgression(status, environment, stage, std::monostate{});
}

void MobileAnalyticsSdk::NewProgressionEvent(EProgressionStatus status, const std::string& environment,
                                             const std::string& stage, const std::string& value) {
  RecordProgression(status, environment, stage, SdkValue(value));
}

void MobileAnalyticsSdk::NewProgressionEvent(EProgressionStatus status, const std::string& environment,
                                             const std::string& stage, float value) {
  RecordProgression(status, environment, stage, SdkValue(value));
}

void MobileAnalyticsSdk::SetCustomUserAttribute(const std::string& key, const std::string& value) {
  _log.Record("SetCustomUserAttribute", key, {SdkValue(value)});
}

void MobileAnalyticsSdk::SetCustomUserAttribute(const std::string& key, bool value) {
  _log.Record("SetCustomUserAttribute", key, {SdkValue(value)});
}

void MobileAnalyticsSdk::SetCustomUserAttribute(const std::string& key, double value) {
  _log.Record("SetCustomUserAttribute", key, {SdkValue(value)});
}

// Each overload stores its own variant alternative, so an attribute set with an int32_t must be
// read back as int32_t, not as double.
void MobileAnalyticsSdk::SetCustomUserAttribute(const std::string& key, int32_t value) {
  _log.Record("SetCustomUserAttribute", key, {SdkValue(value)});
}

ENGINE_REGISTER_TYPE(MobileAnalyticsSdkComponent) {}

ENGINE_STATIC_RESET("engine.MobileAnalyticsSdk", [] { MobileAnalyticsSdk::Reset(); });

}  // namespace engine
