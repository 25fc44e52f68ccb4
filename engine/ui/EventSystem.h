#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventData.h"

namespace engine::ui {

class BaseInputModule;

// The UI's event dispatcher. Each frame (in its Update) it lets the input
// module on its object read the pointers and send the events. A switched-off
// dispatcher sends nothing. The first enabled dispatcher is the current one;
// switching it off makes the next enabled one current.
class EventSystem : public Behaviour {
  ENGINE_TYPE(EventSystem, Behaviour)

 public:
  static EventSystem* current();
  static void SetCurrent(EventSystem* eventSystem);
  static const std::vector<EventSystem*>& all();

  // While set, no dispatcher sends events, whichever is current; for
  // blocks that must hold across dispatcher changes.
  static void SetInputBlockedEverywhere(bool blocked);
  static bool inputBlockedEverywhere();

  // Pixels a pointer moves before a press turns into a drag.
  int pixelDragThreshold() const { return _pixelDragThreshold; }
  void SetPixelDragThreshold(int pixels) { _pixelDragThreshold = pixels < 0 ? 0 : pixels; }

  BaseInputModule* currentInputModule() const;
  GameObject* currentSelectedGameObject() const { return _selected.Get(); }
  void SetSelectedGameObject(GameObject* object) { _selected = object; }

  // The UI under a screen point (topmost first).
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
  // Whether a pointer (a finger id, or -1 for the mouse) is over a UI graphic.
  bool IsPointerOverGameObject(int pointerId = -1) const;

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int _pixelDragThreshold = 10;
  Ref<GameObject> _selected;
};

}  // namespace engine::ui
