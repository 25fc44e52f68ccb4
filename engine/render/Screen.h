#pragma once

#include <functional>

namespace engine {

struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const RectInt&) const = default;
};

// A rectangle in floating point (viewport rectangles, safe areas).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The size of the screen the game draws to, in pixels. With a window it is
// the window's drawable size; headless it is the last size set (1280 x 720
// at start).
class Screen {
 public:
  static int width();
  static int height();
  static bool fullScreen();
  static float dpi();
  // The area free of notches and rounded corners: the whole screen here.
  static Rect safeArea();

  // Asks for a new size (and full-screen mode). Non-positive sizes are
  // refused with a warning. With a window the window follows; headless the
  // size changes at once.
  static void SetResolution(int width, int height, bool fullScreen);

  // Called by the window when its drawable size changes.
  static void SetSizeFromWindow(int width, int height);
  // The window's handler for resolution requests (none when headless).
  using ResolutionHandler = std::function<void(int width, int height, bool fullScreen)>;
  static void SetResolutionHandler(ResolutionHandler handler);

  // How long the screen stays lit without input: NEVER_SLEEP, SYSTEM_SETTING
  // or seconds. A desktop window can only keep the screen awake or leave it
  // to the system, so any time-out there means the system setting.
  static constexpr int NEVER_SLEEP = -1;
  static constexpr int SYSTEM_SETTING = -2;
  static int sleepTimeout();
  static void SetSleepTimeout(int timeout);
  // The window's handler for the sleep setting (none when headless).
  using SleepHandler = std::function<void(int timeout)>;
  static void SetSleepHandler(SleepHandler handler);

  static void Reset();

  static constexpr int DEFAULT_WIDTH = 1280;
  static constexpr int DEFAULT_HEIGHT = 720;
};

}  // namespace engine
