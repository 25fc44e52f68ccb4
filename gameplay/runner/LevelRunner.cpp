/*
 * Plays one level from a recorded solution and reports how it ended. Main parses the arguments,
 * sets up a temporary data folder and calls Play, which goes through the title screen and the
 * objectives as a player would, then lets PathPlayer draw the solution's paths frame by frame.
 * Play, the frame driver and the simulated pointer share one manual clock and one input object, so
 * game time moves with the stepped frames and not with the machine's speed. Play returns false
 * only when the run could not be carried out; a lost or timed-out level is still an outcome, which
 * Main compares with the solution's expectation.
 */
#include "gameplay/runner/LevelRunner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "engine/content/Content.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/SimulatedInput.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/window/Display.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/GameController.h"
#include "gameplay/frontend/ScreenFrontEnd.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/runner/GameDriver.h"
#include "gameplay/screens/ScreenInGame.h"
#include "gameplay/tutorial/FtueController.h"
#include "persistence/savedata/SaveDataFacade.h"

using EGameState = GameController::EGameState;

namespace {
// Points every `step` units along the polyline, ending on its last point.
std::vector<engine::Vector2> Resample(const std::vector<engine::Vector2>& points, float step) {
  // The list must not be empty, since its first point is read unchecked.
  std::vector<engine::Vector2> out{points.front()};
  for (size_t i = 1; i < points.size(); ++i) {
    const engine::Vector2 a = points[i - 1];
    const engine::Vector2 b = points[i];
    const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    // Rounding up keeps the spacing at or below step: a length of 0.25 with a step of 0.1 gives 3
    // parts of about 0.083. The minimum of 1 keeps a repeated point, which would otherwise give no
    // parts.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / step)));
    for (int s = 1; s <= steps; ++s) out.push_back(a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps)));
  }
  return out;
}

// A solution's 2D point lies on the ground plane: its x is world x, its y is world z, and the
// height is 0. Without a main camera the result is the screen origin.
engine::Vector2 ScreenPointOf(const engine::Vector2& ground) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return {0, 0};
  const engine::Vector3 screen = camera->WorldToScreenPoint({ground.x, 0.0f, ground.y});
  return {screen.x, screen.y};
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Moves the simulated finger through the solution's paths, one frame at a time.
class PathPlayer {
 public:
  PathPlayer(const Solution& solution, std::shared_ptr<engine::SimulatedInput> input)
      : _solution(solution), _input(std::move(input)) {}

  // The first path's delay counts from now. Step must not run before this has set the starting
  // time.
  void Begin(double now) { _readyAt = now + (_solution.paths.empty() ? 0 : _solution.paths.front().afterSeconds); }

  // Writes this frame's pointer actions.
  void Step(double now, GameController& controller) {
    // Once all paths are done, further calls do nothing while the level plays on.
    if (_index >= _solution.paths.size()) return;
    const Solution::Path& path = _solution.paths[_index];
    if (!_drawing) {
      // The small slack stops a sum of frame times that lands a hair below the due time from
      // costing an extra frame.
      if (now + 1e-9 < _readyAt) return;
      // Samples are one frame's travel apart at most, so sending one per frame moves the finger at
      // no more than POINTER_SPEED.
      _samples = Resample(path.points, LevelRunner::POINTER_SPEED * static_cast<float>(LevelRunner::FRAME_SECONDS));
      _next = 1;
      _drawing = true;
      _drawerSeenDrawing = false;
      _drawer = FindDrawer(controller, path.forkLift);
      _input->PointerDown(ScreenPointOf(_samples.front()));
      // The press has a frame to itself; the moves start with the next call, at sample 1.
      return;
    }
    // Remembers that the line was once being drawn. Without it, a drawer that has not yet reacted
    // to the press would look finished and the finger would lift at once.
    if (LineDrawer* drawer = _drawer.Get(); drawer && drawer->_pIsDrawingLine()) _drawerSeenDrawing = true;
    const bool drawerFinished = _drawerSeenDrawing && _drawer && !_drawer->_pIsDrawingLine();
    // The finger lifts early when the drawer ends the line by itself, and otherwise after the last
    // sample.
    if (drawerFinished || _next >= _samples.size()) {
      _input->PointerUp();
      _drawing = false;
      ++_index;
      // The next path's delay runs from this release, not from the start of the level.
      if (_index < _solution.paths.size()) _readyAt = now + _solution.paths[_index].afterSeconds;
      return;
    }
    // Projected at the moment of sending, so the point stays on its ground position even if the
    // camera has moved.
    _input->PointerMove(ScreenPointOf(_samples[_next++]));
  }

