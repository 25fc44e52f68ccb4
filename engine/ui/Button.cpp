/*
 * A left click raises the click event through Press, which first checks that the control is active
 * and interactable.
 */
#include "engine/ui/Button.h"

ENGINE_REGISTER_TYPE(engine::ui::Button) {}

namespace engine::ui {

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  _onClick.Raise();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != EInputButton::LEFT) return;
  Press();
}

}  // namespace engine::ui
