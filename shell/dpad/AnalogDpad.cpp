/*
 * Samples both axes, works out the four pressed states and raises an event for each one that
 * changed since the last call. The old states are saved before the new ones are written, since the
 * difference between them is what makes a press or release.
 */
#include "shell/dpad/AnalogDpad.h"

#include <utility>

#include "engine/input/Input.h"

AnalogDpad::AnalogDpad(std::string horzAxis, std::string vertAxis, float pressValueThreshold)
    : _horzAxis(std::move(horzAxis)), _vertAxis(std::move(vertAxis)), _pressValueThreshold(pressValueThreshold) {}

void AnalogDpad::OnUpdate() {
  _wasPressedUp = _isPressedUp;
  _wasPressedDown = _isPressedDown;
  _wasPressedLeft = _isPressedLeft;
  _wasPressedRight = _isPressedRight;
  const float h = engine::Input::GetAxis(_horzAxis);
  const float v = engine::Input::GetAxis(_vertAxis);
  // The limit itself counts as pressed: at 0.9, an axis value of 0.9 presses and 0.89 does not.
  _isPressedDown = v <= -_pressValueThreshold;
  _isPressedLeft = h <= -_pressValueThreshold;
  _isPressedUp = v >= _pressValueThreshold;
  _isPressedRight = h >= _pressValueThreshold;

  const auto raise = [](bool pressed, bool was, DEvent& justPressed, DEvent& justReleased) {
    if (pressed && !was) justPressed.Raise();
    else if (!pressed && was) justReleased.Raise();
  };
  // Events go out after all four states are set, so a handler sees the whole new state.
  raise(_isPressedUp, _wasPressedUp, _pOnJustPressedUp, _pOnJustReleasedUp);
  raise(_isPressedDown, _wasPressedDown, _pOnJustPressedDown, _pOnJustReleasedDown);
  raise(_isPressedLeft, _wasPressedLeft, _pOnJustPressedLeft, _pOnJustReleasedLeft);
  raise(_isPressedRight, _wasPressedRight, _pOnJustPressedRight, _pOnJustReleasedRight);
}
