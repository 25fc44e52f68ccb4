/*
 * Guards what the screens ask of the sound, level and overlay singletons, so that a press without
 * one of them simply skips that part.
 */
#include "gameplay/screens/ScreenButtons.h"

#include "foundation/singletons/Facades.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/level/LevelController.h"
#include "shell/screens/ScreenFacade.h"

void ScreenButtons::PlayButtonSound() {
  if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GameDefines::GlobalDefines::AUDIOGROUP_GUI_BUTTON_PRESS);
}

bool ScreenButtons::LoadLevel() {
  if (!LevelController::_pExists()) return false;
  LevelController::_pInstance()->LoadLevel();
  return true;
}

void ScreenButtons::LoadHome() {
  if (LevelController::_pExists()) LevelController::_pInstance()->LoadHome();
}

void ScreenButtons::ShowPopupOverlay(ScreenBase* overlay) {
  // A null overlay is dropped here, so callers can pass a screen's _pInstance() without testing
  // it.
  if (ScreenFacade* facade = Facades<ScreenFacade>::Instance(); facade && overlay) facade->ShowPopupOverlay(overlay);
}
