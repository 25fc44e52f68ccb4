#pragma once

#include "engine/math/Math.h"

namespace engine {

enum class ETouchPhase {
  BEGAN,       // the finger touched the screen this frame
  MOVED,       // it moved this frame
  STATIONARY,  // it is down and did not move
  ENDED,       // it was lifted this frame
  CANCELED,    // the system took it away (too many fingers, focus lost)
};

// One finger on the screen, in screen pixels with the origin bottom-left.
struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  Vector2 rawPosition{0, 0};    // where it first touched
  Vector2 deltaPosition{0, 0};  // moved since the last frame
  float deltaTime = 0;          // seconds since its last change
  int tapCount = 1;
  ETouchPhase phase = ETouchPhase::BEGAN;
  float pressure = 1;
  float radius = 0;
};

}  // namespace engine
