/*
 * Turns analytics calls into calls on the mobile analytics SDK. Initialise makes sure a scene
 * object carries the SDK component and then initialises the SDK. SendEvent offers each event to an
 * optional handler first and sends it on as text pairs only when the handler declines, while
 * SetGlobalData picks the attribute call by the type the value holds. SendCustomEvent and
 * SendProgressionEvent go straight to the SDK, past the handler. That handler is the only state
 * kept here, shared by the whole process.
 */
#include "services/analytics/AnalyticsSystem_ByteBrew.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/sdk/MobileAnalyticsSdk.h"

ENGINE_REGISTER_TYPE(VeltoEngine::Analytics::AnalyticsSystem_ByteBrew) {}

namespace VeltoEngine::Analytics {

namespace {

// Built on first use, so code that runs during static initialisation still finds a constructed
// handler.
DCustomEventHandler& Handler() {
  static DCustomEventHandler handler;
  return handler;
}

engine::MobileAnalyticsSdk& Sdk() { return engine::MobileAnalyticsSdk::Get(); }

}  // namespace

ENGINE_STATIC_RESET("AnalyticsSystem_ByteBrew", [] { AnalyticsSystem_ByteBrew::ResetForTests(); });

void AnalyticsSystem_ByteBrew::ResetForTests() { Handler() = nullptr; }

// The consent argument is ignored. Completion is reported before this returns, not on a later
// frame.
bool AnalyticsSystem_ByteBrew::Initialise(std::optional<bool>, std::function<void()> onComplete) {
  // One SDK object for the process, kept across scene loads, however often
  // the back-end is initialised.
  engine::GameObject* sdkObject = engine::GameObject::Find(SDK_OBJECT_NAME);
  // An object that has the name but lacks the component does not count; a new one is then created
  // next to it.
  if (!sdkObject || !sdkObject->GetComponent<engine::MobileAnalyticsSdkComponent>()) {
    sdkObject = engine::GameObject::Create(SDK_OBJECT_NAME);
    sdkObject->AddComponent<engine::MobileAnalyticsSdkComponent>();
    // Without this a scene load would destroy the object, and the next Initialise would have to
    // build another.
    engine::DontDestroyOnLoad(sdkObject);
  }
  Sdk().Initialize();
  if (onComplete) onComplete();
  return true;
}

void AnalyticsSystem_ByteBrew::SetCustomEventHandler(DCustomEventHandler handler) { Handler() = std::move(handler); }

std::string AnalyticsSystem_ByteBrew::PairText(const AnalyticsData& eventData) {
  std::string text;
  // The pairs a="x" and b="y" give "a=x;b=y;", with the semicolon after the last pair too; empty
  // data gives an empty text.
  for (const auto& [key, value] : eventData) text += key + "=" + ToText(value) + ";";
  return text;
}

bool AnalyticsSystem_ByteBrew::SendEvent(const std::string& eventId, const AnalyticsData& eventData) {
  // A handler that returns true has consumed the event. With no handler, or one that returns
  // false, the event falls through to the SDK; the result is true on both paths, so it does not
  // tell which was taken.
  if (Handler() && Handler()(eventId, eventData)) return true;
  Sdk().NewCustomEvent(eventId, PairText(eventData));
  return true;
}

void AnalyticsSystem_ByteBrew::SetGlobalData(const std::string& key, const AnalyticsValue& value) {
  if (std::holds_alternative<std::monostate>(value)) {
    engine::Log::Error(std::string(LOG_TAG) + "SetGlobalData: Unexpected null value");
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    Sdk().SetCustomUserAttribute(key, *text);
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    Sdk().SetCustomUserAttribute(key, *flag);
  } else if (const auto* d = std::get_if<double>(&value)) {
    Sdk().SetCustomUserAttribute(key, *d);
  } else if (const auto* f = std::get_if<float>(&value)) {
    // Widening keeps the float's exact value, so 0.1f arrives as about 0.10000000149 rather than
    // 0.1.
    Sdk().SetCustomUserAttribute(key, static_cast<double>(*f));
  } else if (const auto* i = std::get_if<int32_t>(&value)) {
    Sdk().SetCustomUserAttribute(key, *i);
  } else if (const auto* l = std::get_if<int64_t>(&value);
             l && *l >= std::numeric_limits<int32_t>::min() && *l <= std::numeric_limits<int32_t>::max()) {
    // The range test above makes this cast lossless: 2147483647 is sent, while 2147483648 drops to
    // the error branch.
    Sdk().SetCustomUserAttribute(key, static_cast<int32_t>(*l));
  } else {
    // A 64-bit number that does not fit the SDK's 32-bit attribute.
    engine::Log::Error(std::string(LOG_TAG) + "SetGlobalData: Unexpected value: " + ToText(value));
  }
}

bool AnalyticsSystem_ByteBrew::SendCustomEvent(const std::string& eventName, const std::optional<std::string>& textValue,
                                               std::optional<float> floatValue) {
  // Text wins when both values are given, and a present but empty text still counts as text.
  if (textValue)
    Sdk().NewCustomEvent(eventName, *textValue);
  else if (floatValue)
    Sdk().NewCustomEvent(eventName, *floatValue);
  else
    Sdk().NewCustomEvent(eventName);
  return true;
}

bool AnalyticsSystem_ByteBrew::SendProgressionEvent(EProgressionType progressionType, const std::string& environment,
                                                    const std::string& stage,
                                                    const std::optional<std::string>& textValue,
                                                    std::optional<float> floatValue) {
  // Only the number is carried across, so STARTED = 0, COMPLETED = 1 and FAILED = 2 must keep
  // matching the SDK's own enum; renumbering one side alone would report wrong statuses without a
  // compile error.
  const auto status = static_cast<engine::MobileAnalyticsSdk::EProgressionStatus>(progressionType);
  if (textValue)
    Sdk().NewProgressionEvent(status, environment, stage, *textValue);
  else if (floatValue)
    Sdk().NewProgressionEvent(status, environment, stage, *floatValue);
  else
    Sdk().NewProgressionEvent(status, environment, stage);
  return true;
}

}  // namespace VeltoEngine::Analytics
