#pragma once

#include "shell/input/HoldDownDetect.h"

// The in-game fast-forward button: while the pointer is held down on it the
// game runs at three times its speed. The held state is applied at the next
// physics step; a level that ends puts the speed back to normal even while
// the button is still held.
class FastForwardButton final : public HoldDownDetect {
  ENGINE_TYPE(FastForwardButton, HoldDownDetect)

 public:
  static constexpr float FAST_TIME_SCALE = 3.0f;

  void ForceReset();

  void Start() override;
  void FixedUpdate() override;

 private:
  bool prevHeldDownState = false;
};
