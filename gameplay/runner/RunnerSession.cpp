/*
 * Plays a recorded solution against the running game by stepping frames on a manual clock and
 * feeding it simulated pointer input. The calls depend on their order: Boot loads the first scene,
 * WaitForTitle and PressTitleStart leave the title, WaitForObjectives waits for the level and
 * notes its first frame, and PlayShownLevel draws the paths and fills in the outcome. Waiting is
 * counted in frames and play is limited in game time, so the speed of the machine does not decide
 * a result. A level refused by the game reaches the waiting code through an event handler that
 * stores the reasons as text.
 */
#include "gameplay/runner/RunnerSession.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/SimulatedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/window/Display.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/frontend/ScreenFrontEnd.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/screens/ScreenInGame.h"
#include "gameplay/tutorial/FtuePath.h"
#include "gameplay/tutorial/ScreenOverlayFtue.h"

using EGameState = GameController::EGameState;

namespace {
// Points every `step` units along the polyline, ending on its last point.
std::vector<engine::Vector2> Resample(const std::vector<engine::Vector2>& points, float step) {
  // The list must not be empty, because its first point is read unconditionally. A single point
  // comes back as a single sample.
  std::vector<engine::Vector2> out{points.front()};
  for (size_t i = 1; i < points.size(); ++i) {
    const engine::Vector2 a = points[i - 1];
    const engine::Vector2 b = points[i];
    const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    // Rounding up keeps the spacing at or below the step: a segment of length 5 with step 2 gets 3
    // pieces of about 1.67. The minimum of 1 prevents a division by zero when two neighbouring
    // points are equal. Each segment is divided separately, so corners stay in the result.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / step)));
    for (int s = 1; s <= steps; ++s) out.push_back(a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps)));
  }
  return out;
}

// A ground point's y is the world's z, with the world height fixed at 0. Without a main camera the
// result is (0, 0).
engine::Vector2 ScreenPointOf(const engine::Vector2& ground) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return {0, 0};
  const engine::Vector3 screen = camera->WorldToScreenPoint({ground.x, 0.0f, ground.y});
  return {screen.x, screen.y};
}

// Moves the simulated finger through the solution's paths, one frame at a time.
class PathPlayer {
 public:
  PathPlayer(const Solution& solution, std::shared_ptr<engine::SimulatedInput> input)
      : _solution(solution), _input(std::move(input)) {}

  // The first path's delay counts from this call, which must come before the first Step.
  void Begin(double now) { _readyAt = now + (_solution.paths.empty() ? 0 : _solution.paths.front().afterSeconds); }

  // Writes this frame's pointer actions.
  void Step(double now, GameController& controller) {
    if (_index >= _solution.paths.size()) return;
    const Solution::Path& path = _solution.paths[_index];
    if (!_drawing) {
      // The small tolerance absorbs rounding in the clock, so a delay that ends exactly on a frame
      // does not slip to the next one.
      if (now + 1e-9 < _readyAt) return;
      // Speed times frame time is the distance covered in one frame, so using one sample per frame
      // moves the finger at no more than that speed.
      _samples = Resample(path.points, LevelRunner::POINTER_SPEED * static_cast<float>(LevelRunner::FRAME_SECONDS));
      // Sample 0 is spent on the press below, so the moves begin at 1.
      _next = 1;
      _drawing = true;
      _drawerSeenDrawing = false;
      _drawer = FindDrawer(controller, path.forkLift);
      _input->PointerDown(ScreenPointOf(_samples.front()));
      return;
    }
    // The drawer may not be drawing yet just after the press. Its idle state counts as finished
    // only once it has been seen drawing, otherwise the path could be cut off at its start.
    if (LineDrawer* drawer = _drawer.Get(); drawer && drawer->_pIsDrawingLine()) _drawerSeenDrawing = true;
    const bool drawerFinished = _drawerSeenDrawing && _drawer && !_drawer->_pIsDrawingLine();
    // The finger lifts when the drawer stops by itself or the samples run out. The release takes
    // its own frame: 4 samples mean a press, three moves and a release, five frames in all.
    if (drawerFinished || _next >= _samples.size()) {
      _input->PointerUp();
      _drawing = false;
      ++_index;
      // The next delay runs from this release, and even a delay of 0 leaves the next press to a
      // later frame.
      if (_index < _solution.paths.size()) _readyAt = now + _solution.paths[_index].afterSeconds;
      return;
    }
    _input->PointerMove(ScreenPointOf(_samples[_next++]));
  }

