#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/LevelRunner.h"

// Plays the whole game as a player would, on the save data of its data
// folder: the title's start button, then each level the sequencer loads,
// played with its reference solution from content/levels (the tutorial's
// on level 1 while the tutorial is not yet done), and the level-complete
// overlay's continue button after it, until the game is back on the title.
// After each continue it reads the level index the game stored; it ends as
// the application quits, so the save data is written.
class PlayThrough {
 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[PlayThrough] ";

  struct Options {
    bool headless = true;
    // Where the save data is kept; empty: a temporary folder of the run.
    std::filesystem::path dataFolder;
    // Stops once this many levels are played and the next scene shows; 0: no limit.
    int maxLevels = 0;
    double timeLimitSeconds = LevelRunner::DEFAULT_TIME_LIMIT;
  };

  struct LevelResult {
    LevelRunner::Outcome outcome;
    std::filesystem::path solution;
    bool matched = false;      // the outcome is the one the solution expects
    bool tutorialRan = false;  // the drawing tutorial was active during play
    // "LEVEL_INDEX" in the global save data after the continue button; -1
    // when the button was not pressed.
    int savedLevelIndex = -1;

    // The outcome line with "tutorial" and "saved_level_index" added.
    std::string ToLine() const;
  };

  struct Result {
    std::vector<LevelResult> levels;
    std::string endScene;  // the scene showing when the run ended
    // "LEVEL_INDEX" as the preference file holds it after the run has quit;
    // nothing when the file holds none or could not be written or read.
    std::optional<int> savedLevelIndex;
    // The signal that stopped the run early ("SIGTERM", "SIGHUP"), if any.
    std::string stoppedBy;
    // What went against the game's flow (a level not ending as its solution
    // expects, a stored index the sequencer does not follow); empty when
    // nothing did.
    std::string failure;

    // "end: {...}" as one line.
    std::string ToLine() const;
  };

  // The command line: --play-through [--headless | --window]
  // [--data-folder DIR] [--levels N] [--time-limit SECONDS].
  static std::optional<Options> ParseArguments(int argc, char** argv, std::string& error);

  // Plays from the title; false with `error` when a level or a solution is
  // refused or a signal stopped the run. `onLevel` is called after each
  // level. The run ends with the application's quit, after which the
  // result's stored index is read from the preference file. The persistent
  // data folder must be set and the engine fresh; it is left as the run ends.
  static bool Run(const Options& options, Result& result, std::string& error,
                  const std::function<void(const LevelResult&)>& onLevel = {});

  // The application's entry: one outcome line per level and the end line;
  // exit code 0 when the flow went as the game's rules say, 1 when not, 2
  // when refused, 128 + the signal's number when a signal stopped it (the
  // game then quits as it does, saving what it has, and the end line says
  // what was stored).
  static int Main(int argc, char** argv);

 private:
  // Run's play, before the quit.
  static bool PlayLevels(const Options& options, Result& result, std::string& error,
                         const std::function<void(const LevelResult&)>& onLevel);
};
