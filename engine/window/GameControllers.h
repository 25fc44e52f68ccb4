#pragma once

#include <cstdint>
#include <memory>

#include "engine/input/InputSource.h"

namespace engine {

// The state of one game controller that feeds the named axes.
struct GameControllerState {
  int16_t leftX = 0;  // -32768..32767, right positive
  int16_t leftY = 0;  // -32768..32767, down positive (as controllers report it)
  bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
};

// "Horizontal" and "Vertical" in -1..1 (up positive): a pressed d-pad
// direction reads as a full stick; otherwise the left stick.
Vector2 GameControllerAxes(const GameControllerState& state);

// Game controllers as an input source: every attached controller is opened,
// the first one feeds "Horizontal" and "Vertical", and a controller unplugged
// mid-press lets go of both axes.
class GameControllerSource final : public IInputSource {
 public:
  GameControllerSource();
  ~GameControllerSource() override;
  void Poll(InputFeed& feed) override;

  // Installs a source when a window is open (controllers need the video
  // subsystem's event loop); nothing headless.
  static std::shared_ptr<GameControllerSource> InstallIfWindowed();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
