/*
 * Switches the in-game screen between two states: objectives panel and blur up with the play
 * buttons hidden, then the reverse once play starts. On registering, it gives LevelServices two
 * callbacks, through which the level learns that the screen is showing and hands over its
 * objectives. Showing the screen hides the play buttons, ShowLevelObjectives fills the panel, and
 * BtnOnStartLevel swaps the two and starts the GameController. The end of a level, won or lost,
 * hides the play buttons again.
 */
#include "gameplay/screens/ScreenInGame.h"

#include "engine/content/Instantiate.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/screens/LevelObjective.h"
#include "gameplay/screens/ScreenButtons.h"
#include "gameplay/screens/ScreenOverlayGameOver.h"
#include "gameplay/screens/ScreenOverlayLevelComplete.h"

ENGINE_REGISTER_TYPE(ScreenInGame) {
  t.Field("_restartButton", &ScreenInGame::_restartButton);
  t.Field("_fastForwardButton", &ScreenInGame::_fastForwardButton);
  t.Field("_blurPanel", &ScreenInGame::_blurPanel);
  t.Field("_objectivesPanel", &ScreenInGame::_objectivesPanel);
  t.Field("_objectivesRoot", &ScreenInGame::_objectivesRoot);
  t.Field("_objectivePrefab", &ScreenInGame::_objectivePrefab);
  t.Field("_levelText", &ScreenInGame::_levelText);
  t.Field("_startButton", &ScreenInGame::_startButton);
}

void ScreenInGame::Awake() {
  ScreenBaseProject::Awake();
  GameController::_OnLevelComplete().Add<&ScreenInGame::RemoveRestartButton>(this);
  GameController::_OnGameOver().Add<&ScreenInGame::RemoveRestartButton>(this);
  ScreenButtons::Bind<&ScreenInGame::BtnOnStartLevel>(_startButton, this);
  // _restartButton refers to the whole object, which is what gets shown and hidden, so its Button
  // is looked up before binding.
  if (_restartButton)
    if (auto* button = _restartButton->GetComponent<engine::ui::Button>())
      ScreenButtons::Bind<&ScreenInGame::BtnOnReset>(engine::Ref<engine::ui::Button>(button), this);
}

// The level waits for this screen and hands it its objectives, for as long
// as the screen exists.
void ScreenInGame::OnRegisterScreen() {
  ScreenBaseProject::OnRegisterScreen();
  LevelServices& services = LevelServices::Get();
  // The screen is looked up at each call instead of being captured, so without an instance the
  // answer is false.
  services.isInGameScreenShowing.Set(this, [] {
    ScreenInGame* screen = ScreenInGame::_pInstance();
    return screen && screen->_pIsShowing();
  });
  services.showLevelObjectives.Set(this, [](const std::vector<LevelData>& data) {
    if (ScreenInGame* screen = ScreenInGame::_pInstance()) screen->ShowLevelObjectives(data);
  });
}

// An empty reference is skipped, so a template may leave a part unset.
void ScreenInGame::SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* go = object.Get()) go->SetActive(active);
}

void ScreenInGame::OnShowScreen() {
  ScreenBaseProject::OnShowScreen();
  SetActive(_restartButton, false);
  SetActive(_fastForwardButton, false);
  // Keeps the previous level's number from showing until ShowLevelObjectives writes the new one.
  if (_levelText) _levelText->SetText("");
}

void ScreenInGame::ShowLevelObjectives(const std::vector<LevelData>& data) {
  SetActive(_objectivesPanel, true);
  SetActive(_blurPanel, true);
  // A destroyed object goes at the end of the frame: hidden and detached
  // now, the old lines never share a drawn frame or the layout with the new.
  for (const engine::Ref<engine::GameObject>& line : _levelObjectiveObjs) {
    if (!line) continue;
    line->SetActive(false);
    line->transform()->SetParent(nullptr);
    engine::Destroy(line.Get());
  }
  _levelObjectiveObjs.clear();
  if (_objectivePrefab) {
    engine::Transform* parent = _objectivesRoot ? _objectivesRoot->transform() : nullptr;
    for (const LevelData& objective : data) {
      auto* copy = engine::Instantiate(_objectivePrefab->gameObject(), parent, false);
      if (!copy) continue;
      copy->transform()->SetLocalScale({1, 1, 1});
      // Set explicitly, so a prefab kept inactive still gives a visible line.
      copy->SetActive(true);
      // Stored before the component lookup, so a copy without a LevelObjective is also removed on
      // the next call.
      _levelObjectiveObjs.emplace_back(copy);
      if (auto* line = copy->GetComponent<LevelObjective>()) line->Setup(objective._requiredBoxes, objective._boxColour);
    }
  }
  // The index counts from zero and the label from one: index 0 reads "1".
  if (_levelText && LevelController::_pExists())
    _levelText->SetText(std::to_string(LevelController::_pInstance()->_pCurrentLevelIndex() + 1));
}

void ScreenInGame::BtnOnStartLevel() {
  SetActive(_objectivesPanel, false);
  SetActive(_blurPanel, false);
  SetActive(_restartButton, true);
  SetActive(_fastForwardButton, true);
  if (GameController::_pExists()) GameController::_pInstance()->StartLevel();
  ScreenButtons::PlayButtonSound();
}

void ScreenInGame::BtnOnReset() {
  // A press is ignored while an outcome overlay is up, as that overlay offers its own replay.
  const ScreenOverlayGameOver* gameOver = ScreenOverlayGameOver::_pInstance();
  const ScreenOverlayLevelComplete* levelComplete = ScreenOverlayLevelComplete::_pInstance();
  if ((gameOver && gameOver->_pIsShowing()) || (levelComplete && levelComplete->_pIsShowing())) return;
  // The loading screen takes the main flow from this screen; ending the flow
  // as well would take the loading screen straight off again.
  const bool loading = ScreenButtons::LoadLevel();
  ScreenButtons::PlayButtonSound();
  // Without a LevelController nothing takes this screen's place, so it ends its own flow.
  if (!loading) EndFlow();
}

// Moves both play buttons together; the draw-line tutorial also uses it to hide them during its
// demonstration.
void ScreenInGame::ToggleRestartButton(bool isActive) {
  SetActive(_restartButton, isActive);
  SetActive(_fastForwardButton, isActive);
}

// Form without a parameter, as the level-complete and game-over events need.
void ScreenInGame::RemoveRestartButton() { ToggleRestartButton(false); }
