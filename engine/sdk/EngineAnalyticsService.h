#pragma once

#include "engine/sdk/SdkCallLog.h"

namespace engine {

// The desktop stand-in for the engine's built-in analytics service: it can
// be switched on and told to resume a start that was held back at launch.
// Nothing leaves the machine; every call is kept in the call log.
class EngineAnalyticsService {
 public:
  static EngineAnalyticsService& Get();
  static void Reset();

  void SetEnabled(bool enabled);
  bool enabled() const { return _enabled; }
  // Whether the service starts by itself at launch (off by default here).
  bool initializeOnStartup() const { return _initializeOnStartup; }
  void SetInitializeOnStartup(bool value) { _initializeOnStartup = value; }
  void ResumeInitialization();

  SdkCallLog& recorder() { return _log; }

 private:
  SdkCallLog _log;
  bool _enabled = false;
  bool _initializeOnStartup = false;
};

}  // namespace engine
