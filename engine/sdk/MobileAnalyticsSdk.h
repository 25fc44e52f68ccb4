#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/sdk/SdkCallLog.h"

namespace engine {

// The desktop stand-in for the outside mobile-analytics SDK. Nothing leaves
// the machine: every call is kept, in order, in the call log.
class MobileAnalyticsSdk {
 public:
  // Progression statuses, numbered as the SDK numbers them.
  enum class EProgressionStatus { STARTED = 0, COMPLETED = 1, FAILED = 2 };

  // The process-wide instance; a static reset replaces it with a fresh one.
  static MobileAnalyticsSdk& Get();
  static void Reset();

  void Initialize();
  bool IsInitialized() const { return _initialized; }

  void NewCustomEvent(const std::string& name);
  void NewCustomEvent(const std::string& name, const std::string& value);
  void NewCustomEvent(const std::string& name, float value);

  void NewProgressionEvent(EProgressionStatus status, const std::string& environment, const std::string& stage);
  void NewProgressionEvent(EProgressionStatus status, const std::string& environment, const std::string& stage,
                           const std::string& value);
  void NewProgressionEvent(EProgressionStatus status, const std::string& environment, const std::string& stage,
                           float value);

  void SetCustomUserAttribute(const std::string& key, const std::string& value);
  // Keeps a text literal from binding to the boolean form.
  void SetCustomUserAttribute(const std::string& key, const char* value) {
    SetCustomUserAttribute(key, std::string(value));
  }
  void SetCustomUserAttribute(const std::string& key, bool value);
  void SetCustomUserAttribute(const std::string& key, double value);
  void SetCustomUserAttribute(const std::string& key, int32_t value);

  SdkCallLog& recorder() { return _log; }

 private:
  void RecordProgression(EProgressionStatus status, const std::string& environment, const std::string& stage,
                         SdkValue value);

  SdkCallLog _log;
  bool _initialized = false;
};

// The component the analytics SDK wants on a scene object of its own.
class MobileAnalyticsSdkComponent final : public Component {
  ENGINE_TYPE(MobileAnalyticsSdkComponent, Component)

 public:
  MobileAnalyticsSdkComponent() = default;
};

}  // namespace engine
