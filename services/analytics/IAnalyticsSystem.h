#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/analytics/AnalyticsData.h"

namespace VeltoEngine::Analytics {

// How a back-end receives the facade's global data.
enum class EGlobalDataHandling {
  NONE = 0,     // merged into each event's data
  SET_ONE = 1,  // every changed pair through SetGlobalData
  SET_ALL = 2,  // the whole map through SetAllGlobalData before each event
  REQUEST = 3,  // the back-end reads the facade's global data itself
};

// A hook that may take over an event; true means it has dealt with it.
using DCustomEventHandler = std::function<bool(const std::string& customEventID, const AnalyticsData& data)>;

// One analytics back-end: a scene component that serves one outside service.
class IAnalyticsSystem {
 public:
  virtual ~IAnalyticsSystem() = default;

  virtual std::string _pSystemID() const = 0;
  virtual bool _pWantActive() const = 0;
  virtual EGlobalDataHandling _pGlobalDataHandling() const = 0;
  // True when the back-end will call onComplete (now or later).
  virtual bool Initialise(std::optional<bool> hasUserConsent, std::function<void()> onComplete) = 0;
  virtual void SetUserConsent(std::optional<bool> hasConsent) = 0;
  virtual void SetGlobalData(const std::string& key, const AnalyticsValue& value) = 0;
  virtual void SetAllGlobalData(const AnalyticsData& data) = 0;
  // False when the back-end did not process the event.
  virtual bool CustomEvent(const std::string& eventId, const AnalyticsData& eventData) = 0;
};

}  // namespace VeltoEngine::Analytics
