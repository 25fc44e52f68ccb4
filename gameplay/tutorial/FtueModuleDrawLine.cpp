/*
 * Plays a looping demonstration of drawing a forklift's path on the first level until a forklift
 * is selected. OnStart checks that the scene has the needed parts, stores them and starts two
 * coroutines on CorountineHelper. FtueSequence repeats the show without end; CheckForkliftPressed
 * waits for the selection, stops the show, puts the scene back and finishes the module.
 * FtueController passes the module's two flags on to the level, to hold input and to let boxes
 * show their marks.
 */
#include "gameplay/tutorial/FtueModuleDrawLine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/frame/CorountineHelper.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/screens/ScreenButtons.h"
#include "gameplay/screens/ScreenInGame.h"
#include "gameplay/tutorial/FtuePath.h"
#include "gameplay/tutorial/ScreenOverlayFtue.h"
#include "gameplay/warehouse/BoxStack.h"
#include "gameplay/warehouse/Conveyor.h"

namespace {
bool InGameScreenShowing() {
  const ScreenInGame* screen = ScreenInGame::_pInstance();
  return screen && screen->_pIsShowing();
}
// Enough for the callers here, which only need an instance to call, not a visible screen.
bool InGameScreenRegistered() { return ScreenInGame::_pInstance() != nullptr; }
// Between two passes the popup is already down, so its flow is ended only while it shows.
void EndOverlayFlow() {
  ScreenOverlayFtue* overlay = ScreenOverlayFtue::_pInstance();
  if (overlay && overlay->_pIsShowing()) overlay->EndFlow();
}
}  // namespace

double FtueModuleDrawLine::DrawPointWait(int drawn, int pathLength) {
  // The wait shrinks as the line grows: with 20 points it is about 0.062 s after the first and
  // 0.036 s after the nineteenth. The inner limit on pathLength keeps an empty path from dividing
  // by zero.
  return 0.08 / (static_cast<double>(std::max(1, drawn + 10)) / std::max(1, pathLength) + 0.75);
}

bool FtueModuleDrawLine::CanStart() {
  return InGameScreenShowing() && GameController::_pExists() &&
         GameController::_pInstance()->_pGameState() == GameController::EGameState::RUNNING &&
         LevelController::_pExists() && LevelController::_pInstance()->_pCurrentLevelIndex() == 0;
}

// Collects all the gaps instead of stopping at the first, so one log entry names them together. A
// conveyor is not required, as the sequence tests for it before each use.
std::vector<std::string> FtueModuleDrawLine::MissingParts() {
  std::vector<std::string> missing;
  if (!ScreenOverlayFtue::_pInstance()) missing.emplace_back("no ScreenOverlayFtue registered");
  if (!CorountineHelper::_pExists()) missing.emplace_back("no CorountineHelper in the scene");
  const GameController* controller = GameController::_pExists() ? GameController::_pInstance() : nullptr;
  if (!controller) {
    missing.emplace_back("no GameController");
  } else {
    const std::vector<LevelData>& levelData = controller->_pLevelData();
    if (levelData.empty()) {
      missing.emplace_back("GameController has no _levelData");
    } else {
      if (!levelData.front()._forkLift) missing.emplace_back("_levelData[0] has no _forkLift");
      if (!levelData.front()._lineDrawer) missing.emplace_back("_levelData[0] has no _lineDrawer");
    }
    if (controller->_pBoxStacks().empty()) missing.emplace_back("the level has no box stacks");
  }
  const FtuePath* path = controller ? controller->_pFtuePath() : nullptr;
  if (!path) {
    missing.emplace_back("GameController has no _ftuePath");
  } else if (path->_pPath().size() < 2) {
    // Two points make the shortest line, and the sequence reads the path's front without testing
    // for an empty list.
    missing.emplace_back("the FtuePath has fewer than two points");
  }
  return missing;
}

