/*
 * Stands in for a real analytics back-end, so that tests can script its answers and inspect what
 * the facade sent. A test sets the public fields before start-up; the facade then calls through
 * the interface, and each action is appended to one shared list before any answer goes back. Kinds
 * and CallsOf read that list for the order and the content of the calls. The four getters answer
 * from the fields and leave no trace in it.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "services/analytics/IAnalyticsSystem.h"

namespace analytics_test {

using VeltoEngine::Analytics::AnalyticsData;
using VeltoEngine::Analytics::AnalyticsValue;
using VeltoEngine::Analytics::EGlobalDataHandling;

// A back-end that records every call made to it, in order.
class RecordingSystem final : public engine::Behaviour, public VeltoEngine::Analytics::IAnalyticsSystem {
 public:
  enum class EInit { IMMEDIATE, DEFERRED, NEVER, RETURNS_FALSE, TWICE };

  struct Call {
    std::string kind;
    std::string name;
    AnalyticsData data;
  };

  std::string id = "Fake";
  bool wantActive = true;
  EGlobalDataHandling handling = EGlobalDataHandling::NONE;
  EInit init = EInit::IMMEDIATE;
  bool eventResult = true;
  std::vector<Call> calls;
  // Filled by both Initialise and SetUserConsent, so entry 0 is the start-up value and later ones
  // are changes.
  std::vector<std::optional<bool>> consents;
  // Set only in DEFERRED mode; the test calls it to finish initialisation when it chooses.
  std::function<void()> pendingComplete;

  std::string _pSystemID() const override { return id; }
  bool _pWantActive() const override { return wantActive; }
  EGlobalDataHandling _pGlobalDataHandling() const override { return handling; }
  bool Initialise(std::optional<bool> consent, std::function<void()> onComplete) override {
    consents.push_back(consent);
    calls.push_back({"Initialise", "", {}});
    switch (init) {
      case EInit::IMMEDIATE: onComplete(); return true;
      case EInit::DEFERRED: pendingComplete = onComplete; return true;
      case EInit::NEVER: return true;
      case EInit::RETURNS_FALSE: return false;
      // Signals completion twice and then returns false, to show that one back-end cannot be
      // counted more than once.
      case EInit::TWICE: onComplete(); onComplete(); return false;
    }
    return true;
  }
  void SetUserConsent(std::optional<bool> consent) override {
    consents.push_back(consent);
    calls.push_back({"SetUserConsent", "", {}});
  }
  void SetGlobalData(const std::string& key, const AnalyticsValue& value) override {
    calls.push_back({"SetGlobalData", key, AnalyticsData{{key, value}}});
  }
  void SetAllGlobalData(const AnalyticsData& data) override { calls.push_back({"SetAllGlobalData", "", data}); }
  bool CustomEvent(const std::string& eventId, const AnalyticsData& data) override {
    // Recorded before the result is returned, so a refused event still shows as delivered.
    calls.push_back({"CustomEvent", eventId, data});
    return eventResult;
  }

  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.kind);
    return out;
  }
  std::vector<Call> CallsOf(const std::string& kind) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
};

}  // namespace analytics_test
