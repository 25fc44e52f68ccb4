#pragma once

#include "engine/ui/Button.h"
#include "shell/screens/ScreenBaseProject.h"

// The title screen of the "FrontEnd" scene. Its one control is the start
// button, which asks the level sequencer for the level of the saved index.
class ScreenFrontEnd final : public ScreenBaseProject<ScreenFrontEnd> {
  ENGINE_TYPE(ScreenFrontEnd, ScreenBaseProject<ScreenFrontEnd>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ScreenFrontEnd] ";

  void BtnStart();

  void Awake() override;

  // Editor-set on the screen template.
  engine::Ref<engine::ui::Button> _startButton;
};
