/*
 * Wires the game-over popup: Awake binds its two buttons, and registering gives LevelServices the
 * callback that shows it. Each handler asks for a load, plays the press sound and ends the popup's
 * flow.
 */
#include "gameplay/screens/ScreenOverlayGameOver.h"

#include "gameplay/level/LevelServices.h"
#include "gameplay/screens/ScreenButtons.h"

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
  LevelServices::Get().showGameOverOverlay.Set(
      this, [] { ScreenButtons::ShowPopupOverlay(ScreenOverlayGameOver::_pInstance()); });
}

void ScreenOverlayGameOver::BtnOnReplay() {
  ScreenButtons::LoadLevel();
  ScreenButtons::PlayButtonSound();
  // Ended whatever LoadLevel returned: the popup has a flow of its own, so this does not take the
  // loading screen off the main flow.
  EndFlow();
}

void ScreenOverlayGameOver::BtnOnHome() {
  ScreenButtons::LoadHome();
  ScreenButtons::PlayButtonSound();
  EndFlow();
}
