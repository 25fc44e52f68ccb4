#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "services/analytics/IAnalyticsSystem.h"

namespace VeltoEngine::Analytics {

// Raised by a back-end for an operation it does not support.
class NotImplementedError : public std::logic_error {
 public:
  explicit NotImplementedError(const std::string& what) : std::logic_error(what) {}
};

// The shared answers of the back-ends that never want to be active: their
// services are absent, so initialising never completes and events are not
// processed. Each class sets its id, handling and whether consent changes
// are unsupported.
class InactiveAnalyticsSystem : public engine::Behaviour, public IAnalyticsSystem {
 public:
  InactiveAnalyticsSystem(std::string systemID, EGlobalDataHandling handling, bool consentRaises)
      : _systemID(std::move(systemID)), _handling(handling), _consentRaises(consentRaises) {}

  std::string _pSystemID() const override { return _systemID; }
  bool _pWantActive() const override { return false; }
  EGlobalDataHandling _pGlobalDataHandling() const override { return _handling; }
  bool Initialise(std::optional<bool>, std::function<void()>) override { return false; }
  void SetUserConsent(std::optional<bool>) override {
    if (_consentRaises) throw NotImplementedError(_systemID + ": SetUserConsent not implemented");
  }
  void SetGlobalData(const std::string&, const AnalyticsValue&) override {}
  void SetAllGlobalData(const AnalyticsData&) override {}
  bool CustomEvent(const std::string&, const AnalyticsData&) override { return false; }

 private:
  std::string _systemID;
  EGlobalDataHandling _handling;
  bool _consentRaises;
};

// One registered component per class: a later one logs an information
// message and removes itself (its object stays).
template <typename T>
class SingleRegistration {
 public:
  T* Get() const { return _instance.Get(); }
  // True when `self` became the registered one.
  bool Register(T* self, const char* logTag) {
    if (_instance.Get() && _instance.Get() != self) {
      engine::Log::Info(std::string(logTag) + "Instance already exists");
      engine::Destroy(self);
      return false;
    }
    _instance = self;
    return true;
  }
  void Unregister(T* self) {
    if (_instance.Get() == self) _instance.Reset();
  }
  void Reset() { _instance.Reset(); }

 private:
  engine::Ref<T> _instance;
};

}  // namespace VeltoEngine::Analytics