// With a part missing the module stays active without running: the level
// plays without the tutorial, input is not held, and nothing is stored.
void FtueModuleDrawLine::OnStart() {
  const std::vector<std::string> missing = MissingParts();
  if (!missing.empty()) {
    if (!_hasLoggedMissing) {
      std::string text = std::string(DEBUG_LOG_PREFIX) + "tutorial not shown, the level scene lacks:";
      for (const std::string& part : missing) text += " " + part + ";";
      engine::Log::Error(text);
      _hasLoggedMissing = true;
    }
    return;
  }
  GameController* controller = GameController::_pInstance();
  _overrideLineDrawer = true;
  // The coroutines read these members, so they are filled before either starts. _levelData points
  // into the controller's own list and is valid only as long as that list is unchanged.
  _levelData = &controller->_pLevelData().front();
  _ftuePath = controller->_pFtuePath()->_pPath();
  _boxStack = controller->_pBoxStacks().front();
  _isRunning = true;
  CorountineHelper* helper = CorountineHelper::_pInstance();
  _ftueSequenceCorountine = helper->BeginCoroutine(FtueSequence());
  _checkPressedCorountine = helper->BeginCoroutine(CheckForkliftPressed());
}

void FtueModuleDrawLine::OnFinish() {
  _overrideLineDrawer = false;
  _isRunning = false;
  // Called last, as the controller then records the completion and retires this module.
  FtueModuleBase::OnFinish();
}

// Unlike OnFinish this stores nothing, so a tutorial cut short can run again.
void FtueModuleDrawLine::OnCancel() {
  if (CorountineHelper* helper = CorountineHelper::_pInstance()) {
    helper->EndCoroutine(_ftueSequenceCorountine);
    helper->EndCoroutine(_checkPressedCorountine);
    helper->EndCoroutine(_pointerTween);
  }
  _disableInput = false;
  _overrideLineDrawer = false;
  _isRunning = false;
}

// Scales by elapsed time, not by frames: from 1.5 to 1.0 over 0.5 s, the pointer is at 1.25 after
// 0.25 s. The duration must be above zero, as it is a divisor.
engine::Routine FtueModuleDrawLine::TweenPointerScale(float from, float to, double seconds) {
  const double start = engine::Time::time();
  for (;;) {
    // Fetched anew each frame, because the overlay can go away while the routine waits.
    ScreenOverlayFtue* overlay = ScreenOverlayFtue::_pInstance();
    if (!overlay || !overlay->_pPointer()) co_return;
    const double t = std::clamp((engine::Time::time() - start) / seconds, 0.0, 1.0);
    const float scale = from + (to - from) * static_cast<float>(t);
    overlay->_pPointer()->transform()->SetLocalScale({scale, scale, scale});
    if (t >= 1.0) co_return;
    co_await engine::NextFrame{};
  }
}

