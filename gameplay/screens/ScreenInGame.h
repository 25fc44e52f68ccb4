#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "gameplay/level/LevelData.h"
#include "shell/screens/ScreenBaseProject.h"

namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui
class LevelObjective;

// The screen shown during a level: the objectives panel with one line per
// forklift and the start button, then the restart and fast-forward buttons
// while the level plays. The game controller waits for it to show and asks
// it to show the objectives; its start button begins play.
class ScreenInGame final : public ScreenBaseProject<ScreenInGame> {
  ENGINE_TYPE(ScreenInGame, ScreenBaseProject<ScreenInGame>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ScreenInGame] ";

  void ShowLevelObjectives(const std::vector<LevelData>& data);
  void BtnOnStartLevel();
  void BtnOnReset();
  void ToggleRestartButton(bool isActive);
  void RemoveRestartButton();

  const std::vector<engine::Ref<engine::GameObject>>& _pLevelObjectiveObjs() const { return _levelObjectiveObjs; }

  void Awake() override;

  // Editor-set on the screen template.
  engine::Ref<engine::GameObject> _restartButton;
  engine::Ref<engine::GameObject> _fastForwardButton;
  engine::Ref<engine::GameObject> _blurPanel;
  engine::Ref<engine::GameObject> _objectivesPanel;
  engine::Ref<engine::ui::RectTransform> _objectivesRoot;
  engine::Ref<LevelObjective> _objectivePrefab;
  engine::Ref<engine::ui::Text> _levelText;
  // The button that starts play (on the objectives panel).
  engine::Ref<engine::ui::Button> _startButton;

 protected:
  void OnRegisterScreen() override;
  void OnShowScreen() override;

 private:
  static void SetActive(const engine::Ref<engine::GameObject>& object, bool active);

  std::vector<engine::Ref<engine::GameObject>> _levelObjectiveObjs;
};
