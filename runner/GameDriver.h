#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/input/SimulatedInput.h"
#include "engine/math/Math.h"

namespace engine::ui {
class Button;
}

// Runs the application as a player would, one fixed frame at a time, and
// presses its on-screen buttons through the simulated input source: the
// level runner and the game's tests start levels through it from the
// title's start button on.
class GameDriver {
 public:
  static constexpr double FRAME_SECONDS = 1.0 / 60.0;

  // `clock` drives the engine's time; `input` is the installed simulated source.
  GameDriver(std::shared_ptr<engine::ManualClock> clock, std::shared_ptr<engine::SimulatedInput> input);

  // As the application starts: the packaged content and the load-time
  // initialisers, then the build's first scene.
  static void RunInitialisers();
  static void LoadFirstScene();

  void StepFrame();
  // Steps frames until `done` holds, at most `limit`; false when it never did.
  bool StepUntil(const std::function<bool()>& done, int limit);
  // A tap (down, then up a frame later) at the centre of the button on
  // screen; false when the button is missing or not active.
  // Frames a press waits at most for the screens to settle (10 s).
  static constexpr int SCREEN_SETTLE_FRAME_LIMIT = 600;
  bool Press(const engine::ui::Button* button);

  uint64_t _pFrames() const { return _frames; }

  // The centre of a button's rectangle in screen pixels.
  static engine::Vector2 ScreenCentreOf(const engine::ui::Button& button);
  // No screen is tweening in or out and nothing holds the UI's input.
  static bool ScreensSettled();

 private:
  std::shared_ptr<engine::ManualClock> _clock;
  std::shared_ptr<engine::SimulatedInput> _input;
  uint64_t _frames = 0;
};
