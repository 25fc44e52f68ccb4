#include "gameplay/screens/ScreenOverlayGameOver.h"

#include "foundation/singletons/Facades.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/screens/ScreenButtons.h"
#include "shell/screens/ScreenFacade.h"

ENGINE_REGISTER_TYPE(ScreenOverlayGameOver) {
  t.Field("_replayButton", &ScreenOverlayGameOver::_replayButton);
  t.Field("_homeButton", &ScreenOverlayGameOver::_homeButton);
}

void ScreenOverlayGameOver::Awake() {
  ScreenBaseProject::Awake();
  ScreenButtons::Bind<&ScreenOverlayGameOver::BtnOnReplay>(_replayButton, this);
  ScreenButtons::Bind<&ScreenOverlayGameOver::BtnOnHome>(_homeButton, this);
}

// The game controller shows this overlay as a popup when the level fails.
void ScreenOverlayGameOver::OnRegisterScreen() {
  ScreenBaseProject::OnRegisterScreen();
  LevelServices::Get().showGameOverOverlay = [] {
    ScreenOverlayGameOver* overlay = ScreenOverlayGameOver::_pInstance();
    if (ScreenFacade* facade = Facades<ScreenFacade>::Instance(); facade && overlay) facade->ShowPopupOverlay(overlay);
  };
}

void ScreenOverlayGameOver::BtnOnReplay() {
  if (LevelController::_pExists()) LevelController::_pInstance()->LoadLevel();
  ScreenButtons::PlayButtonSound();
  EndFlow();
}

void ScreenOverlayGameOver::BtnOnHome() {
  if (LevelController::_pExists()) LevelController::_pInstance()->LoadHome();
  ScreenButtons::PlayButtonSound();
  EndFlow();
}
