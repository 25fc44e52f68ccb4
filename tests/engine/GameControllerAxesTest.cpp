// The named axes a game controller's stick and d-pad give.
#include <gtest/gtest.h>

#include "engine/window/GameControllers.h"

namespace {

TEST(GameControllerAxesTest, DpadReadsAsAFullStickAndTheStickIsScaledWithUpPositive) {
  struct Case {
    engine::GameControllerState state;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{32767, -32768}, 1, 1},        // full right, full up (controllers report up as negative)
      {{-32768, 32767}, -1, -1},      // past -1 is clamped
      {{16384, 0}, 16384.0f / 32767.0f, 0},
      {{0, 0, true, false, false, true}, 1, 1},       // d-pad up and right
      {{-32768, 32767, true, false, false, true}, 1, 1},  // the d-pad wins over the stick
      {{12000, 0, true, true, true, true}, 12000.0f / 32767.0f, 0},  // opposite presses cancel
  };
  for (const Case& c : cases) {
    const engine::Vector2 axes = engine::GameControllerAxes(c.state);
    EXPECT_FLOAT_EQ(axes.x, c.horizontal);
    EXPECT_FLOAT_EQ(axes.y, c.vertical);
  }
}

}  // namespace
