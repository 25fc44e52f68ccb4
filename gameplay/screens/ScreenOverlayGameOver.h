#pragma once

#include "engine/ui/Button.h"
#include "shell/screens/ScreenBaseProject.h"

// The popup shown when a level fails: replay the level, or go to the title.
class ScreenOverlayGameOver final : public ScreenBaseProject<ScreenOverlayGameOver> {
  ENGINE_TYPE(ScreenOverlayGameOver, ScreenBaseProject<ScreenOverlayGameOver>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ScreenOverlayGameOver] ";

  void BtnOnReplay();
  void BtnOnHome();

  void Awake() override;

  // Editor-set on the screen template.
  engine::Ref<engine::ui::Button> _replayButton;
  engine::Ref<engine::ui::Button> _homeButton;

 protected:
  void OnRegisterScreen() override;
};
