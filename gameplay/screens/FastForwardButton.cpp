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
  if (_heldDown != prevHeldDownState) {
    engine::Time::SetTimeScale(_heldDown ? FAST_TIME_SCALE : 1.0f);
    engine::Log::Info(std::string("FastForwardButton:") + (_heldDown ? "True" : "False"));
  }
  prevHeldDownState = _heldDown;
}

void FastForwardButton::ForceReset() { engine::Time::SetTimeScale(1.0f); }

// A button hidden while held (the level ended) is no longer held.
void FastForwardButton::OnDisable() { _heldDown = false; }

void FastForwardButton::OnPointerDown(engine::ui::PointerEventData& /*eventData*/) { _heldDown = true; }
void FastForwardButton::OnPointerUp(engine::ui::PointerEventData& /*eventData*/) { _heldDown = false; }
