/*
 * Drives the game frame by frame on a manual clock with a simulated pointer. A caller boots, waits
 * for the title, presses start, waits for the objectives and then plays, in that order, as each
 * step relies on what the one before left on screen. The waits and the play watch for a quit
 * request and report it through the error text. During play the path player, the tap player and
 * the FAST holder share one pointer, so the main loop decides who may use it in each frame.
 */
#include "runner/RunnerSession.h"

#include <chrono>
#include <cmath>
#include <set>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/SimulatedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/window/Display.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/frontend/ScreenFrontEnd.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/screens/FastForwardButton.h"
#include "gameplay/screens/ScreenInGame.h"
#include "gameplay/tutorial/FtuePath.h"
#include "gameplay/tutorial/ScreenOverlayFtue.h"
#include "runner/RunnerProcess.h"
#include "runner/SolutionPlayers.h"

using EGameState = GameController::EGameState;

namespace {
// Holds the in-game FAST button down with the simulated finger once the
// chosen moment has come, and lifts it when the level has ended.
class FastHolder {
 public:
  FastHolder(LevelRunner::EFastHold when, std::shared_ptr<engine::SimulatedInput> input)
      : _when(when), _input(std::move(input)) {}

  // Writes this frame's press; false with `error` when the button cannot
  // be pressed or did not take the press.
  bool Step(EGameState state, const GameController& controller, bool fingerFree, std::string& error) {
    if (_when == LevelRunner::EFastHold::NEVER) return true;
    const FastForwardButton* fast = Button();
    if (_pressed) {
      // Once the level is neither driving nor unloading, the button is no longer checked; the
      // press stays down until Release is called after the loop.
      if (state != EGameState::MOVE_FORKLIFTS && state != EGameState::OFF_LOAD) return true;
      // Gives up the pointer for a tap. The press comes back in a later Step, once the finger is
      // free and the forklifts are driving.
      if (!fingerFree) {
        Release();
        return true;
      }
      // The press shows on the button in the frame after it is written.
      if (++_framesHeld >= 2 && !(fast && fast->_pHeldDown())) {
        error = "the FAST button did not take the press";
        return false;
      }
      return true;
    }
    if (state != EGameState::MOVE_FORKLIFTS || !fingerFree) return true;
    // Comes after the state test, so the boxes are counted only while the forklifts drive.
    if (_when == LevelRunner::EFastHold::AFTER_PICKUPS && !PickupsDone(controller)) return true;
    const engine::ui::Button* button = fast ? fast->gameObject()->GetComponent<engine::ui::Button>() : nullptr;
    if (!button || !button->isActiveAndEnabled()) {
      error = "the FAST button is not on screen while the forklifts drive";
      return false;
    }
    _input->PointerDown(GameDriver::ScreenCentreOf(*button));
    _pressed = true;
    // Restarts with each press. The next Step counts 1 and lets the button pass; from the Step
    // that counts 2 on, it has to show as held.
    _framesHeld = 0;
    return true;
  }

  bool Holding() const { return _pressed; }

  // Sends the lift only if this object made the press, so it can be called at any time without
  // lifting a finger that belongs to a path or a tap.
  void Release() {
    if (_pressed) _input->PointerUp();
    _pressed = false;
  }

 private:
  // Looked up afresh in each Step; a missing screen, object or component gives null, which the
  // callers treat as a button that is not there.
  static const FastForwardButton* Button() {
    const ScreenInGame* screen = ScreenInGame::_pInstance();
    engine::GameObject* object = screen ? screen->_fastForwardButton.Get() : nullptr;
    return object ? object->GetComponent<FastForwardButton>() : nullptr;
  }

  // Every forklift has carried the boxes its objective asks for at some
  // moment of this run (it may have unloaded them since).
  bool PickupsDone(const GameController& controller) {
    // The loop goes through the whole list even after one forklift falls short, so that the
    // others' loads are still recorded in this frame.
    bool done = true;
    for (const LevelData& data : controller._pLevelData()) {
      ForkLift* forkLift = data._forkLift.Get();
      // An entry without a forklift is passed over and does not hold the press back.
      if (!forkLift) continue;
      // Remembers the moment of the full load: a forklift that needs 2 boxes and carries 2 is
      // entered, and still counts when it later carries 0.
      if (static_cast<int>(forkLift->_pCollectedBoxes().size()) >= data._requiredBoxes) _loaded.insert(forkLift);
      if (!_loaded.count(forkLift)) done = false;
    }
    return done;
  }

