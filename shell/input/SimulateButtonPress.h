#pragma once

namespace engine::ui {
class Button;
}

// Presses a UI button from code: either by firing its click event, or by a
// real tap at its centre through the overridable input source, so that the
// press, release and click travel the normal event path.
class SimulateButtonPress {
 public:
  static constexpr const char* LOG_TAG = "[SimulateButtonPress] ";

  // Runs the button's click listeners at once (no pointer events).
  static void SimulateButtonPressSuccess(engine::ui::Button* button);
  // One touch at the button's centre: it begins at the input module's first
  // read and ends at its second; from the third read on the device's touches
  // are seen again.
  static void SimulateButtonPressAttempt(engine::ui::Button* button);
};