// Has no end of its own: StopDemonstration or OnCancel ends it from outside.
engine::Routine FtueModuleDrawLine::FtueSequence() {
  co_await engine::Until{InGameScreenRegistered};
  ScreenInGame::_pInstance()->ToggleRestartButton(false);
  // Set once, before the loop, so input is held for the first pass only; later passes leave it
  // free.
  _disableInput = true;
  ForkLift* forkLift = _levelData->_forkLift.Get();
  LineDrawer* drawer = _levelData->_lineDrawer.Get();
  Conveyor* conveyor = _levelData->_conveyor.Get();
  const int pathLength = static_cast<int>(_ftuePath.size());
  for (;;) {
    // Reset step.
    if (drawer && _ftuePath.front()) drawer->ResetLine(_ftuePath.front()->position());
    if (_boxStack) _boxStack->UnMarkBoxForFtue();
    co_await engine::Seconds{0.25};

    ScreenOverlayFtue* overlay = ScreenOverlayFtue::_pInstance();
    if (overlay) {
      ScreenButtons::ShowPopupOverlay(overlay);
      if (_ftuePath.front()) overlay->MovePointerToWorldPosition(_ftuePath.front()->position());
    }
    // Not awaited: the pointer shrinks for 0.5 s while the sequence goes on, and the ring lights
    // about halfway through. The handle is kept so that the tween can be stopped.
    if (CorountineHelper* helper = CorountineHelper::_pInstance())
      _pointerTween = helper->BeginCoroutine(TweenPointerScale(1.5f, 1.0f, 0.5));
    co_await engine::Seconds{0.25};

    if (forkLift) forkLift->ToggleSelectionRing(true);
    co_await engine::Seconds{0.75};

    // The pointer moves on its own while the loop below draws the line at its own pace, which is
    // why the arrival is awaited afterwards.
    if (overlay) overlay->MovePointerAlongWorldPositionPath(_ftuePath);
    for (int i = 0; i < pathLength - 1;) {
      if (drawer && _ftuePath[static_cast<size_t>(i)])
        drawer->AddLineRendererPosition(_ftuePath[static_cast<size_t>(i)]->position());
      // Advanced before the mark test and the wait, so both see the number of points handled so
      // far. With 20 points, indices 0 to 18 are drawn and the last is left out.
      ++i;
      if (i == MARK_BOX_AT_POINT && _boxStack) _boxStack->MarkBoxForFtue();
      co_await engine::Seconds{DrawPointWait(i, pathLength)};
    }
    // Also ends when no overlay is registered, so the sequence cannot hang here.
    co_await engine::Until{[] {
      const ScreenOverlayFtue* o = ScreenOverlayFtue::_pInstance();
      return !o || o->_pPointerReachedDestination();
    }};

    if (conveyor && drawer) conveyor->SetDestinationMarkerColour(drawer->_pLineColour());
    co_await engine::Seconds{1.0};

    // The 0.5 s growth fits in the 0.75 s wait below, so it is done before the popup closes.
    if (CorountineHelper* helper = CorountineHelper::_pInstance())
      _pointerTween = helper->BeginCoroutine(TweenPointerScale(1.0f, 1.5f, 0.5));
    if (forkLift) forkLift->ToggleSelectionRing(false);
    co_await engine::Seconds{0.75};

    if (conveyor) conveyor->ResetSetDestinationMarkerColour();
    EndOverlayFlow();
    _disableInput = false;
  }
}

// Leaves the first forklift as the demonstration found it, unless the
// player's press picked that forklift (its ring and line are theirs now).
void FtueModuleDrawLine::StopDemonstration() {
  // Stopped before the scene is put back, or the sequence could mark the boxes or light the ring
  // again. The press check is not ended here, since this runs inside it.
  if (CorountineHelper* helper = CorountineHelper::_pInstance()) {
    helper->EndCoroutine(_ftueSequenceCorountine);
    helper->EndCoroutine(_pointerTween);
  }
  if (_boxStack) _boxStack->UnMarkBoxForFtue();
  if (_levelData->_conveyor) _levelData->_conveyor->ResetSetDestinationMarkerColour();
  const ForkLift* selected = GameController::_pExists() ? GameController::_pInstance()->_pSelectedForkLift() : nullptr;
  if (_levelData->_forkLift && _levelData->_forkLift.Get() != selected) {
    _levelData->_forkLift->ToggleSelectionRing(false);
    if (_levelData->_lineDrawer && _ftuePath.front()) _levelData->_lineDrawer->ResetLine(_ftuePath.front()->position());
  }
  _disableInput = false;
}

engine::Routine FtueModuleDrawLine::CheckForkliftPressed() {
  co_await engine::Until{[] { return GameController::_pExists() && GameController::_pInstance()->_pSelectedForkLift(); }};
  EndOverlayFlow();
  StopDemonstration();
  co_await engine::Until{InGameScreenRegistered};
  // Brings back the play buttons that the sequence hid at its start.
  ScreenInGame::_pInstance()->ToggleRestartButton(true);
  // Kept as the last step, since it ends the module's active life while this routine is still
  // running.
  OnFinish();
}
