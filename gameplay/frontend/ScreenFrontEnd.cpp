#include "gameplay/frontend/ScreenFrontEnd.h"

#include "engine/core/Time.h"
#include "foundation/easing/EasingFunction.h"
#include "gameplay/screens/ScreenButtons.h"

ENGINE_REGISTER_TYPE(ScreenFrontEnd) {
  t.Field("_startButton", &ScreenFrontEnd::_startButton);
  t.Field("_logo_CanvasGroup", &ScreenFrontEnd::_logo_CanvasGroup);
  t.Field("_logoBounce", &ScreenFrontEnd::_logoBounce);
}

void ScreenFrontEnd::Awake() {
  ScreenBaseProject::Awake();
  ScreenButtons::Bind<&ScreenFrontEnd::BtnStart>(_startButton, this);
  if (_logo_CanvasGroup) _logo_CanvasGroup->SetAlpha(0.0f);
}

// Each showing of the title plays the logo sequence from its start.
void ScreenFrontEnd::OnShowScreen() {
  ScreenBaseProject::OnShowScreen();
  animTime = 1.0f;
  fadeIn = true;
  _logoMotionStarted = false;
  if (_logo_CanvasGroup) _logo_CanvasGroup->SetAlpha(0.0f);
  StartRoutine(KIRUSplashScreen());
}

engine::Routine ScreenFrontEnd::KIRUSplashScreen() {
  while (animTime != 0.0f) {
    co_await engine::NextFrame{};
    if (animTime > 0.0f) {
      animTime -= engine::Time::deltaTime();
      if (!fadeIn && animTime < LOGO_BOUNCE_TIME_LEFT && !_logoMotionStarted) {
        _logoMotionStarted = true;
        if (_logoBounce) {
          _logoBounce->animSpeed = LOGO_BOUNCE_SPEED;
          _logoBounce->Bounce(1.0f, true);
        }
      }
    }
    if (animTime < 0.0f) {
      if (fadeIn) {
        animTime = 1.0f;
        fadeIn = false;
      } else {
        animTime = 0.0f;
      }
      continue;
    }
    if (fadeIn && _logo_CanvasGroup)
      _logo_CanvasGroup->SetAlpha(EasingFunction::EaseOutQuad(0.0f, 1.0f, 1.0f - animTime));
  }
}

void ScreenFrontEnd::BtnStart() {
  ScreenButtons::PlayButtonSound();
  // The loading screen takes the main flow from this screen; ending the flow
  // as well would take the loading screen straight off again.
  if (!ScreenButtons::LoadLevel()) EndFlow();
}
