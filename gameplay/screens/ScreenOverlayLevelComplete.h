#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "shell/screens/ScreenBaseProject.h"

// The popup shown when a level completes: reveals the level's stars with
// their sounds, then offers the next level, a replay, or the title.
class ScreenOverlayLevelComplete final : public ScreenBaseProject<ScreenOverlayLevelComplete> {
  ENGINE_TYPE(ScreenOverlayLevelComplete, ScreenBaseProject<ScreenOverlayLevelComplete>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ScreenOverlayLevelComplete] ";
  static constexpr double FIRST_STAR_DELAY = 0.5;
  static constexpr double NEXT_STAR_DELAY = 0.25;

  void SetNumStars(int stars);
  void BtnOnContinue();
  void BtnOnReplay();
  void BtnOnHome();

  int _pStartRating() const { return _startRating; }

  void Awake() override;

  // Editor-set on the screen template.
  engine::Ref<engine::GameObject> _star1Obj;
  engine::Ref<engine::GameObject> _star2Obj;
  engine::Ref<engine::GameObject> _star3Obj;
  engine::Ref<engine::ui::Button> _continueButton;
  engine::Ref<engine::ui::Button> _replayButton;
  engine::Ref<engine::ui::Button> _homeButton;

 protected:
  void OnRegisterScreen() override;
  void OnShowScreen() override;

 private:
  engine::Routine RevealStars();

  int32_t _startRating = 3;
};
