#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "runner/GameDriver.h"
#include "runner/LevelRunner.h"
#include "runner/Solution.h"

// The application started for a scripted run: the engine's time on a manual
// clock stepped at 1/60 s, the simulated input as the only input (a window's
// own pointer and focus events are ignored, so a windowed run plays as a
// headless one), and a watch on level scenes the game refuses. The single
// level runner and the play-through both drive the game through it, from the
// boot scene to the title, into a level and through its play.
class RunnerSession {
 public:
  // Seconds the title shows before its picture is taken: the logo has faded
  // in and bounced.
  static constexpr double TITLE_SETTLE_SECONDS = 2.5;
  // Seconds a level's end overlay shows before its picture is taken: its
  // transition has ended and its stars show.
  static constexpr double END_SETTLE_SECONDS = 2.5;
  // Frames a level scene that did not load is given to leave for the title
  // before the run reports it.
  static constexpr int LOAD_FAILURE_SETTLE_FRAMES = 120;

  // The packaged content and the load-time initialisers; a window unless headless.
  explicit RunnerSession(bool headless);
  ~RunnerSession();
  RunnerSession(const RunnerSession&) = delete;
  RunnerSession& operator=(const RunnerSession&) = delete;

  GameDriver& driver() { return _driver; }

  // The build's first scene and the first frame, whose app-open event loads the save data.
  void Boot();
  // Steps until `done` holds, at most `limit` frames; false when it never
  // does, with `error` set when a signal asked the run to stop.
  bool StepUntilOrStopped(const std::function<bool()>& done, int limit, std::string& error);
  // Steps until the title shows its start button; false with `error` when it never does.
  bool WaitForTitle(std::string& error);
  bool PressTitleStart();
  // Steps until the level scene `sceneName` shows its objectives and start
  // button; false with `error` when it is refused or never does.
  bool WaitForObjectives(const std::string& sceneName, std::string& error);

  // Plays the shown level from its in-game start button with the solution's
  // paths, until it completes, fails or runs out of time (`options` gives the
  // level number, the time limit, the driving picture and the frame hook);
  // false with `error` when the solution does not fit the level.
  bool PlayShownLevel(const Solution& solution, const LevelRunner::Options& options, LevelRunner::Outcome& outcome,
                      std::string& error);

  // Steps `seconds` worth of frames, then writes a picture of the window to
  // `file`; true when it was written.
  bool CaptureAfter(double seconds, const std::filesystem::path& file);

  // The title with its start button, in the title scene.
  static bool TitleShowing();
  static std::string ActiveSceneName();

 private:
  std::shared_ptr<engine::ManualClock> _clock;
  std::shared_ptr<engine::SimulatedInput> _input;
  GameDriver _driver;
  std::string _refusal;
  engine::Subscription _refused;  // ends with the session
  uint64_t _levelFirstFrame = 0;
};
