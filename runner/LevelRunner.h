#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/Solution.h"

// Plays a level from a recorded solution at a fixed step of 1/60 s: loads
// the level as the game would (from the boot scene on, pressing the title's
// start button and then the in-game start button through the simulated
// input source), moves the simulated pointer along each path as a finger
// would, and reports how the level ended.
class LevelRunner {
 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LevelRunner] ";
  static constexpr double FRAME_SECONDS = 1.0 / 60.0;
  // How fast the simulated finger moves along a path, in world units per second.
  static constexpr float POINTER_SPEED = 15.0f;
  static constexpr double DEFAULT_TIME_LIMIT = 120.0;
  // Frames the title, and then the level's objectives, may take to show.
  static constexpr int START_FRAME_LIMIT = 900;

  // When the runner holds the in-game FAST button down through the simulated
  // input, as a player's finger holds it, until the level ends.
  enum class EFastHold {
    NEVER,
    // From the moment the forklifts set off.
    FROM_SET_OFF,
    // Once every forklift carries the boxes its objective asks for (or has
    // unloaded them), while the forklifts drive.
    AFTER_PICKUPS,
  };

  struct Options {
    int level = 0;  // 1-based
    std::filesystem::path solution;
    bool headless = true;
    double timeLimitSeconds = DEFAULT_TIME_LIMIT;
    EFastHold fast = EFastHold::NEVER;
    // A picture of the window this many seconds of game time after the
    // forklifts set off (windowed runs only).
    std::filesystem::path screenshot;
    double screenshotAfterSeconds = 1.5;
    // Pictures of the title once it has settled, and of the level's end
    // overlay once its stars are shown (windowed runs only).
    std::filesystem::path titleScreenshot;
    std::filesystem::path endScreenshot;
    // A picture of the tutorial's demonstration halfway along its path
    // (level 1 on a first run, windowed runs only).
    std::filesystem::path tutorialScreenshot;
    // Called after every frame with the level's state and the frame's
    // wall-clock duration (benchmarks).
    std::function<void(int gameState, double frameSeconds)> onFrame;
  };

  struct Delivered {
    int colour = 0;
    int count = 0;
    int required = 0;
  };

  struct Outcome {
    int level = 0;
    std::string state;  // LEVEL_COMPLETE, GAME_OVER or TIMEOUT
    std::optional<int> stars;
    std::optional<ELevelEndCause> cause;  // GAME_OVER only
    std::vector<Delivered> delivered;
    uint64_t frames = 0;
    bool screenshotWritten = false;
    bool titleScreenshotWritten = false;
    bool endScreenshotWritten = false;
    bool tutorialScreenshotWritten = false;

    // "outcome: {...}" as one line; `extraFields` ("\"name\": value, ...")
    // are added after the others.
    std::string ToLine(const std::string& extraFields = "") const;
    bool Matches(const Solution::Expect& expect) const;
  };

  // The command line: --level N --solution FILE [--headless | --window] [--fast]
  // [--time-limit SECONDS] [--screenshot FILE [--screenshot-after SECONDS]]
  // [--title-screenshot FILE] [--end-screenshot FILE] [--tutorial-screenshot FILE].
  static std::optional<Options> ParseArguments(int argc, char** argv, std::string& error);

  // Plays the level; false with `error` when the level or the file is refused.
  // The engine must be fresh (nothing loaded); it is left as the run ends.
  static bool Play(const Options& options, Outcome& outcome, std::string& error);

  // The application's entry for the runner: exit code 0 when the outcome
  // matches the file's expectation, 1 when not, 2 when refused, 128 + the
  // signal's number when SIGTERM, SIGHUP or SIGINT stopped the run.
  static int Main(int argc, char** argv);
};
