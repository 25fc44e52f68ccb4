/*
 * Offers named countdowns through static calls, backed by one state object shared by all of them.
 * Calls that start, extend, shorten or register an event first make sure the scene component
 * exists; when it wakes, it loads the stored events, which replaces the whole event system. From
 * then on its frame update runs the expiry test, and each save signal writes the system back as
 * JSON. Queries and removals go straight to the shared system. The time-left text is worked out
 * from the expiry minus the current UTC time.
 */
#include "persistence/time/TimedEventController.h"

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/time/InternetTime.h"

ENGINE_REGISTER_TYPE(VeltoEngine::TimedEventController) {}

namespace VeltoEngine {

namespace {

struct State {
  engine::Ref<TimedEventController> instance;
  TimedEventSystem eventSystem;
  std::shared_ptr<SaveData::SaveDataGroup> saveDataGroup;
  std::string dayFormattedPostfix, hourFormattedPostfix, minFormattedPostfix, secFormattedPostfix;
};

// Built on first use, so static callers in other files need not care about initialisation order.
State& S() {
  static State state;
  return state;
}

DateTime ToLocal(const DateTime& utc) {
  // The offset is the one in force now, not the one on the given date, so a date beyond a clock
  // change is shown with today's offset. With local time two hours ahead, 10:00 UTC becomes 12:00.
  const TimeSpan offset = InternetTime::_pFallbackNowLocal() - InternetTime::_pFallbackNowUtc();
  return DateTime{utc.Add(offset)._ticks, EDateTimeKind::LOCAL};
}

}  // namespace

ENGINE_STATIC_RESET("TimedEventController", [] { TimedEventController::ResetForTests(); });

// Assigning a fresh state drops the instance, the events with their callbacks, the save group and
// the postfixes together.
void TimedEventController::ResetForTests() { S() = State{}; }

TimedEventSystem& TimedEventController::_pEventSystem() { return S().eventSystem; }
TimedEventController* TimedEventController::_pInstance() { return S().instance.Get(); }

void TimedEventController::EnsureInstance() {
  // Initialise fills the instance, so once a controller has woken this returns at once.
  if (S().instance) return;
  engine::GameObject::Create(OBJECT_NAME)->AddComponent<TimedEventController>();
}

std::shared_ptr<SaveData::SaveDataGroup> TimedEventController::_pSaveDataGroup() {
  State& s = S();
  if (!s.saveDataGroup) s.saveDataGroup = SaveData::SaveDataFacade::CreateSaveDataGroup(SAVE_DATA_GROUP_ID);
  return s.saveDataGroup;
}

void TimedEventController::Awake() {
  // The object must outlive scene changes, since its Update runs the expiry test and its save
  // handler stores the events.
  engine::DontDestroyOnLoad(gameObject());
  Initialise();
}

void TimedEventController::Initialise() {
  State& s = S();
  // The first controller keeps the role; a later one does not replace it.
  if (!s.instance) s.instance = this;
  // Ends with this controller.
  SaveData::SaveDataFacade::_pOnSave().Add(this, [this] { Save(); });
  Load();
  s.dayFormattedPostfix = "d";
  s.hourFormattedPostfix = "h";
  s.minFormattedPostfix = "m";
  s.secFormattedPostfix = "s";
}

void TimedEventController::Load() {
  auto group = _pSaveDataGroup();
  const std::string text =
      SaveData::SaveDataFacade::GetString(SAVE_DATA_KEY, std::string(), group.get()).value_or(std::string());
  // With nothing stored, or with text that cannot be read, the current system stays as it is.
  if (text.empty()) return;
  std::optional<TimedEventSystem> loaded = TimedEventSystem::FromJson(text);
  if (!loaded) return;
  // This replaces the whole system, including callbacks and start or end listeners, which the
  // stored text does not carry. Callers therefore create the controller before they register
  // anything.
  S().eventSystem = std::move(*loaded);
  // FromJson has already parsed each expiry; this pass reads the normalised UTC text again and
  // gives the same dates.
  S().eventSystem.Initialise();
}

void TimedEventController::Save() {
  auto group = _pSaveDataGroup();
  SaveData::SaveDataFacade::SetString(SAVE_DATA_KEY, S().eventSystem.ToJson(), group.get());
}

void TimedEventController::Update() { S().eventSystem.Update(); }

void TimedEventController::OnDestroy() {
  // Only the registered controller clears the reference, so destroying another one leaves it in
  // place.
  if (S().instance.Get() == this) S().instance.Reset();
}

void TimedEventController::StartEvent(ITimedEvent& timedEvent, double duration) {
  EnsureInstance();
  // A running countdown is left alone. The system's own StartEvent would overwrite its expiry.
  if (S().eventSystem.IsEventActive(timedEvent)) return;
  S().eventSystem.StartEvent(timedEvent._pTimedEventId(), duration);
}

// An event that is not running is started instead, with the additional time as its whole duration.
void TimedEventController::AddToEventTime(ITimedEvent& timedEvent, double additionalTime) {
  EnsureInstance();
  if (S().eventSystem.IsEventActive(timedEvent))
    S().eventSystem.AddToEventTime(timedEvent, additionalTime);
  else
    StartEvent(timedEvent, additionalTime);
}

void TimedEventController::DeductFromEventTime(ITimedEvent& timedEvent, double deductedTime) {
  EnsureInstance();
  // The check also keeps an unknown id from being added, because the system's method creates a
  // missing item.
  if (S().eventSystem.IsEventActive(timedEvent)) S().eventSystem.DeductFromEventTime(timedEvent, deductedTime);
}

void TimedEventController::RegisterTimedEvent(ITimedEvent& timedEvent, const DOnTimedEventComplete& onComplete) {
  // The controller must come first: a load after this registration would throw the callback away.
  EnsureInstance();
  S().eventSystem.RegisterEvent(timedEvent, onComplete);
}

void TimedEventController::UnRegisterTimedEvent(ITimedEvent& timedEvent) { S().eventSystem.UnRegisterEvent(timedEvent); }
void TimedEventController::ForceEventFinished(ITimedEvent& timedEvent) { S().eventSystem.ForceEventFinished(timedEvent); }
void TimedEventController::RemoveTimedEvent(ITimedEvent& timedEvent) { S().eventSystem.RemoveTimedEvent(timedEvent); }
bool TimedEventController::IsEventActive(ITimedEvent& timedEvent) { return S().eventSystem.IsEventActive(timedEvent); }
std::vector<TimedEventSystem::EventItem*> TimedEventController::GetAllActiveEvents() {
  return S().eventSystem.GetAllActiveEvents();
}

TimeSpan TimedEventController::GetRemaingEventTime(ITimedEvent& timedEvent) {
  return S().eventSystem.GetEventExpiryDateTime(timedEvent) - InternetTime::_pFallbackNowUtc();
}

std::string TimedEventController::GetRemainingTimeFormatted(ITimedEvent& timedEvent) {
  const std::string formatted = TimeSpanFormattedString(GetRemaingEventTime(timedEvent));
  // Without an item the expiry is the zero date-time and the difference hugely negative; the
  // activity check turns that into "0s".
  if (formatted.empty() || S().eventSystem.HasEventExpired(timedEvent) || !S().eventSystem.IsEventActive(timedEvent))
    return "0s";
  return formatted;
}

// Builds the text from the non-zero parts and leaves out seconds once there is a full day. 93784
// seconds split into 1 day, 2 hours, 3 minutes and 4 seconds and read "1d 2h 3m". The sign goes on
// every part, so -3725 seconds read "-1h -2m -5s".
std::string TimedEventController::TimeSpanFormattedString(TimeSpan timeSpan) {
  const State& s = S();
  // The postfixes are empty until a controller has initialised, so each has a built-in fallback.
  const auto postfix = [](const std::string& set, const char* fallback) { return set.empty() ? fallback : set; };
  // Whole seconds toward zero, as the components of a time span are.
  const int64_t totalSeconds = timeSpan._ticks / TimeSpan::TICKS_PER_SECOND;
  const int64_t absSeconds = totalSeconds < 0 ? -totalSeconds : totalSeconds;
  const int sign = totalSeconds < 0 ? -1 : 1;
  const int64_t days = absSeconds / 86400;
  const int64_t hours = (absSeconds / 3600) % 24;
  const int64_t minutes = (absSeconds / 60) % 60;
  const int64_t seconds = absSeconds % 60;
  std::string text;
  if (days >= 1) text += std::to_string(sign * days) + postfix(s.dayFormattedPostfix, "d") + " ";
  if (hours > 0) text += std::to_string(sign * hours) + postfix(s.hourFormattedPostfix, "h") + " ";
  if (minutes > 0) text += std::to_string(sign * minutes) + postfix(s.minFormattedPostfix, "m") + " ";
  if (seconds >= 1 && days < 1) text += std::to_string(sign * seconds) + postfix(s.secFormattedPostfix, "s");
  // The day, hour and minute parts each end in a space, which is left over when no seconds follow.
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "0s" : text;
}

TimedEventController::Stats TimedEventController::EditorGetStats() {
  // The first count covers every item, including ones registered but never started, which are
  // neither expired nor active.
  const TimedEventSystem& system = S().eventSystem;
  return {system._pNumEvents(), system._pNumExpiredEvents(), system._pNumActiveEvents()};
}

std::optional<std::string> TimedEventController::EditorGetEventIdByIndex(int eventIndex) {
  TimedEventSystem& system = S().eventSystem;
  // Checked here because GetEventByIndex throws outside the list.
  if (eventIndex < 0 || eventIndex >= system._pNumEvents()) return std::nullopt;
  return system.GetEventByIndex(eventIndex)._id;
}

DateTime TimedEventController::EditorGetEventExpiryByIndex(int eventIndex) {
  TimedEventSystem& system = S().eventSystem;
  if (eventIndex < 0 || eventIndex >= system._pNumEvents()) return DateTime::MinValue();
  return ToLocal(system.GetEventByIndex(eventIndex)._expiryDate);
}

}  // namespace VeltoEngine
