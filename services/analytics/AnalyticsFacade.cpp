/*
 * Routes analytics events from static calls to the back-end components found by the live facade.
 * Start-up runs Init, which finds the back-ends, initialises them with the current consent and
 * hands over the global data; events queued until then are sent one by one from
 * OnUpdateInitialising. After that, CustomEvent goes through Dispatch to one given back-end or to
 * the main event systems. The instance handle, global data and queue are process-wide, while the
 * lists of back-ends belong to the facade and hold handles, so destroyed components drop out when
 * the lists are read.
 */
#include "services/analytics/AnalyticsFacade.h"

#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "foundation/jobs/JobCounter.h"
#include "services/identity/UserTrackingFacade.h"

ENGINE_REGISTER_TYPE(VeltoEngine::Analytics::AnalyticsFacade) {
  t.Field("_mainEventSystems", &VeltoEngine::Analytics::AnalyticsFacade::_mainEventSystems);
  t.Field("_queuedEventSpacingSecs", &VeltoEngine::Analytics::AnalyticsFacade::_queuedEventSpacingSecs);
}

namespace VeltoEngine::Analytics {

namespace {

// Kept outside the component, so global data and waiting events outlast a destroyed facade and are
// there for the next one.
struct State {
  engine::Ref<AnalyticsFacade> instance;
  AnalyticsData globalData;
  std::deque<AnalyticsFacade::QueuedCustomEventData> queue;
};

State& S() {
  static State state;
  return state;
}

std::string Tag(const std::string& message) { return std::string(AnalyticsFacade::LOG_TAG) + message; }

std::optional<bool> CurrentConsent() {
  return UserConsentStateExtensions::ToBool(UserTrackingFacade::_pUserConsent());
}

// A cross-cast from the component to its interface; it gives null when the handle no longer leads
// to a live component.
IAnalyticsSystem* AsSystem(const engine::Ref<engine::Component>& ref) {
  return dynamic_cast<IAnalyticsSystem*>(ref.Get());
}

engine::Component* AsComponent(IAnalyticsSystem* system) { return dynamic_cast<engine::Component*>(system); }

}  // namespace

ENGINE_STATIC_RESET("AnalyticsFacade", [] { AnalyticsFacade::ResetForTests(); });

void AnalyticsFacade::ResetForTests() { S() = State{}; }

AnalyticsFacade* AnalyticsFacade::_pInstance() { return S().instance.Get(); }

// Having no instance counts as disabled, so this is not simply the facade's own flag.
bool AnalyticsFacade::_pIsDisabled() {
  const AnalyticsFacade* facade = _pInstance();
  return !facade || facade->_disableAnalytics;
}

bool AnalyticsFacade::_pIsInitialized() {
  const AnalyticsFacade* facade = _pInstance();
  return facade && facade->_isInitialized && !facade->_disableAnalytics;
}

const AnalyticsData& AnalyticsFacade::_pGlobalData() { return S().globalData; }

int AnalyticsFacade::_pQueuedEventCount() { return static_cast<int>(S().queue.size()); }

void AnalyticsFacade::DebugLog(engine::LogType logType, const std::string& message) {
  engine::Log::Write(logType, message);
}

void AnalyticsFacade::Awake() {
  State& s = S();
  // A second facade destroys its whole object and leaves _isRegistered false, so its OnDestroy
  // does not clear the handle of the first.
  if (s.instance.Get() && s.instance.Get() != this) {
    engine::Log::Error(Tag("Instance already exists"));
    engine::Destroy(gameObject());
    return;
  }
  s.instance = this;
  _isRegistered = true;
}

void AnalyticsFacade::OnDestroy() {
  *_alive = false;
  if (!_isRegistered) return;
  _isRegistered = false;
  S().instance.Reset();
}

std::vector<IAnalyticsSystem*> AnalyticsFacade::ActiveSystems() const {
  std::vector<IAnalyticsSystem*> out;
  // Empty until Init has run FindActiveSystems, so calls made earlier reach no back-end.
  if (!_activeSystems) return out;
  for (const auto& ref : *_activeSystems)
    if (IAnalyticsSystem* system = AsSystem(ref)) out.push_back(system);
  return out;
}

std::vector<IAnalyticsSystem*> AnalyticsFacade::MainEventSystems() const {
  std::vector<IAnalyticsSystem*> out;
  for (const auto& ref : _mainEventSystemsInt)
    if (IAnalyticsSystem* system = AsSystem(ref)) out.push_back(system);
  return out;
}

void AnalyticsFacade::OnStartInitialising() {
  _isSendingQueuedEvents = false;
  // Set before Init, because Init can complete inside the call, and its callback may already set
  // FINISHED.
  _initQueueState = InitialisationState::INITIALISING;
  std::weak_ptr<bool> alive = _alive;
  Init([this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    if (!S().queue.empty())
      _isSendingQueuedEvents = true;
    else
      _initQueueState = InitialisationState::FINISHED;
  });
}

// Start-up finishes only when the queue is empty. The timer starts at zero, so the first event
// leaves at once; with a spacing of 0.5 and frames of 0.2 seconds the next leaves three frames
// later (0.3, 0.1, then below zero). A spacing of zero still sends only one event per frame.
InitialisationState AnalyticsFacade::OnUpdateInitialising() {
  if (!_isSendingQueuedEvents) return _initQueueState;
  if (_queuedEventTimer > 0) _queuedEventTimer -= engine::Time::deltaTime();
  auto& queue = S().queue;
  if (_queuedEventTimer <= 0 && !queue.empty()) {
    QueuedCustomEventData next = std::move(queue.front());
    queue.pop_front();
    // A lost target must not become a null specificSystem, since CustomEvent would then send the
    // event to all main event systems.
    IAnalyticsSystem* specificSystem = next._hasSpecificSystem ? AsSystem(next._specificSystem) : nullptr;
    if (next._hasSpecificSystem && !specificSystem)
      engine::Log::Warning(Tag("The back-end of a queued event no longer exists; not sent: " + next._eventId));
    else
      CustomEvent(next._eventId, &next._eventData, specificSystem);
    _queuedEventTimer = _queuedEventSpacingSecs;
  }
  if (queue.empty()) _initQueueState = InitialisationState::FINISHED;
  return _initQueueState;
}

void AnalyticsFacade::FindActiveSystems() {
  _activeSystems.emplace();
  for (IAnalyticsSystem* system : gameObject()->GetComponentsInChildren<IAnalyticsSystem>())
    if (system->_pWantActive()) _activeSystems->push_back(AsComponent(system));
}

// Keeps the scene's order and takes one back-end per listed object. An empty entry or a back-end
// that does not want to be active is passed over silently; an object without a back-end is logged.
void AnalyticsFacade::FindMainEventSystems() {
  _mainEventSystemsInt.clear();
  for (const auto& entry : _mainEventSystems) {
    engine::GameObject* object = entry.Get();
    if (!object) continue;
    IAnalyticsSystem* system = object->GetComponent<IAnalyticsSystem>();
    if (!system) {
      engine::Log::Error(Tag("FindMainEventSystems: Failed to find IAnalyticsSystem script on " + object->GetName()));
      continue;
    }
    if (!system->_pWantActive()) continue;
    _mainEventSystemsInt.push_back(AsComponent(system));
  }
}

void AnalyticsFacade::OnUserConsentStateChanged() {
  // Reads the consent state afresh instead of taking it from the event.
  const std::optional<bool> consent = CurrentConsent();
  for (IAnalyticsSystem* system : ActiveSystems()) system->SetUserConsent(consent);
}

void AnalyticsFacade::Init(std::function<void()> onComplete) {
  if (_disableAnalytics) {
    // A disabled facade completes without becoming initialised; events still in the queue are then
    // taken out and dropped by Dispatch.
    if (onComplete) onComplete();
    return;
  }
  FindActiveSystems();
  FindMainEventSystems();
  const std::optional<bool> consent = CurrentConsent();
  // The consent event outlives the facade; the handler ends with it.
  if (!_consentToken)
    _consentToken =
        UserTrackingFacade::_OnUserConsentStateChanged().Add(this, [this] { OnUserConsentStateChanged(); });

  std::weak_ptr<bool> alive = _alive;
  auto counter = std::make_shared<JobCounter>([this, alive, onComplete] {
    if (alive.expired() || !*alive.lock()) return;
    _isInitialized = true;
    if (onComplete) onComplete();
  });
  // This job belongs to Init itself and stays open until the end, so back-ends that finish at once
  // cannot complete the count while others have yet to start or to get the global data.
  counter->BeginJob();
  for (IAnalyticsSystem* system : ActiveSystems()) {
    counter->BeginJob();
    // Each back-end ends its job once, however often it calls back or
    // whatever it returns after calling back.
    auto ended = std::make_shared<bool>(false);
    auto endOnce = [counter, ended] {
      if (*ended) return;
      *ended = true;
      counter->EndJob();
    };
    // A false return ends the job here. A back-end that returns true must call back later, or
    // start-up keeps waiting for it.
    if (!system->Initialise(consent, endOnce)) endOnce();
  }
  // Hands over what was set before start-up. Back-ends with NONE get nothing here, because
  // Dispatch merges the global data into their events.
  for (IAnalyticsSystem* system : ActiveSystems()) {
    switch (system->_pGlobalDataHandling()) {
      case EGlobalDataHandling::SET_ALL: system->SetAllGlobalData(S().globalData); break;
      case EGlobalDataHandling::SET_ONE:
        for (const auto& [key, value] : S().globalData) system->SetGlobalData(key, value);
        break;
      default: break;
    }
  }
  counter->EndJob();
}

void AnalyticsFacade::SetGlobalData(const std::string& key, const std::optional<AnalyticsValue>& value) {
  // An unchanged value is not pushed again. A change made without an instance stays in the map
  // until Init hands it over.
  if (!S().globalData.Apply(key, value)) return;
  AnalyticsFacade* facade = _pInstance();
  if (!facade) return;
  // A removal reaches the back-end as an absent value under the same key.
  const AnalyticsValue pushed = value.value_or(AnalyticsValue{});
  for (IAnalyticsSystem* system : facade->ActiveSystems())
    if (system->_pGlobalDataHandling() == EGlobalDataHandling::SET_ONE) system->SetGlobalData(key, pushed);
}

void AnalyticsFacade::CustomEvent(const std::string& eventId, const AnalyticsData* eventData,
                                  IAnalyticsSystem* specificSystem) {
  if (!_pInstance()) {
    engine::Log::Error(Tag("CustomEvent: No AnalyticsFacade instance"));
    return;
  }
  Dispatch(eventId, eventData, specificSystem);
}

// Needs a live instance, as the pointer is used unchecked; both CustomEvent forms test for one
// first.
void AnalyticsFacade::Dispatch(const std::string& eventId, const AnalyticsData* eventData,
                               IAnalyticsSystem* specificSystem) {
  AnalyticsFacade* facade = _pInstance();
  if (facade->_disableAnalytics) return;
  if (!_pIsInitialized()) {
    engine::Log::Error(Tag("CustomEvent: AnalyticsFacade is not initialized: " + eventId));
    return;
  }
  const AnalyticsData empty;
  const AnalyticsData& data = eventData ? *eventData : empty;
  AnalyticsData merged = data;
  // Global data wins over event data under the same key: an event {a: 1} with global {a: 2, b: 3}
  // merges to {a: 2, b: 3}. Only NONE back-ends get the merged copy; the others get {a: 1}, with
  // SET_ALL ones receiving the whole global map just before.
  for (const auto& [key, value] : S().globalData) merged.Apply(key, value);

  std::vector<IAnalyticsSystem*> targets;
  if (specificSystem)
    targets.push_back(specificSystem);
  else
    targets = facade->MainEventSystems();
  int failures = 0;
  for (IAnalyticsSystem* target : targets) {
    const EGlobalDataHandling handling = target->_pGlobalDataHandling();
    if (handling == EGlobalDataHandling::SET_ALL) target->SetAllGlobalData(S().globalData);
    if (!target->CustomEvent(eventId, handling == EGlobalDataHandling::NONE ? merged : data)) ++failures;
  }
  if (failures > 0)
    engine::Log::Warning(Tag(std::to_string(failures) + " analytics systems did not process the event: " + eventId));
}

void AnalyticsFacade::SendOrQueueCustomEvent(const std::string& eventId, const AnalyticsData* eventData,
                                             IAnalyticsSystem* specificSystem) {
  // With analytics disabled or no instance the event is dropped, not queued.
  if (_pIsDisabled()) return;
  if (_pIsInitialized()) {
    CustomEvent(eventId, eventData, specificSystem);
    return;
  }
  // The event data is copied, since the caller's pointer need not outlive this call.
  QueuedCustomEventData queued{eventId, eventData ? *eventData : AnalyticsData{}, {}, specificSystem != nullptr};
  if (specificSystem) {
    // Only a scene component can be held by handle until the event leaves.
    engine::Component* component = AsComponent(specificSystem);
    if (!component) {
      engine::Log::Error(Tag("SendOrQueueCustomEvent: the back-end is not a scene component; not queued: " + eventId));
      return;
    }
    queued._specificSystem = component;
  }
  S().queue.push_back(std::move(queued));
}

void ProjectAnalyticsFacade::OnLevelComplete(int32_t levelNumber) {
  // Uses no queue: a level completed before initialisation is not reported.
  if (!AnalyticsFacade::_pIsInitialized()) return;
  const AnalyticsData data{{"LevelNum", levelNumber}};
  AnalyticsFacade::CustomEvent("LevelComplete", &data);
}

}  // namespace VeltoEngine::Analytics
