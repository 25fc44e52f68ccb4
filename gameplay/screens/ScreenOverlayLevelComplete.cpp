/*
 * Shows the stars of a completed level and leads on to the next level, a replay or the title. The
 * popup opens through the callback set in LevelServices, and its star count arrives through
 * SetNumStars. Showing it starts RevealStars, which waits for a count above zero, switches the
 * star objects and then plays their sounds in turn. _startRating is the link between the two.
 */
#include "gameplay/screens/ScreenOverlayLevelComplete.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/screens/ScreenButtons.h"

using GameDefines::GlobalDefines;

ENGINE_REGISTER_TYPE(ScreenOverlayLevelComplete) {
  t.Field("_star1Obj", &ScreenOverlayLevelComplete::_star1Obj);
  t.Field("_star2Obj", &ScreenOverlayLevelComplete::_star2Obj);
  t.Field("_star3Obj", &ScreenOverlayLevelComplete::_star3Obj);
  t.Field("_continueButton", &ScreenOverlayLevelComplete::_continueButton);
  t.Field("_replayButton", &ScreenOverlayLevelComplete::_replayButton);
  t.Field("_homeButton", &ScreenOverlayLevelComplete::_homeButton);
}

void ScreenOverlayLevelComplete::Awake() {
  ScreenBaseProject::Awake();
  ScreenButtons::Bind<&ScreenOverlayLevelComplete::BtnOnContinue>(_continueButton, this);
  ScreenButtons::Bind<&ScreenOverlayLevelComplete::BtnOnReplay>(_replayButton, this);
  ScreenButtons::Bind<&ScreenOverlayLevelComplete::BtnOnHome>(_homeButton, this);
}

// The game controller shows this overlay as a popup when the level completes.
void ScreenOverlayLevelComplete::OnRegisterScreen() {
  ScreenBaseProject::OnRegisterScreen();
  LevelServices::Get().showLevelCompleteOverlay.Set(
      this, [] { ScreenButtons::ShowPopupOverlay(ScreenOverlayLevelComplete::_pInstance()); });
}

void ScreenOverlayLevelComplete::SetNumStars(int stars) {
  // Kept within 1 to 3, so 0 becomes 1 and 5 becomes 3; a value of at least 1 is also what ends
  // the wait in RevealStars.
  _startRating = std::clamp(stars, 1, 3);
  engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "SetNumStars:" + std::to_string(_startRating));
}

void ScreenOverlayLevelComplete::BtnOnContinue() {
  if (LevelController::_pExists()) {
    LevelController* controller = LevelController::_pInstance();
    // The index has to move before LoadLevel, which loads the level of the current index.
    controller->IncrementLevelIndex();
    controller->LoadLevel();
  }
  ScreenButtons::PlayButtonSound();
  EndFlow();
}

// Replays the level just completed (the index stays).
void ScreenOverlayLevelComplete::BtnOnReplay() {
  ScreenButtons::LoadLevel();
  ScreenButtons::PlayButtonSound();
  EndFlow();
}

void ScreenOverlayLevelComplete::BtnOnHome() {
  ScreenButtons::LoadHome();
  ScreenButtons::PlayButtonSound();
  EndFlow();
}

void ScreenOverlayLevelComplete::OnShowScreen() {
  ScreenBaseProject::OnShowScreen();
  StartRoutine(RevealStars());
}

engine::Routine ScreenOverlayLevelComplete::RevealStars() {
  // The stars are handed over right after the overlay shows: the first test
  // is in the next frame, so a count left from an earlier level is not shown.
  do {
    co_await engine::NextFrame{};
  } while (_startRating <= 0);
  // Each star is set on or off, so one left on by an earlier show is cleared: a rating of 2 gives
  // on, on, off.
  if (_star1Obj) _star1Obj->SetActive(_startRating > 0);
  if (_star2Obj) _star2Obj->SetActive(_startRating > 1);
  if (_star3Obj) _star3Obj->SetActive(_startRating > 2);
  if (!GameSound::_pExists()) co_return;
  // The stars are already visible and the delays space only the sounds: for three stars, about
  // 0.5, 0.75 and 1.0 seconds after the reveal.
  co_await engine::Seconds{FIRST_STAR_DELAY};
  GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GUI_STAR_1);
  if (_startRating > 1) {
    co_await engine::Seconds{NEXT_STAR_DELAY};
    GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GUI_STAR_2);
  }
  if (_startRating > 2) {
    co_await engine::Seconds{NEXT_STAR_DELAY};
    GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GUI_STAR_3);
  }
  // Marks the count as used, so the next reveal waits for a new SetNumStars.
  _startRating = 0;
}
