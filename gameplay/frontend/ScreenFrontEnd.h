#pragma once

#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "shell/screens/ReactBounce.h"
#include "shell/screens/ScreenBaseProject.h"

// The title screen of the "FrontEnd" scene: the logo fades in over a second,
// bounces once, and stays. Its one control is the start button, which asks
// the level sequencer for the level of the saved index.
class ScreenFrontEnd final : public ScreenBaseProject<ScreenFrontEnd> {
  ENGINE_TYPE(ScreenFrontEnd, ScreenBaseProject<ScreenFrontEnd>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ScreenFrontEnd] ";
  // The logo bounces when this much of its second second is left.
  static constexpr float LOGO_BOUNCE_TIME_LEFT = 0.234375f;
  static constexpr float LOGO_BOUNCE_SPEED = 1.18f;

  void BtnStart();
  // The logo sequence, one step a frame until `animTime` is 0.
  engine::Routine KIRUSplashScreen();

  bool _pIsLogoSequenceDone() const { return animTime == 0.0f; }
  bool _pLogoMotionStarted() const { return _logoMotionStarted; }

  void Awake() override;

 protected:
  void OnShowScreen() override;

 public:

  // Editor-set on the screen template.
  engine::Ref<engine::ui::Button> _startButton;
  engine::Ref<engine::ui::CanvasGroup> _logo_CanvasGroup;
  engine::Ref<ReactBounce> _logoBounce;

 private:
  float animTime = 1.0f;
  bool fadeIn = true;
  bool _logoMotionStarted = false;
};
