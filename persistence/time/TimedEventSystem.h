#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "persistence/time/DateTime.h"
#include "persistence/time/ITimedEvent.h"

namespace VeltoEngine {

// Named countdowns against the wall clock. Expiries are kept and compared
// in UTC (stored as marked UTC text, whole seconds), so neither the device's
// time zone nor its language moves an event; the local expiry is worked out
// from the clock's current offset when asked for. Expiries that older stores
// hold as local text read as local time and are stored in UTC from then on.
class TimedEventSystem {
 public:
  class EventItem {
   public:
    EventItem() = default;
    explicit EventItem(std::string id) : _id(std::move(id)) {}

    // Stores the expiry (a UTC time) to whole seconds and reads it back.
    void SetExpiryDateTime(const DateTime& utcDateTime);
    // Reads the stored expiry text back; false when it cannot be read.
    bool Initialise();
    // The UTC expiry; the zero date-time until set.
    DateTime GetExpiryDateTime() const { return _expiryDate; }

    std::string _id;
    std::string _expiryDateTimeStr;
    bool _hasExpired = false;
    bool _isActive = false;
    DOnTimedEventComplete _onComplete;
    DateTime _expiryDate = DateTime::MinValue();
  };

  static constexpr const char* LOG_TAG = "[TimedEventSystem] ";

  int _pNumEvents() const { return static_cast<int>(_eventItems.size()); }
  int _pNumActiveEvents() const;
  int _pNumExpiredEvents() const;

  engine::Event<const std::string&> _OnAnyEventStart;
  engine::Event<const std::string&> _OnAnyEventEnd;

  void Initialise();
  void StartEvent(const std::string& id, double durationSecs);
  void AddToEventTime(const ITimedEvent& timedEvent, double seconds);
  void DeductFromEventTime(const ITimedEvent& timedEvent, double seconds);
  bool HasEventExpired(const ITimedEvent& timedEvent) const;
  bool IsEventActive(const ITimedEvent& timedEvent) const;
  // The UTC expiry; the zero date-time when there is no item.
  DateTime GetEventExpiryDateTime(const ITimedEvent& timedEvent) const;
  void RegisterEvent(const ITimedEvent& timedEvent, const DOnTimedEventComplete& onComplete);
  void UnRegisterEvent(const ITimedEvent& timedEvent);
  void ForceEventFinished(const ITimedEvent& timedEvent);
  void RemoveTimedEvent(const ITimedEvent& timedEvent);
  // The expiry test, once per frame.
  void Update();
  // Throws std::out_of_range outside the list.
  EventItem& GetEventByIndex(int index);
  std::vector<EventItem*> GetAllActiveEvents();

  // The stored form: {"_eventItems":[{"_id":..,"_expiryDateTimeStr":..,
  // "_hasExpired":..,"_isActive":..},..]}.
  std::string ToJson() const;
  // Nothing when the text is not such a document (logged). Items whose
  // expiry cannot be read are skipped with a logged error.
  static std::optional<TimedEventSystem> FromJson(const std::string& text);

 private:
  const EventItem* Find(const std::string& id) const;
  EventItem* Find(const std::string& id);
  EventItem& GetOrCreate(const std::string& id);

  std::vector<EventItem> _eventItems;
};

}  // namespace VeltoEngine
