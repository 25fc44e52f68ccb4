#include "gameplay/frontend/ScreenFrontEnd.h"

#include "gameplay/screens/ScreenButtons.h"

ENGINE_REGISTER_TYPE(ScreenFrontEnd) { t.Field("_startButton", &ScreenFrontEnd::_startButton); }

void ScreenFrontEnd::Awake() {
  ScreenBaseProject::Awake();
  ScreenButtons::Bind<&ScreenFrontEnd::BtnStart>(_startButton, this);
}

void ScreenFrontEnd::BtnStart() {
  ScreenButtons::LoadLevel();
  ScreenButtons::PlayButtonSound();
}
