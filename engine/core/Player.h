#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct PlayerOptions {
  int maxFrames = -1;      // stop after this many frames (smoke runs); -1 runs until asked to quit
  bool headless = false;   // never open a window
  bool invalid = false;    // a command-line option was refused; Run then starts nothing
  std::string firstScene;  // a packaged scene to start in place of the build list's first
};

// Runs the application: load-time initialisers, the first scene of the
// build's scene list, frames until a quit is asked for, then the quit
// notifications once and a clean teardown.
class Player {
 public:
  // Engine modules add start-up and shut-down steps (content, display, audio).
  static void AddStartupStep(std::string name, std::function<void(const PlayerOptions&)> step, int order = 0);
  static void AddShutdownStep(std::string name, std::function<void()> step, int order = 0);
  // A per-frame pacing step (the window's vsync or a sleep to the target frame rate).
  static void SetFramePacer(std::function<void()> pacer);

  // The process exit code: 0, or 2 when the options were refused.
  static int Run(const PlayerOptions& options);
  // `--headless`, `--frames N` (N a whole number from 0), `--scene NAME` (a
  // packaged scene file, listed in the build or not); a bad number, a
  // missing value or an unsafe scene name is refused with a logged error.
  static PlayerOptions ParseArguments(int argc, char** argv);
};

}  // namespace engine
