#pragma once

#include <map>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventData.h"

namespace engine::ui {

class BaseInput;
class EventSystem;

// Turns pointer input into UI events for the event system on its object.
// It reads pointers through `input()`: the override when one is set,
// otherwise a BaseInput on its own object (added when missing), which
// reads the device.
class BaseInputModule : public Behaviour {
  ENGINE_TYPE(BaseInputModule, Behaviour)

 public:
  BaseInput* input();
  BaseInput* inputOverride() const;
  void SetInputOverride(BaseInput* input);
  EventSystem* eventSystem() const;

  // Reads the input and sends this frame's events.
  virtual void Process() = 0;
  // Pointers leave what they are over and their state is dropped.
  virtual void DeactivateModule() {}
  virtual bool IsPointerOverGameObject(int /*pointerId*/) const { return false; }

 private:
  Ref<BaseInput> _inputOverride;
  Ref<BaseInput> _defaultInput;
};

// The standard module: presses, releases, clicks, enter and exit, drags and
// scrolling, from the mouse while one of its buttons is in play, otherwise
// from the touches, otherwise from the hovering mouse.
class StandaloneInputModule : public BaseInputModule {
  ENGINE_TYPE(StandaloneInputModule, BaseInputModule)

 public:
  void Process() override;
  void DeactivateModule() override;
  bool IsPointerOverGameObject(int pointerId) const override;

  // The pointers being tracked, by id (fingers, or -1, -2, -3 for mouse buttons).
  const std::map<int, PointerEventData>& pointers() const { return _pointers; }

 private:
  bool ProcessTouchEvents();
  void ProcessMouseEvent();
  PointerEventData& PointerFor(int id, bool& created);
  void Raycast(PointerEventData& data);
  void ProcessPress(PointerEventData& data, bool pressed, bool released);
  void ProcessMove(PointerEventData& data);
  // The left mouse pointer while the mouse stands in for a finger that is not touching.
  bool MouseLifted(const PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);

  void DropAllPointers();

  std::map<int, PointerEventData> _pointers;
  // A handler may switch the dispatcher off while events are being sent;
  // the pointers are then dropped once the sending is over.
  bool _processing = false;
  bool _deactivateRequested = false;
};

}  // namespace engine::ui
