/*
 * Keeps a list of countdown items looked up by id, each with an expiry, two state flags and an
 * optional completion callback. Starting an item sets its expiry and makes it active; the frame
 * update or a forced finish marks it expired, then runs the callback and raises the end event. The
 * expiry text is what gets stored, and the parsed date is always derived from it, so both agree
 * after every change. Items live in a vector, so references and pointers to them last only until
 * the list changes.
 */
#include "persistence/time/TimedEventSystem.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "foundation/json/JsonExtensions.h"
#include "engine/core/Time.h"
#include "persistence/time/ExpiryDateTimeText.h"
#include "persistence/time/InternetTime.h"

namespace VeltoEngine {

namespace {
DateTime NowUtc() { return InternetTime::_pFallbackNowUtc(); }
}  // namespace

void TimedEventSystem::EventItem::SetExpiryDateTime(const DateTime& utcDateTime) {
  // Going through the text gives the running game the same expiry that a reload would give.
  _expiryDateTimeStr = ExpiryDateTimeText::Format(utcDateTime);
  Initialise();
}

bool TimedEventSystem::EventItem::Initialise() {
  // An item that was registered but never started has no text. That is valid, and its expiry stays
  // at the zero date-time.
  if (_expiryDateTimeStr.empty()) return true;
  // An older store's local expiry reads with the device's offset now.
  const int utcOffsetMinutes = engine::Time::Clock().LocalUtcOffsetMinutes();
  std::optional<DateTime> parsed = ExpiryDateTimeText::Parse(_expiryDateTimeStr, utcOffsetMinutes);
  // On failure the text and the earlier expiry are left untouched.
  if (!parsed) return false;
  _expiryDate = DateTime{parsed->_ticks, EDateTimeKind::UTC};
  // From then on the expiry is stored in the UTC form.
  _expiryDateTimeStr = ExpiryDateTimeText::Format(_expiryDate);
  return true;
}

int TimedEventSystem::_pNumActiveEvents() const {
  int count = 0;
  for (const EventItem& item : _eventItems) count += item._isActive ? 1 : 0;
  return count;
}

int TimedEventSystem::_pNumExpiredEvents() const {
  int count = 0;
  for (const EventItem& item : _eventItems) count += item._hasExpired ? 1 : 0;
  return count;
}

// A linear search; should loaded text hold the same id twice, the first item wins.
const TimedEventSystem::EventItem* TimedEventSystem::Find(const std::string& id) const {
  for (const EventItem& item : _eventItems)
    if (item._id == id) return &item;
  return nullptr;
}

TimedEventSystem::EventItem* TimedEventSystem::Find(const std::string& id) {
  for (EventItem& item : _eventItems)
    if (item._id == id) return &item;
  return nullptr;
}

TimedEventSystem::EventItem& TimedEventSystem::GetOrCreate(const std::string& id) {
  if (EventItem* item = Find(id)) return *item;
  // Adding may move the items, so references taken earlier must not be used after this call.
  _eventItems.emplace_back(id);
  return _eventItems.back();
}

void TimedEventSystem::Initialise() {
  for (EventItem& item : _eventItems) item.Initialise();
}

// Starts or restarts the item whatever its state and keeps its callback. A duration of 90 at
// 10:00:00 gives an expiry of 10:01:30.
void TimedEventSystem::StartEvent(const std::string& id, double durationSecs) {
  const DateTime expiry = NowUtc() + TimeSpan::FromSeconds(durationSecs);
  EventItem& item = GetOrCreate(id);
  item.SetExpiryDateTime(expiry);
  item._hasExpired = false;
  item._isActive = true;
  // Raised last, so listeners already find the event active with its new expiry.
  _OnAnyEventStart.Raise(id);
}

void TimedEventSystem::AddToEventTime(const ITimedEvent& timedEvent, double seconds) {
  EventItem& item = GetOrCreate(timedEvent._pTimedEventId());
  // The time is added to the old expiry, not to the present: 12:00:00 plus 30 seconds is 12:00:30.
  // An inactive item keeps its expiry.
  if (item._isActive) item.SetExpiryDateTime(item.GetExpiryDateTime() + TimeSpan::FromSeconds(seconds));
}

void TimedEventSystem::DeductFromEventTime(const ITimedEvent& timedEvent, double seconds) {
  EventItem& item = GetOrCreate(timedEvent._pTimedEventId());
  // The result may lie in the past; the next Update then finishes the event if it has a callback.
  if (item._isActive) item.SetExpiryDateTime(item.GetExpiryDateTime() - TimeSpan::FromSeconds(seconds));
}

bool TimedEventSystem::HasEventExpired(const ITimedEvent& timedEvent) const {
  const EventItem* item = Find(timedEvent._pTimedEventId());
  return item && item->_hasExpired;
}

bool TimedEventSystem::IsEventActive(const ITimedEvent& timedEvent) const {
  const EventItem* item = Find(timedEvent._pTimedEventId());
  return item && item->_isActive;
}

DateTime TimedEventSystem::GetEventExpiryDateTime(const ITimedEvent& timedEvent) const {
  const EventItem* item = Find(timedEvent._pTimedEventId());
  return item ? item->_expiryDate : DateTime::MinValue();
}

// Replaces any earlier callback. Registering may come before starting, as a missing item is
// created inactive.
void TimedEventSystem::RegisterEvent(const ITimedEvent& timedEvent, const DOnTimedEventComplete& onComplete) {
  GetOrCreate(timedEvent._pTimedEventId())._onComplete = onComplete;
}

void TimedEventSystem::UnRegisterEvent(const ITimedEvent& timedEvent) {
  // Only the callback goes. The item keeps its expiry and flags, and Update passes over it until a
  // callback is registered again.
  if (EventItem* item = Find(timedEvent._pTimedEventId())) item->_onComplete = nullptr;
}

void TimedEventSystem::ForceEventFinished(const ITimedEvent& timedEvent) {
  EventItem& item = GetOrCreate(timedEvent._pTimedEventId());
  // Ends an event once: one that is inactive or already finished triggers neither the callback nor
  // the end event.
  if (!item._isActive) return;
  item.SetExpiryDateTime(NowUtc());
  // The flags change before the callback runs, so a callback that starts the event again keeps its
  // new state.
  item._hasExpired = true;
  item._isActive = false;
  // Copies: the callback may change the list.
  const DOnTimedEventComplete onComplete = item._onComplete;
  const std::string id = item._id;
  if (onComplete) onComplete();
  _OnAnyEventEnd.Raise(id);
}

// Drops the item with its callback and raises no end event. An unknown id is added and erased
// again, which leaves the list as it was.
void TimedEventSystem::RemoveTimedEvent(const ITimedEvent& timedEvent) {
  const std::string id = timedEvent._pTimedEventId();
  GetOrCreate(id);
  for (auto it = _eventItems.begin(); it != _eventItems.end(); ++it) {
    if (it->_id == id) {
      _eventItems.erase(it);
      return;
    }
  }
}

void TimedEventSystem::Update() {
  // The length is read again at every step: callbacks may add or remove.
  for (size_t i = 0; i < _eventItems.size(); ++i) {
    EventItem& item = _eventItems[i];
    // Without a callback an item stays active past its expiry. An event loaded from the store thus
    // waits until its owner registers, and finishes on the next Update.
    if (!item._onComplete || item._hasExpired || !item._isActive) continue;
    // The event ends as soon as the clock equals the expiry.
    if (NowUtc() < item._expiryDate) continue;
    item._hasExpired = true;
    item._isActive = false;
    // The item must not be touched once the callback runs, since the list may have moved. If a
    // callback removes an item at or before this index, the next one shifts down and is tested a
    // frame later.
    const DOnTimedEventComplete onComplete = item._onComplete;
    const std::string id = item._id;
    onComplete();
    _OnAnyEventEnd.Raise(id);
  }
}

TimedEventSystem::EventItem& TimedEventSystem::GetEventByIndex(int index) {
  if (index < 0 || static_cast<size_t>(index) >= _eventItems.size())
    throw std::out_of_range("TimedEventSystem::GetEventByIndex");
  return _eventItems[static_cast<size_t>(index)];
}

// The pointers lead into the item list, so use them before anything adds or removes an event.
std::vector<TimedEventSystem::EventItem*> TimedEventSystem::GetAllActiveEvents() {
  std::vector<EventItem*> active;
  for (EventItem& item : _eventItems)
    if (item._isActive) active.push_back(&item);
  return active;
}

// Callbacks and the parsed date are left out; the date can be rebuilt from the text, and owners
// must register again after a load.
std::string TimedEventSystem::ToJson() const {
  JsonPtr items = JsonData::NewArray();
  for (const EventItem& item : _eventItems) {
    JsonPtr node = JsonData::NewObject();
    node->Set("_id", JsonData::New(item._id));
    node->Set("_expiryDateTimeStr", JsonData::New(item._expiryDateTimeStr));
    node->Set("_hasExpired", JsonData::New(item._hasExpired));
    node->Set("_isActive", JsonData::New(item._isActive));
    items->Add(node);
  }
  JsonPtr root = JsonData::NewObject();
  root->Set("_eventItems", items);
  return root->ToString();
}

std::optional<TimedEventSystem> TimedEventSystem::FromJson(const std::string& text) {
  JsonPtr root = Extensions::LoadJson(text);
  if (!root || !root->IsObject()) {
    engine::Log::Error(std::string(LOG_TAG) + "FromJson: Not a stored event list");
    return std::nullopt;
  }
  TimedEventSystem system;
  JsonPtr items = root->Get("_eventItems");
  // An object without an item array counts as an empty system, not as a failure.
  if (!items || !items->IsArray()) return system;
  for (const JsonPtr& node : items->Elements()) {
    if (!node || !node->IsObject()) continue;
    EventItem item;
    // A missing key or a value of another type reads as empty text here, and as false in the flag
    // reader below.
    auto text = [&](const char* key) {
      JsonPtr v = node->Get(key);
      return v && v->IsString() ? v->GetString() : std::string();
    };
    auto flag = [&](const char* key) {
      JsonPtr v = node->Get(key);
      return v && v->IsBoolean() && v->GetBoolean();
    };
    item._id = text("_id");
    item._expiryDateTimeStr = text("_expiryDateTimeStr");
    item._hasExpired = flag("_hasExpired");
    item._isActive = flag("_isActive");
    // Empty expiry text passes, so events that were registered but not started survive a reload.
    if (!item.Initialise()) {
      engine::Log::Error(std::string(LOG_TAG) + "FromJson: Skipped event with unreadable expiry: " + item._id);
      continue;
    }
    system._eventItems.push_back(std::move(item));
  }
  return system;
}

}  // namespace VeltoEngine