  LevelRunner::EFastHold _when;
  std::shared_ptr<engine::SimulatedInput> _input;
  std::set<const ForkLift*> _loaded;
  bool _pressed = false;
  int _framesHeld = 0;
};

// The same clock goes to the engine and to the driver, so game time follows the stepped frames and
// not the speed of the machine.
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

// Members are initialised in the order of their declaration, so the clock and the input have to be
// declared ahead of the driver, which is built from them.
RunnerSession::RunnerSession(bool headless)
    : _clock(InstallClock()), _input(StartApplication(headless)), _driver(_clock, _input) {
  // The refusal is only noted here, with its reasons joined into one text; WaitForObjectives finds
  // it at its next check and makes it the error.
  _refused = GameController::_OnLevelRefused().Subscribe(
      [this](const std::string& sceneFile, const std::vector<std::string>& reasons) {
        _refusal = "level scene " + sceneFile + " refused:";
        for (const std::string& reason : reasons) _refusal += " " + reason + ";";
      });
}

RunnerSession::~RunnerSession() = default;

void RunnerSession::Boot() {
  GameDriver::LoadFirstScene();
  _driver.StepFrame();  // the app-open event loads the save data
}

// Static and without arguments, so it can serve directly as the condition of a wait. It asks for
// the active scene's name too, so a showing title screen alone is not enough.
bool RunnerSession::TitleShowing() {
  const ScreenFrontEnd* title = ScreenFrontEnd::_pInstance();
  return LevelController::_pExists() && title && title->_pIsShowing() && title->_startButton &&
         title->_startButton->isActiveAndEnabled() && ActiveSceneName() == GameDefines::GlobalDefines::SCENE_FRONT_END;
}

std::string RunnerSession::ActiveSceneName() {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  return scene ? scene->name() : std::string();
}

// False has two meanings: with an error set, a signal asked for the stop; with none, the frame
// limit ran out. Callers tell them apart by the error, so it has to be empty on entry. The quit is
// tested again after the wait, so it wins even when the condition was met in the same frame.
bool RunnerSession::StepUntilOrStopped(const std::function<bool()>& done, int limit, std::string& error) {
  const bool reached = _driver.StepUntil([&] { return engine::Application::quitRequested() || done(); }, limit);
  if (RunnerProcess::StopRequested(error)) return false;
  return reached;
}

bool RunnerSession::WaitForTitle(std::string& error) {
  if (StepUntilOrStopped(TitleShowing, LevelRunner::START_FRAME_LIMIT, error)) return true;
  if (!error.empty()) return false;
  error = "the title screen with its start button did not show";
  return false;
}

// Needs a title that is showing, as after WaitForTitle; the screen is dereferenced unchecked.
bool RunnerSession::PressTitleStart() { return _driver.Press(ScreenFrontEnd::_pInstance()->_startButton.Get()); }

bool RunnerSession::WaitForObjectives(const std::string& sceneName, std::string& error) {
  // The level scene loads behind the loading screen; its controller waits
  // for the in-game screen and shows the objectives. A scene file that does
  // not load (malformed, truncated, too deep) is reported by the loader
  // with the file's name; the wait ends once the game has sent the player
  // back to the title, or a moment later.
  _refusal.clear();
  _levelFirstFrame = 0;
  // Created before the first frame of the wait, so that it collects the errors logged while the
  // scene loads.
  engine::LogCapture loadLog;
  // 0 means no failure seen. The frame number is stored plus one, so that a failure at frame 0
  // would still differ from it.
  uint64_t failedAt = 0;
  auto loadFailed = [&] {
    if (failedAt != 0) return true;
    // A controller in place means the scene did load, so errors logged from then on are not taken
    // for a failed load.
    if (GameController::_pExists()) return false;
    for (const engine::LogCapture::Entry& entry : loadLog.Entries())
      if (entry.type == engine::LogType::Error && entry.message.find(sceneName) != std::string::npos) {
        failedAt = _driver._pFrames() + 1;
        return true;
      }
    return false;
  };
  // True means the wait is over, not that it went well: a refusal ends it at once, a failed load
  // after the title is back or the settling frames have passed. A failure seen at frame 40 is kept
  // as 41, so with the 1 on both sides the wait runs the full settling count from frame 40.
  auto objectivesShown = [&] {
    if (!_refusal.empty()) return true;
    if (loadFailed()) return TitleShowing() || _driver._pFrames() + 1 >= failedAt + LOAD_FAILURE_SETTLE_FRAMES;
    if (!GameController::_pExists()) return false;
    // The first frame with a controller is the level's frame 1; PlayShownLevel counts its frames
    // from here.
    if (_levelFirstFrame == 0) _levelFirstFrame = _driver._pFrames();
    const ScreenInGame* screen = ScreenInGame::_pInstance();
    return GameController::_pInstance()->_pGameState() == EGameState::SHOW_OBJECTIVES && screen &&
           screen->_pIsShowing() && screen->_startButton && screen->_startButton->isActiveAndEnabled();
  };
  const bool shown = StepUntilOrStopped(objectivesShown, LevelRunner::START_FRAME_LIMIT, error);
  if (!error.empty()) return false;
  if (!_refusal.empty()) {
    error = _refusal;
    return false;
  }
  // The wait also ends on a failed load, so reaching its end is no proof of success and the
  // failure is asked for again.
  if (loadFailed() || !shown) {
    const auto file = engine::Content::FilePath("scenes", sceneName, ".scene.json");
    error = "level scene " + (file ? file->string() : sceneName) + " did not reach its objectives" +
            (GameController::_pExists() ? "" : " (no GameController)");
    // Adds each error logged during the wait, not just those that name the scene, since the cause
    // may be in another message.
    for (const engine::LogCapture::Entry& entry : loadLog.Entries())
      if (entry.type == engine::LogType::Error) error += "; " + entry.message;
    return false;
  }
  // The check above accepts the objectives of whichever scene is up, so the name is compared at
  // the end.
  if (ActiveSceneName() != sceneName) {
    error = "scene " + ActiveSceneName() + " showed its objectives in place of " + sceneName;
    return false;
  }
  return true;
}

// Expects the state WaitForObjectives leaves on success: the controller and the in-game screen are
// used without null checks until start is pressed.
bool RunnerSession::PlayShownLevel(const Solution& solution, const LevelRunner::Options& options,
                                   LevelRunner::Outcome& outcome, std::string& error) {
  const std::string file = options.solution.string();
  GameController* controller = GameController::_pInstance();
  // Compared with the loaded level before start is pressed, so an unfit solution is refused with
  // the level untouched.
  if (const std::string misfit = solution_players::CheckFits(solution, *controller); !misfit.empty()) {
    error = "solution " + file + ": " + misfit + " (level " + std::to_string(options.level) + ")";
    return false;
  }

  // Wipes what the caller had in it, so flags from earlier steps have to be stored after this
  // call.
  outcome = LevelRunner::Outcome{};
  outcome.level = options.level;
  auto runFrame = [&] {
    const auto start = std::chrono::steady_clock::now();
    _driver.StepFrame();
    // Wall-clock time around the step alone, so the bookkeeping below is not part of the figure
    // given to onFrame.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Both ends count: with a first frame of 100, frame 100 gives 1 and frame 160 gives 61.
    outcome.frames = _driver._pFrames() - _levelFirstFrame + 1;
    if (options.onFrame && GameController::_pExists())
      options.onFrame(static_cast<int>(GameController::_pInstance()->_pGameState()), seconds);
  };
  _driver.Press(ScreenInGame::_pInstance()->_startButton.Get());
  outcome.frames = _driver._pFrames() - _levelFirstFrame + 1;
  // Fetched again because the press may have changed the scene; the old pointer could then be
  // stale.
  controller = GameController::_pExists() ? GameController::_pInstance() : nullptr;
  if (!controller || controller->_pGameState() != EGameState::RUNNING) {
    error = "the in-game start button did not start level " + std::to_string(options.level);
    return false;
  }

  solution_players::PathPlayer player(solution, _input);
  solution_players::TapPlayer taps(solution, _input);
  FastHolder fast(options.fast, _input);
  // The path player and the time limit count from this moment, while taps and the screenshot delay
  // count from the moment the forklifts set off.
  const double startTime = engine::Time::time();
  player.Begin(startTime);
  // Negative until the forklifts first move; after that it keeps that first time, whatever states
  // follow.
  double moveTime = -1;
  bool screenshotAsked = false;
  bool screenshotWritten = false;
  bool tutorialAsked = false;
  bool tutorialWritten = false;
  // The listener holds references to the locals above, so each way out of this function removes it
  // before they go. A picture under a name other than the tutorial's counts as the ordinary
  // screenshot.
  const engine::EventToken capturedToken =
      engine::ScreenCapture::captured().Add([&](const std::string& file, bool written) {
        if (file == options.tutorialScreenshot.string()) tutorialWritten = tutorialWritten || written;
        else screenshotWritten = screenshotWritten || written;
      });
  // The tutorial's picture: the demonstration line half drawn, the finger on it.
  auto tutorialHalfway = [&controller] {
    const ScreenOverlayFtue* overlay = ScreenOverlayFtue::_pInstance();
    if (!overlay || !overlay->_pIsShowing() || !controller->_pFtuePath() || controller->_pLevelData().empty()) return false;
    const LineDrawer* drawer = controller->_pLevelData().front()._lineDrawer.Get();
    // A path of 9 points gives 4, so the picture waits until the line has 6 positions.
    const int half = static_cast<int>(controller->_pFtuePath()->_pPath().size()) / 2;
    return drawer && drawer->_pLine() && drawer->_pLine()->positionCount() >= 2 + half;
  };
  // Each pass looks at the state first, then writes the pointer's input, and steps the frame last,
  // so that the frame sees the input meant for it.
  for (;;) {
    if (RunnerProcess::StopRequested(error)) {
      engine::ScreenCapture::captured().Remove(capturedToken);
      return false;
    }
    controller = GameController::_pExists() ? GameController::_pInstance() : nullptr;
    // With the level gone there is no state left to read; the run ends as a timeout and the
    // delivered list stays empty.
    if (!controller) {
      outcome.state = Solution::TIMEOUT_STATE;
      break;
    }
    const double now = engine::Time::time();
    const EGameState state = controller->_pGameState();
    // A game over ends the loop at once, but a completed level goes on until its completion is
    // shown, and the stars are read after that.
    if (state == EGameState::GAME_OVER || (state == EGameState::LEVEL_COMPLETE && controller->_pIsLevelCompleteShown())) {
      outcome.state = GameController::StateName(state);
      if (state == EGameState::GAME_OVER) outcome.cause = controller->_pGameOverCause();
      if (state == EGameState::LEVEL_COMPLETE && LevelController::_pExists())
        outcome.stars = LevelController::_pInstance()->_pLastNumStars();
      break;
    }
    // Comes after the end states, so a level that ends in the very frame the limit passes is
    // reported as it ended.
    if (now - startTime > options.timeLimitSeconds) {
      outcome.state = Solution::TIMEOUT_STATE;
      break;
    }
    // Moves the pointer along the solution's paths; until the player is done, the FAST holder gets
    // no finger.
    if (!player.Step(now, *controller, error)) {
      error = "solution " + file + ": " + error + " (level " + std::to_string(options.level) + ")";
      engine::ScreenCapture::captured().Remove(capturedToken);
      return false;
    }
    // The one finger leaves the FAST button while a tap is due and comes back after it.
    const bool tapDue = moveTime >= 0 && taps.Due(now - moveTime);
    // Has to run before the taps below: when a tap is due it lifts the finger here, Holding turns
    // false, and the tap can go out in the same frame.
    if (!fast.Step(state, *controller, player.Done() && !tapDue, error)) {
      engine::ScreenCapture::captured().Remove(capturedToken);
      error = "level " + std::to_string(options.level) + ": " + error;
      return false;
    }
    if (moveTime < 0 && state == EGameState::MOVE_FORKLIFTS) moveTime = now;
    if (moveTime >= 0 && !fast.Holding()) taps.Step(now - moveTime, *controller);
    // Asked for once, in the first frame at or past the delay; at 1/60 s a frame, the default 1.5
    // s is about 90 frames after the start.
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
  // The session may go on to another level, so the finger must not stay down after this one.
  fast.Release();
  // A picture asked for in the last frame is taken in the next one.
  if ((screenshotAsked && !screenshotWritten) || (tutorialAsked && !tutorialWritten)) runFrame();
  outcome.tutorialScreenshotWritten = tutorialWritten;
  engine::ScreenCapture::captured().Remove(capturedToken);
  outcome.screenshotWritten = screenshotWritten;
  if (controller) {
    // Copies the boxes counted for each colour into the outcome, for a lost or timed-out level
    // too, so the line shows how far it got.
    for (const LevelData& data : controller->_pLevelData())
      outcome.delivered.push_back({static_cast<int>(data._boxColour), data._numCollectedBoxes, data._requiredBoxes});
  }
  return true;
}

bool RunnerSession::CaptureAfter(double seconds, const std::filesystem::path& file) {
  // The small amount taken off absorbs rounding: 0.5 s at 1/60 s should be 30 frames, but a
  // quotient a hair above 30 would be rounded up to 31.
  const int frames = static_cast<int>(std::ceil(seconds / GameDriver::FRAME_SECONDS - 1e-9));
  for (int i = 0; i < frames; ++i) _driver.StepFrame();
  bool written = false;
  // Added before the picture is asked for, so that its report cannot be missed.
  const engine::EventToken token = engine::ScreenCapture::captured().Add(
      [&written](const std::string&, bool ok) { written = written || ok; });
  engine::ScreenCapture::CaptureScreenshot(file.string());
  // The picture is taken in the next frame's drawing.
  for (int i = 0; i < 3 && !written; ++i) _driver.StepFrame();
  // Removed before the flag it refers to goes out of scope. If no report of success came within
  // the three frames, the result is false.
  engine::ScreenCapture::captured().Remove(token);
  return written;
}
