#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "foundation/startup/InitialisationTypes.h"
#include "services/analytics/IAnalyticsSystem.h"

namespace VeltoEngine::Analytics {

// The one front door for analytics events. It sits in the first scene with
// its back-ends on its own object or below it, joins the start-up queue,
// initialises the back-ends that want to be active with the user's consent,
// keeps process-wide global data, queues early events and fans each event out
// to its main event systems.
class AnalyticsFacade final : public engine::Behaviour, public InitialisationProxyBase::ITarget {
  ENGINE_TYPE(AnalyticsFacade, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsFacade] ";
  static constexpr bool DISABLE_ANALYTICS_DEFAULT = false;

  // An event sent before the facade was initialised.
  struct QueuedCustomEventData {
    std::string _eventId;
    AnalyticsData _eventData;
    // The one back-end the event is for, held by handle: it may be
    // destroyed while the event waits, and the event then goes nowhere.
    engine::Ref<engine::Component> _specificSystem;
    bool _hasSpecificSystem = false;
  };

  static AnalyticsFacade* _pInstance();
  static bool _pIsDisabled();
  static bool _pIsInitialized();
  static const AnalyticsData& _pGlobalData();
  static int _pQueuedEventCount();

  static void CustomEvent(const std::string& eventId, const AnalyticsData* eventData = nullptr,
                          IAnalyticsSystem* specificSystem = nullptr);
  template <typename T>
  static void CustomEvent(const std::string& eventId, const AnalyticsData* eventData) {
    if (!_pInstance()) {
      engine::Log::Error(std::string(LOG_TAG) + "CustomEvent: No AnalyticsFacade instance");
      return;
    }
    if (T* system = GetAnalyticsSystem<T>()) Dispatch(eventId, eventData, system);
  }
  static void SendOrQueueCustomEvent(const std::string& eventId, const AnalyticsData* eventData = nullptr,
                                     IAnalyticsSystem* specificSystem = nullptr);
  static void SetGlobalData(const std::string& key, const std::optional<AnalyticsValue>& value);

  template <typename T>
  static T* GetAnalyticsSystem() {
    AnalyticsFacade* facade = _pInstance();
    if (!facade || !facade->_isInitialized) return nullptr;
    for (IAnalyticsSystem* system : facade->ActiveSystems())
      if (T* t = dynamic_cast<T*>(system)) return t;
    return nullptr;
  }

  // Typed read of one event parameter, for back-ends.
  template <typename T>
  static T GetEventParamValue(const AnalyticsData& eventParams, const std::string& paramName, bool isErrorIfMissing,
                              T valueIfMissing) {
    const AnalyticsValue* value = eventParams.Find(paramName);
    if (!value) {
      if (isErrorIfMissing)
        engine::Log::Error(std::string(LOG_TAG) + "GetEventParamValue: Missing param: " + paramName);
      return valueIfMissing;
    }
    if (std::holds_alternative<std::monostate>(*value)) return T{};
    if (const T* typed = std::get_if<T>(value)) return *typed;
    if (isErrorIfMissing)
      engine::Log::Error(std::string(LOG_TAG) + "GetEventParamValue: Unexpected param type: " + paramName + " is " +
                         TypeName(*value) + ", expected " + TypeName(AnalyticsValue(T{})));
    return valueIfMissing;
  }

  static void DebugLog(engine::LogType logType, const std::string& message);

  // Start-up job.
  InitialisationState _pInitialisationState() const override { return _initQueueState; }
  void _pInitialisationState(InitialisationState state) override { _initQueueState = state; }
  void OnStartInitialising() override;
  InitialisationState OnUpdateInitialising() override;

  static void ResetForTests();

  // Set in the scene.
  std::vector<engine::Ref<engine::GameObject>> _mainEventSystems;
  float _queuedEventSpacingSecs = 0;

  bool _disableAnalytics = DISABLE_ANALYTICS_DEFAULT;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void Dispatch(const std::string& eventId, const AnalyticsData* eventData, IAnalyticsSystem* specificSystem);
  void Init(std::function<void()> onComplete);
  void FindActiveSystems();
  void FindMainEventSystems();
  void OnUserConsentStateChanged();
  // The active back-ends whose components still live.
  std::vector<IAnalyticsSystem*> ActiveSystems() const;
  std::vector<IAnalyticsSystem*> MainEventSystems() const;

  std::vector<engine::Ref<engine::Component>> _mainEventSystemsInt;
  std::optional<std::vector<engine::Ref<engine::Component>>> _activeSystems;
  bool _isInitialized = false;
  bool _isRegistered = false;
  InitialisationState _initQueueState = InitialisationState::WAITING_TO_START;
  bool _isSendingQueuedEvents = false;
  float _queuedEventTimer = 0;
  engine::EventToken _consentToken;
  // Shared with pending completion callbacks so that they do nothing once
  // this facade has gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The game's own analytics events.
class ProjectAnalyticsFacade {
 public:
  // levelNumber is the 1-based number of the level just completed.
  static void OnLevelComplete(int32_t levelNumber);
};

}  // namespace VeltoEngine::Analytics
