#pragma once

#include <functional>
#include <string>

namespace VeltoEngine {

class ITimedEvent;
using DOnTimedEventComplete = std::function<void()>;

// An object that owns a timed event; the event is known by the owner's id.
class ITimedEvent {
 public:
  virtual ~ITimedEvent() = default;
  virtual std::string _pTimedEventId() const = 0;
  virtual void StartTimedEvent(ITimedEvent& timedEvent, double durationSecs) = 0;
  virtual void RegisterTimedEvent(ITimedEvent& timedEvent, const DOnTimedEventComplete& onComplete) = 0;
  virtual void UnRegisterTimedEvent(ITimedEvent& timedEvent) = 0;
};

}  // namespace VeltoEngine
