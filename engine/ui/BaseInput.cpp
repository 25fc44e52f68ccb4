/*
 * Answers touch and mouse queries by forwarding them to the static Input class. It keeps no state
 * of its own, so each answer is what Input reports at the moment of the call, and indexes and
 * button numbers go through unchecked.
 */
#include "engine/ui/BaseInput.h"

#include "engine/input/Input.h"

ENGINE_REGISTER_TYPE(engine::ui::BaseInput) {}

namespace engine::ui {

int BaseInput::touchCount() const { return Input::touchCount(); }
Touch BaseInput::GetTouch(int index) const { return Input::GetTouch(index); }
bool BaseInput::touchSupported() const { return Input::touchSupported(); }
bool BaseInput::mousePresent() const { return Input::mousePresent(); }
Vector2 BaseInput::mousePosition() const {
  // Input reports three components; only x and y are kept.
  const Vector3 p = Input::mousePosition();
  return {p.x, p.y};
}
bool BaseInput::GetMouseButton(int button) const { return Input::GetMouseButton(button); }
bool BaseInput::GetMouseButtonDown(int button) const { return Input::GetMouseButtonDown(button); }
bool BaseInput::GetMouseButtonUp(int button) const { return Input::GetMouseButtonUp(button); }
Vector2 BaseInput::mouseScrollDelta() const { return Input::mouseScrollDelta(); }

}  // namespace engine::ui
