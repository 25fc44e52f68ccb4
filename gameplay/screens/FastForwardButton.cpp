/*
 * Turns changes of the held state into the global time scale, checked once per physics step, and
 * drops the scale to normal when a level ends.
 */
#include "gameplay/screens/FastForwardButton.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "gameplay/level/GameController.h"

ENGINE_REGISTER_TYPE(FastForwardButton) {}

void FastForwardButton::Start() {
  GameController::_OnLevelComplete().Add<&FastForwardButton::ForceReset>(this);
  GameController::_OnGameOver().Add<&FastForwardButton::ForceReset>(this);
}

void FastForwardButton::FixedUpdate() {
  const bool heldDown = _pHeldDown();
  // Writing only on a change lets the 1.0 from ForceReset stand under a held button:
  // prevHeldDownState stays true until release.
  if (heldDown != prevHeldDownState) {
    engine::Time::SetTimeScale(heldDown ? FAST_TIME_SCALE : 1.0f);
    engine::Log::Info(std::string("FastForwardButton:") + (heldDown ? "True" : "False"));
  }
  prevHeldDownState = heldDown;
}

void FastForwardButton::ForceReset() { engine::Time::SetTimeScale(1.0f); }