  // Returns the drawer of the first entry whose forklift has this name, or an empty reference.
  // Play uses it to check all names beforehand, and Step uses it when a path begins.
  static engine::Ref<LineDrawer> FindDrawer(const GameController& controller, const std::string& name) {
    for (const LevelData& data : controller._pLevelData())
      if (data._forkLift && data._forkLift->GetName() == name) return data._lineDrawer;
    return {};
  }

 private:
  // Held by reference, so the solution has to outlive the player.
  const Solution& _solution;
  std::shared_ptr<engine::SimulatedInput> _input;
  size_t _index = 0;
  bool _drawing = false;
  bool _drawerSeenDrawing = false;
  double _readyAt = 0;
  std::vector<engine::Vector2> _samples;
  size_t _next = 0;
  engine::Ref<LineDrawer> _drawer;
};
}  // namespace

// Builds a single line holding a JSON object after the "outcome: " prefix. Stars and cause become
// null when the run has none.
std::string LevelRunner::Outcome::ToLine() const {
  std::string line = "outcome: {\"level\": " + std::to_string(level) + ", \"state\": " + Quoted(state) +
                     ", \"stars\": " + (stars ? std::to_string(*stars) : "null") +
                     ", \"cause\": " + (cause ? Quoted(*cause) : "null") + ", \"delivered\": [";
  for (size_t i = 0; i < delivered.size(); ++i) {
    if (i > 0) line += ", ";
    line += "{\"colour\": " + std::to_string(delivered[i].colour) + ", \"count\": " +
            std::to_string(delivered[i].count) + ", \"required\": " + std::to_string(delivered[i].required) + "}";
  }
  return line + "], \"frames\": " + std::to_string(frames) + "}";
}

// The state must always match, while cause and stars count only when the solution names them. An
// expected value that the outcome lacks is a mismatch.
bool LevelRunner::Outcome::Matches(const Solution::Expect& expect) const {
  if (state != expect.state) return false;
  if (expect.cause && cause != expect.cause) return false;
  if (expect.stars && stars != expect.stars) return false;
  return true;
}

