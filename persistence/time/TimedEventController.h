#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "persistence/time/TimedEventSystem.h"

namespace VeltoEngine {

namespace SaveData {
class SaveDataGroup;
}

// The scene component with a static front that owns the one shared
// TimedEventSystem: it loads the system from the save-data group "TEC", key
// "D", when it is created, writes it there at every whole-store save, and
// checks the events for expiry every frame.
class TimedEventController final : public engine::Behaviour {
  ENGINE_TYPE(TimedEventController, engine::Behaviour)

 public:
  static constexpr const char* SAVE_DATA_GROUP_ID = "TEC";
  static constexpr const char* SAVE_DATA_KEY = "D";
  static constexpr const char* OBJECT_NAME = "TimedEventManager";

  struct Stats {
    int _registered = 0;
    int _expired = 0;
    int _active = 0;
  };

  static void StartEvent(ITimedEvent& timedEvent, double duration);
  static void AddToEventTime(ITimedEvent& timedEvent, double additionalTime);
  static void DeductFromEventTime(ITimedEvent& timedEvent, double deductedTime);
  static void RegisterTimedEvent(ITimedEvent& timedEvent, const DOnTimedEventComplete& onComplete);
  static void UnRegisterTimedEvent(ITimedEvent& timedEvent);
  static void ForceEventFinished(ITimedEvent& timedEvent);
  static void RemoveTimedEvent(ITimedEvent& timedEvent);
  static bool IsEventActive(ITimedEvent& timedEvent);
  static std::vector<TimedEventSystem::EventItem*> GetAllActiveEvents();
  // Expiry minus now; negative once past; from the zero date-time without an item.
  static TimeSpan GetRemaingEventTime(ITimedEvent& timedEvent);
  static std::string GetRemainingTimeFormatted(ITimedEvent& timedEvent);
  static std::string TimeSpanFormattedString(TimeSpan timeSpan);
  static Stats EditorGetStats();
  static std::optional<std::string> EditorGetEventIdByIndex(int eventIndex);
  // The local expiry; the zero date-time when out of range.
  static DateTime EditorGetEventExpiryByIndex(int eventIndex);

  static TimedEventSystem& _pEventSystem();
  static TimedEventController* _pInstance();
  static void ResetForTests();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static void EnsureInstance();
  static std::shared_ptr<SaveData::SaveDataGroup> _pSaveDataGroup();
  void Initialise();
  void Load();
  void Save();
};

}  // namespace VeltoEngine
