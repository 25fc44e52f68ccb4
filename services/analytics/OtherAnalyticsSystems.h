/*
 * Declares analytics back-ends that differ mainly in the three values they pass to
 * InactiveAnalyticsSystem: the system id, the way global data reaches them, and whether a consent
 * change throws. The base class answers the IAnalyticsSystem calls from those values, so a
 * back-end adds code only where it departs from them. Firebase adds a single registered instance,
 * Singular adds static calls that need no component, and Brume overrides Initialise. Public fields
 * hold per-component settings that the .cpp registers by name.
 */
#pragma once

// The inactive back-ends whose services are absent and that keep little or
// no logic of their own.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/analytics/InactiveAnalyticsSystem.h"

namespace VeltoEngine::Analytics {

class AnalyticsSystem_Adjust final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_Adjust, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_Adjust] ";
  // The .cpp lists these enumerators by name for the engine, so a new one needs an entry there as
  // well.
  enum class EAdjustEnvironment { SANDBOX = 0, PRODUCTION = 1 };
  // The final false makes SetUserConsent return quietly instead of throwing.
  AnalyticsSystem_Adjust() : InactiveAnalyticsSystem("Adjust", EGlobalDataHandling::SET_ONE, false) {}
  void InitAdjust(const std::string&) {}

  // Set in the scene; no operation here reads them.
  EAdjustEnvironment _envInternal = EAdjustEnvironment::SANDBOX;
  // Starts as PRODUCTION while _envInternal starts as SANDBOX, so a component left at its defaults
  // holds two different environments.
  EAdjustEnvironment _envSubmission = EAdjustEnvironment::PRODUCTION;
  std::string _appToken_Android;
  std::string _appToken_iOS;
};

class AnalyticsSystem_Amplitude final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_Amplitude, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_Amplitude] ";
  // With true as the last argument, SetUserConsent throws NotImplementedError with the text
  // "Amplitude: SetUserConsent not implemented"; callers must be ready to catch it.
  AnalyticsSystem_Amplitude() : InactiveAnalyticsSystem("Amplitude", EGlobalDataHandling::SET_ALL, true) {}

  std::string _apiKey;
  bool _trackSessionEvents = false;
};

class AnalyticsSystem_DeltaDNA final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_DeltaDNA, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_DeltaDNA] ";
  // NONE means global data arrives merged into an event's own data, not through the two global
  // data setters.
  AnalyticsSystem_DeltaDNA() : InactiveAnalyticsSystem("DeltaDNA", EGlobalDataHandling::NONE, false) {}
};

class AnalyticsSystem_Firebase final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_Firebase, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_Firebase] ";
  AnalyticsSystem_Firebase() : InactiveAnalyticsSystem("Firebase", EGlobalDataHandling::SET_ONE, false) {}
  // The registered component, or null before Awake has run and after OnDestroy.
  static AnalyticsSystem_Firebase* _pInstance();
  static void SendAdImpression(const std::string& adPlatform, const std::string& adSource,
                               const std::string& adUnitName, const std::string& adFormat,
                               const std::string& currency, double value);
  static void ResetForTests();

  bool _setUserID = false;

 protected:
  // Awake registers the component and OnDestroy releases it. If another is already registered, the
  // newcomer is the one removed.
  void Awake() override;
  void OnDestroy() override;
};

class AnalyticsSystem_Flurry final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_Flurry, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_Flurry] ";
  // Global pairs come one at a time through SetGlobalData, and a consent change throws, unlike for
  // the other SET_ONE back-ends here.
  AnalyticsSystem_Flurry() : InactiveAnalyticsSystem("Flurry", EGlobalDataHandling::SET_ONE, true) {}

  std::string _androidApiKey;
  std::string _iOSApiKey;
  bool _crashReporting = false;
  bool _logEnabled = false;
  int32_t _logLevel = 0;
};

class AnalyticsSystem_Singular final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_Singular, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_Singular] ";
  AnalyticsSystem_Singular() : InactiveAnalyticsSystem("Singular", EGlobalDataHandling::NONE, false) {}
  static void SetCustomUserID(const std::string&) {}
  static void SendAdImpression(const std::string&, const std::string&, const std::string&, const std::string&,
                               const std::string&, double) {}
  // Before the service is up the property waits for its start, which never
  // comes here; neither path reaches a service.
  static void SetGlobalProperty(const std::string& key, const std::string& value);
  // Number of SetGlobalProperty calls held back since the last reset.
  static size_t _pDeferredPropertyCount();
  // Clears the start flag and the waiting entries together, so the next count begins at 0.
  static void ResetForTests();

  std::string _facebookAppID;
  bool _enableSKAN = false;
};

class AnalyticsSystem_BrumeAnalytics final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_BrumeAnalytics, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_BrumeAnalytics] ";
  // The id is "Brume", not the class name, so lookups by id must use that text. _pWantActive stays
  // false and SetUserConsent throws, although Initialise is overridden.
  AnalyticsSystem_BrumeAnalytics() : InactiveAnalyticsSystem("Brume", EGlobalDataHandling::NONE, true) {}
  // Switches the engine's analytics service on and resumes its start.
  bool Initialise(std::optional<bool> hasUserConsent, std::function<void()> onComplete) override;
};

// Every value as its text form; an absent value as the empty text.
std::map<std::string, std::string> CopyEventDataAsText(const AnalyticsData& eventData);

}  // namespace VeltoEngine::Analytics