  // Returns the drawer of the first entry whose forklift has this name, or an empty reference if
  // none matches. PlayShownLevel uses the empty result to reject a solution before play starts.
  static engine::Ref<LineDrawer> FindDrawer(const GameController& controller, const std::string& name) {
    for (const LevelData& data : controller._pLevelData())
      if (data._forkLift && data._forkLift->GetName() == name) return data._lineDrawer;
    return {};
  }

 private:
  // Held by reference, so the solution must outlive the player.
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

std::shared_ptr<engine::ManualClock> InstallClock() {
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Time::SetClock(clock);
  return clock;
}

std::shared_ptr<engine::SimulatedInput> StartApplication(bool headless) {
  GameDriver::RunInitialisers();
  if (!headless) {
    engine::DisplayOptions display;
    display.mode = engine::EDisplayMode::WINDOW;
    engine::Display::Open(display);
  } else {
    // A headless run reads no draw counts or renderer visibility.
    engine::RenderSystem::SetHeadlessCollects(false);
  }
  std::shared_ptr<engine::SimulatedInput> input = engine::SimulatedInput::Install();
  // The recorded solution alone drives the game, so a run in a window gives the
  // same outcome as a headless one whatever the desktop's pointer and focus do.
  engine::Input::SetDeviceInputIgnored(true);
  return input;
}
}  // namespace

// The driver is built from the clock and the input, so both members have to be declared before it
// in the class.
RunnerSession::RunnerSession(bool headless)
    : _clock(InstallClock()), _input(StartApplication(headless)), _driver(_clock, _input) {
  _refusedToken = GameController::_OnLevelRefused().Add(
      [this](const std::string& sceneFile, const std::vector<std::string>& reasons) {
        // The reasons are joined into one line, such as "level scene A refused: x; y;".
        // WaitForObjectives polls this text and stops as soon as it is not empty.
        _refusal = "level scene " + sceneFile + " refused:";
        for (const std::string& reason : reasons) _refusal += " " + reason + ";";
      });
}

// The handler captures this session, so it must be removed before the session goes away.
RunnerSession::~RunnerSession() { GameController::_OnLevelRefused().Remove(_refusedToken); }

void RunnerSession::Boot() {
  GameDriver::LoadFirstScene();
  _driver.StepFrame();  // the app-open event loads the save data
}

// Pointers are tested before they are followed, so this can be polled while the scene is still
// loading.
bool RunnerSession::TitleShowing() {
  const ScreenFrontEnd* title = ScreenFrontEnd::_pInstance();
  return LevelController::_pExists() && title && title->_pIsShowing() && title->_startButton &&
         title->_startButton->isActiveAndEnabled() && ActiveSceneName() == GameDefines::GlobalDefines::SCENE_FRONT_END;
}

// With no active scene the name is empty, which lets callers compare it without a separate check.
std::string RunnerSession::ActiveSceneName() {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  return scene ? scene->name() : std::string();
}

bool RunnerSession::WaitForTitle(std::string& error) {
  if (_driver.StepUntil(TitleShowing, LevelRunner::START_FRAME_LIMIT)) return true;
  error = "the title screen with its start button did not show";
  return false;
}

// The title and its button are used unchecked, so call this only after WaitForTitle has returned
// true.
bool RunnerSession::PressTitleStart() { return _driver.Press(ScreenFrontEnd::_pInstance()->_startButton.Get()); }

