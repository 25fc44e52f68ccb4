#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

// A control that raises `onClick` when pressed and released on it with the
// primary pointer, while it is interactable.
class Button : public Selectable, public IPointerClickHandler {
  ENGINE_TYPE(Button, Selectable)

 public:
  Event<>& onClick() { return _onClick; }
  // Raises onClick as a click would (nothing when not interactable or inactive).
  void Press();

  void OnPointerClick(PointerEventData& eventData) override;

 private:
  Event<> _onClick;
};

}  // namespace engine::ui