// Returns the options, or nothing with the reason in error. The first bad argument ends the
// parsing.
std::optional<LevelRunner::Options> LevelRunner::ParseArguments(int argc, char** argv, std::string& error) {
  Options options;
  bool hasLevel = false;
  // Reads the value after an option and moves the caller's index onto it, so the loop doesn't take
  // the value for another option.
  auto number = [&](int& i, const char* name, double& out) {
    if (i + 1 >= argc) {
      error = std::string(name) + " needs a value";
      return false;
    }
    char* end = nullptr;
    out = std::strtod(argv[++i], &end);
    // The whole text has to be a finite number: "12x" leaves characters over and is refused, as
    // are "inf" and "nan".
    if (!end || *end != '\0' || !std::isfinite(out)) {
      error = std::string(name) + " needs a number, not '" + argv[i] + "'";
      return false;
    }
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double value = 0;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--window") {
      options.headless = false;
    } else if (arg == "--level") {
      if (!number(i, "--level", value)) return std::nullopt;
      // The number was read as a double, so 2.5 has to be refused here before the cast would cut
      // it to 2.
      if (value < 1 || value > 999 || value != std::floor(value)) {
        error = "--level needs a level number from 1";
        return std::nullopt;
      }
      options.level = static_cast<int>(value);
      hasLevel = true;
    } else if (arg == "--solution" && i + 1 < argc) {
      options.solution = argv[++i];
    } else if (arg == "--time-limit") {
      if (!number(i, "--time-limit", value)) return std::nullopt;
      if (value <= 0 || value > 3600) {
        error = "--time-limit needs seconds from 0 to 3600";
        return std::nullopt;
      }
      options.timeLimitSeconds = value;
    } else if (arg == "--screenshot" && i + 1 < argc) {
      options.screenshot = argv[++i];
    } else if (arg == "--screenshot-after") {
      if (!number(i, "--screenshot-after", value)) return std::nullopt;
      // Out-of-range delays are pulled into 0..3600 and not refused, unlike the time limit.
      options.screenshotAfterSeconds = std::max(0.0, std::min(value, 3600.0));
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  // Checked after the loop because the options may come in any order.
  if (!hasLevel || options.solution.empty()) {
    error = "usage: warehouse --headless --level N --solution FILE";
    return std::nullopt;
  }
  return options;
}

bool LevelRunner::Play(const Options& options, Outcome& outcome, std::string& error) {
  const std::string file = options.solution.string();
  std::string parseError;
  const std::optional<Solution> solution = Solution::Load(options.solution, parseError);
  if (!solution) {
    error = "solution " + file + ": " + parseError;
    return false;
  }

  auto clock = std::make_shared<engine::ManualClock>();
  // Set before the initialisers and the first scene, so that they already run on the manual clock.
  engine::Time::SetClock(clock);
  GameDriver::RunInitialisers();
  if (!options.headless) {
    engine::DisplayOptions display;
    display.mode = engine::EDisplayMode::WINDOW;
    engine::Display::Open(display);
  }
  std::shared_ptr<engine::SimulatedInput> input = engine::SimulatedInput::Install();
  // The recorded solution alone drives the game, so a run in a window gives the
  // same outcome as a headless one whatever the desktop's pointer and focus do.
  engine::Input::SetDeviceInputIgnored(true);
  GameDriver driver(clock, input);

  // Levels count from 1 on the command line and from 0 in the game, so level 3 has index 2.
  const std::string sceneName = GameDefines::GlobalDefines::LevelSceneName(options.level - 1);
  if (engine::SceneManager::BuildIndexOf(sceneName) < 0) {
    error = "level " + std::to_string(options.level) + ": no scene " + sceneName + " in the build's scene list";
    return false;
  }
  std::string refusal;
  const engine::EventToken refusedToken = GameController::_OnLevelRefused().Add(
      [&refusal](const std::string& sceneFile, const std::vector<std::string>& reasons) {
        refusal = "level scene " + sceneFile + " refused:";
        for (const std::string& reason : reasons) refusal += " " + reason + ";";
      });
  // The handler writes to a local string, so it must be gone before Play returns. The destructor
  // removes it on every way out, including the early error returns.
  struct RefusalWatch {
    engine::EventToken token;
    ~RefusalWatch() { GameController::_OnLevelRefused().Remove(token); }
  } refusalWatch{refusedToken};

  // The game from its start: the boot scene's jobs, then the title. The
  // saved level index picks the level, as it does for a returning player.
  GameDriver::LoadFirstScene();
  driver.StepFrame();  // the app-open event loads the save data
  // Has to follow the frame above, as the save data is loaded there, and come before the start
  // button is pressed.
  VeltoEngine::SaveData::SaveDataFacade::SetInt(GameDefines::GlobalDefines::SK_LEVEL_INDEX, options.level - 1);
  // A returning player has done the drawing tutorial; a file can ask to play through it.
  if (!solution->tutorial)
    VeltoEngine::SaveData::SaveDataFacade::SetBool(FtueController::CompletedKey(FtueModuleBase::EModuleType::DRAW_LINE),
                                                   true);
  // The button counts as ready only when it is active and enabled on a title that is showing, and
  // the level sequencer exists.
  auto titleReady = [] {
    const ScreenFrontEnd* title = ScreenFrontEnd::_pInstance();
    return LevelController::_pExists() && title && title->_pIsShowing() && title->_startButton &&
           title->_startButton->isActiveAndEnabled();
  };
  if (!driver.StepUntil(titleReady, START_FRAME_LIMIT)) {
    error = "the title screen with its start button did not show";
    return false;
  }
  // Catches a saved index that was not taken up, which would otherwise play and report the wrong
  // level.
  if (LevelController::_pInstance()->_pCurrentLevelIndex() != options.level - 1) {
    error = "the level sequencer did not take the saved level index " + std::to_string(options.level - 1);
    return false;
  }
  driver.Press(ScreenFrontEnd::_pInstance()->_startButton.Get());

  // The level scene loads behind the loading screen; its controller waits
  // for the in-game screen and shows the objectives.
  uint64_t levelFirstFrame = 0;
  auto objectivesShown = [&] {
    // A refused level will never show its objectives, so the wait ends here and the refusal is
    // sorted out below.
    if (!refusal.empty()) return true;
    if (!GameController::_pExists()) return false;
    // Marks the first frame in which the level's controller is seen; the outcome's frame count
    // starts from it.
    if (levelFirstFrame == 0) levelFirstFrame = driver._pFrames();
    const ScreenInGame* screen = ScreenInGame::_pInstance();
    return GameController::_pInstance()->_pGameState() == EGameState::SHOW_OBJECTIVES && screen &&
           screen->_pIsShowing() && screen->_startButton && screen->_startButton->isActiveAndEnabled();
  };
  const bool shown = driver.StepUntil(objectivesShown, START_FRAME_LIMIT);
  // Tested before shown, because a refusal also makes the wait succeed.
  if (!refusal.empty()) {
    error = refusal;
    return false;
  }
  if (!shown) {
    error = "level scene " + sceneName + " did not reach its objectives" +
            (GameController::_pExists() ? "" : " (no GameController)");
    return false;
  }
  GameController* controller = GameController::_pInstance();
  // Every forklift name is checked before play starts, so a misspelt one gives a clear error and
  // not a path that draws nothing.
  for (size_t i = 0; i < solution->paths.size(); ++i) {
    if (!PathPlayer::FindDrawer(*controller, solution->paths[i].forkLift)) {
      error = "solution " + file + ": paths[" + std::to_string(i) + "] names forklift '" + solution->paths[i].forkLift +
              "', which level " + std::to_string(options.level) + " does not have";
      return false;
    }
  }

  outcome = Outcome{};
  outcome.level = options.level;
  auto runFrame = [&] {
    const auto start = std::chrono::steady_clock::now();
    driver.StepFrame();
    // Real time spent on the frame, for the onFrame callback; the game's own time comes from the
    // manual clock.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Both ends count: with the level first seen in frame 40, frame 45 gives 6.
    outcome.frames = driver._pFrames() - levelFirstFrame + 1;
    if (options.onFrame && GameController::_pExists())
      options.onFrame(static_cast<int>(GameController::_pInstance()->_pGameState()), seconds);
  };
  driver.Press(ScreenInGame::_pInstance()->_startButton.Get());
  // The press does not go through runFrame, so the count is brought up to date here.
  outcome.frames = driver._pFrames() - levelFirstFrame + 1;
  // Fetched again after the press, and null when the controller no longer exists.
  controller = GameController::_pExists() ? GameController::_pInstance() : nullptr;
  if (!controller || controller->_pGameState() != EGameState::RUNNING) {
    error = "the in-game start button did not start level " + std::to_string(options.level);
    return false;
  }

  PathPlayer player(*solution, input);
  const double startTime = engine::Time::time();
  player.Begin(startTime);
  // A negative value means that the forklifts have not started moving.
  double moveTime = -1;
  bool screenshotAsked = false;
  bool screenshotWritten = false;
  // The flag only ever turns true, so a later failed capture can't undo a picture that was
  // written.
  const engine::EventToken capturedToken = engine::ScreenCapture::captured().Add(
      [&screenshotWritten](const std::string&, bool written) { screenshotWritten = screenshotWritten || written; });
  for (;;) {
    // Looked up again in each round because a frame may have removed the controller. A level that
    // vanishes this way is reported as TIMEOUT.
    controller = GameController::_pExists() ? GameController::_pInstance() : nullptr;
    if (!controller) {
      outcome.state = "TIMEOUT";
      break;
    }
    const double now = engine::Time::time();
    const EGameState state = controller->_pGameState();
    // A lost level ends the run at once, but a completed one waits until its completion is shown;
    // the star count is read only then.
    if (state == EGameState::GAME_OVER || (state == EGameState::LEVEL_COMPLETE && controller->_pIsLevelCompleteShown())) {
      outcome.state = GameController::StateName(state);
      if (state == EGameState::GAME_OVER) outcome.cause = controller->_pGameOverCause();
      if (state == EGameState::LEVEL_COMPLETE && LevelController::_pExists())
        outcome.stars = LevelController::_pInstance()->_pLastNumStars();
      break;
    }
    // Measured in game time, and tested after the end states, so a level that finishes right at
    // the limit still counts as finished.
    if (now - startTime > options.timeLimitSeconds) {
      outcome.state = "TIMEOUT";
      break;
    }
    // The pointer actions are written before the frame that is to read them.
    player.Step(now, *controller);
    if (moveTime < 0 && state == EGameState::MOVE_FORKLIFTS) moveTime = now;
    // Asks for one picture at most, counted from the start of the forklifts' movement. A run that
    // ends before the delay is over asks for none.
    if (!options.screenshot.empty() && !screenshotAsked && moveTime >= 0 &&
        now - moveTime >= options.screenshotAfterSeconds) {
      engine::ScreenCapture::CaptureScreenshot(options.screenshot.string());
      screenshotAsked = true;
    }
    runFrame();
  }
  // A picture asked for in the last frame is taken in the next one.
  if (screenshotAsked && !screenshotWritten) runFrame();
  // The handler refers to a local flag, so it has to be removed before Play returns.
  engine::ScreenCapture::captured().Remove(capturedToken);
  outcome.screenshotWritten = screenshotWritten;
  // Without a controller the list of deliveries stays empty.
  if (controller) {
    for (const LevelData& data : controller->_pLevelData())
      outcome.delivered.push_back({static_cast<int>(data._boxColour), data._numCollectedBoxes, data._requiredBoxes});
  }
  return true;
}

// Returns 0 when the outcome matches the solution, 1 when it doesn't or a requested picture is
// missing, and 2 when the run could not be carried out.
int LevelRunner::Main(int argc, char** argv) {
  std::string error;
  const std::optional<Options> options = ParseArguments(argc, argv, error);
  if (!options) {
    std::cerr << DEBUG_LOG_PREFIX << error << "\n";
    return 2;
  }
  engine::Log::SetEchoToStderr(std::getenv("WAREHOUSE_RUNNER_LOG") != nullptr);
  // The run keeps its save data in a folder of its own, so that the
  // player's progress is neither read nor changed and every run starts alike.
  std::error_code ec;
  const std::filesystem::path dataFolder =
      std::filesystem::temp_directory_path(ec) / ("warehouse-runner-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dataFolder, ec);
  if (ec) {
    std::cerr << DEBUG_LOG_PREFIX << "cannot make a data folder at " << dataFolder.string() << ": " << ec.message()
              << "\n";
    return 2;
  }
  engine::Paths::SetPersistentDataPath(dataFolder.string());
  // A headless run plays no sound through the machine's device, unless asked to.
  if (options->headless) setenv("WAREHOUSE_AUDIO_OUTPUT", "silent", 0);
  Outcome outcome;
  const bool played = Play(*options, outcome, error);
  // Stays 2 unless Play gets through.
  int code = 2;
  if (played) {
    std::cout << outcome.ToLine() << std::endl;
    std::string ignored;
    // Read a second time because Play keeps the parsed solution to itself; a file that no longer
    // loads gives code 1.
    const std::optional<Solution> solution = Solution::Load(options->solution, ignored);
    code = solution && outcome.Matches(solution->expect) ? 0 : 1;
    // A missing picture fails the run even when the outcome matches.
    if (!options->screenshot.empty() && !outcome.screenshotWritten) {
      std::cerr << DEBUG_LOG_PREFIX << "no screenshot was written to " << options->screenshot.string() << "\n";
      code = 1;
    }
  } else {
    std::cerr << DEBUG_LOG_PREFIX << error << "\n";
  }
  // Both failed and finished runs come through here: the window closes, the engine is reset, and
  // only then is the data folder deleted.
  engine::Display::Close();
  engine::ResetEngine();
  std::filesystem::remove_all(dataFolder, ec);
  return code;
}