bool RunnerSession::WaitForObjectives(const std::string& sceneName, std::string& error) {
  // The level scene loads behind the loading screen; its controller waits
  // for the in-game screen and shows the objectives.
  _refusal.clear();
  // Zero means that the level's controller has not been seen yet.
  _levelFirstFrame = 0;
  auto objectivesShown = [&] {
    // True here only ends the wait. That is why the refusal is examined before the result of
    // StepUntil is used.
    if (!_refusal.empty()) return true;
    if (!GameController::_pExists()) return false;
    if (_levelFirstFrame == 0) _levelFirstFrame = _driver._pFrames();
    const ScreenInGame* screen = ScreenInGame::_pInstance();
    return GameController::_pInstance()->_pGameState() == EGameState::SHOW_OBJECTIVES && screen &&
           screen->_pIsShowing() && screen->_startButton && screen->_startButton->isActiveAndEnabled();
  };
  const bool shown = _driver.StepUntil(objectivesShown, LevelRunner::START_FRAME_LIMIT);
  if (!_refusal.empty()) {
    error = _refusal;
    return false;
  }
  if (!shown) {
    error = "level scene " + sceneName + " did not reach its objectives" +
            (GameController::_pExists() ? "" : " (no GameController)");
    return false;
  }
  // Some other level could have reached its objectives, so the scene is checked by name as well.
  if (ActiveSceneName() != sceneName) {
    error = "scene " + ActiveSceneName() + " showed its objectives in place of " + sceneName;
    return false;
  }
  return true;
}

