#pragma once

#include <string>

namespace engine {

enum class EDisplayMode {
  AUTO,      // a window when a display is there, else headless
  WINDOW,    // a window, or an error (and headless) when none can open
  HEADLESS,  // never a window: the null renderer
};

struct DisplayOptions {
  std::string title = "Warehouse";
  int width = 1280;
  int height = 720;
  EDisplayMode mode = EDisplayMode::AUTO;
  bool resizable = true;
  bool vsync = true;
};

// The application's window and its OpenGL 3.3 core context, or the
// headless stand-in. Open logs one line saying which it is:
//   "[Display] Window 1280x720 on x11: OpenGL 4.5 (Core Profile) Mesa ..."
//   "[Display] Headless (<reason>): null renderer"
// While a window is open its events are read in the Input stage of every
// frame and the frame is shown at the end of the Render stage. Player::Run
// opens it at start-up (headless with --headless) and closes it at the end.
class Display {
 public:
  // True when a real window opened; otherwise the engine runs headless.
  static bool Open(const DisplayOptions& options = {});
  static void Close();
  static bool hasWindow();
  // The video driver in use ("x11", "wayland", ...), or "" when headless.
  static const std::string& videoDriver();
  // The line Open logged.
  static const std::string& statusLine();

  static const std::string& title();
  static void SetTitle(const std::string& title);

  // Reads the window's events now; without a window, nothing (the
  // Input-stage hook calls it every frame).
  static void PumpEvents();
  // Shows the drawn frame; without a window, nothing (the Render-stage hook).
  static void Present();

  static void Reset();

  static constexpr const char* WINDOW_LOG_PREFIX = "[Display] Window ";
  static constexpr const char* HEADLESS_LOG_PREFIX = "[Display] Headless ";
  // Order of the event pump among the Input stage's hooks: before the
  // input module reads its state.
  static constexpr int PUMP_ORDER = -1000;
};

}  // namespace engine