// Needs the objectives on screen, as WaitForObjectives leaves them. False means the level could
// not be started with this solution. A lost or timed-out level still returns true, with its end in
// the outcome.
bool RunnerSession::PlayShownLevel(const Solution& solution, const LevelRunner::Options& options,
                                   LevelRunner::Outcome& outcome, std::string& error) {
  const std::string file = options.solution.string();
  GameController* controller = GameController::_pInstance();
  for (size_t i = 0; i < solution.paths.size(); ++i) {
    // All forklift names are checked before the start button is pressed, so a wrong name is
    // reported without playing.
    if (!PathPlayer::FindDrawer(*controller, solution.paths[i].forkLift)) {
      error = "solution " + file + ": paths[" + std::to_string(i) + "] names forklift '" + solution.paths[i].forkLift +
              "', which level " + std::to_string(options.level) + " does not have";
      return false;
    }
  }

  outcome = LevelRunner::Outcome{};
  outcome.level = options.level;
  auto runFrame = [&] {
    const auto start = std::chrono::steady_clock::now();
    _driver.StepFrame();
    // Measured on the real clock because game time is stepped by hand. It goes only to the
    // callback and has no effect on the outcome.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Both ends count: a level first seen in frame 120 has used 6 frames at frame 125.
    outcome.frames = _driver._pFrames() - _levelFirstFrame + 1;
    if (options.onFrame && GameController::_pExists())
      options.onFrame(static_cast<int>(GameController::_pInstance()->_pGameState()), seconds);
  };
  _driver.Press(ScreenInGame::_pInstance()->_startButton.Get());
  outcome.frames = _driver._pFrames() - _levelFirstFrame + 1;
  controller = GameController::_pExists() ? GameController::_pInstance() : nullptr;
  if (!controller || controller->_pGameState() != EGameState::RUNNING) {
    error = "the in-game start button did not start level " + std::to_string(options.level);
    return false;
  }

  PathPlayer player(solution, _input);
  const double startTime = engine::Time::time();
  player.Begin(startTime);
  // A negative value means that the forklifts have not begun to move.
  double moveTime = -1;
  bool screenshotAsked = false;
  bool screenshotWritten = false;
  bool tutorialAsked = false;
  bool tutorialWritten = false;
  const engine::EventToken capturedToken =
      engine::ScreenCapture::captured().Add([&](const std::string& file, bool written) {
        // The file name tells the two pictures apart. A success is kept even if a later report for
        // the same picture fails.
        if (file == options.tutorialScreenshot.string()) tutorialWritten = tutorialWritten || written;
        else screenshotWritten = screenshotWritten || written;
      });
  // The tutorial's picture: the demonstration line half drawn, the finger on it.
  auto tutorialHalfway = [&controller] {
    const ScreenOverlayFtue* overlay = ScreenOverlayFtue::_pInstance();
    if (!overlay || !overlay->_pIsShowing() || !controller->_pFtuePath() || controller->_pLevelData().empty()) return false;
    const LineDrawer* drawer = controller->_pLevelData().front()._lineDrawer.Get();
    const int half = static_cast<int>(controller->_pFtuePath()->_pPath().size()) / 2;
    // Half is an integer division: a path of 9 points gives 4, so the line needs at least 6
    // positions.
    return drawer && drawer->_pLine() && drawer->_pLine()->positionCount() >= 2 + half;
  };
  for (;;) {
    // Fetched anew for each frame, since the previous one may have removed the controller. Its
    // loss is recorded as a timeout.
    controller = GameController::_pExists() ? GameController::_pInstance() : nullptr;
    if (!controller) {
      outcome.state = "TIMEOUT";
      break;
    }
    const double now = engine::Time::time();
    const EGameState state = controller->_pGameState();
    // Completion must also be shown before it ends the run, while a game over ends it at once.
    // Both are tested ahead of the time limit, so a result reached in the same frame wins.
    if (state == EGameState::GAME_OVER || (state == EGameState::LEVEL_COMPLETE && controller->_pIsLevelCompleteShown())) {
      outcome.state = GameController::StateName(state);
      if (state == EGameState::GAME_OVER) outcome.cause = controller->_pGameOverCause();
      if (state == EGameState::LEVEL_COMPLETE && LevelController::_pExists())
        outcome.stars = LevelController::_pInstance()->_pLastNumStars();
      break;
    }
    if (now - startTime > options.timeLimitSeconds) {
      outcome.state = "TIMEOUT";
      break;
    }
    // The pointer action is written before runFrame so that the coming frame can read it.
    player.Step(now, *controller);
    // Keeps the first moment of movement. If that is 12.0 and the delay is 1.5, the picture is
    // asked for in the first frame at or after 13.5.
    if (moveTime < 0 && state == EGameState::MOVE_FORKLIFTS) moveTime = now;
    if (!options.screenshot.empty() && !screenshotAsked && moveTime >= 0 &&
        now - moveTime >= options.screenshotAfterSeconds) {
      engine::ScreenCapture::CaptureScreenshot(options.screenshot.string());
      screenshotAsked = true;
    }
    if (!options.tutorialScreenshot.empty() && !tutorialAsked && tutorialHalfway()) {
      engine::ScreenCapture::CaptureScreenshot(options.tutorialScreenshot.string());
      tutorialAsked = true;
    }
    runFrame();
  }
  // A picture asked for in the last frame is taken in the next one.
  if ((screenshotAsked && !screenshotWritten) || (tutorialAsked && !tutorialWritten)) runFrame();
  outcome.tutorialScreenshotWritten = tutorialWritten;
  // The handler refers to local variables, so it must be removed before this method returns.
  engine::ScreenCapture::captured().Remove(capturedToken);
  outcome.screenshotWritten = screenshotWritten;
  if (controller) {
    for (const LevelData& data : controller->_pLevelData())
      outcome.delivered.push_back({static_cast<int>(data._boxColour), data._numCollectedBoxes, data._requiredBoxes});
  }
  return true;
}

bool RunnerSession::CaptureAfter(double seconds, const std::filesystem::path& file) {
  // Rounds up to whole frames. With a frame of 0.02 seconds, 0.51 seconds takes 26 frames, and the
  // small subtraction keeps 0.5 seconds at 25 despite rounding errors.
  const int frames = static_cast<int>(std::ceil(seconds / GameDriver::FRAME_SECONDS - 1e-9));
  for (int i = 0; i < frames; ++i) _driver.StepFrame();
  bool written = false;
  // Registered before the capture is requested so that its report cannot be missed.
  const engine::EventToken token = engine::ScreenCapture::captured().Add(
      [&written](const std::string&, bool ok) { written = written || ok; });
  engine::ScreenCapture::CaptureScreenshot(file.string());
  // The picture is taken in the next frame's drawing.
  for (int i = 0; i < 3 && !written; ++i) _driver.StepFrame();
  engine::ScreenCapture::captured().Remove(token);
  return written;
}
