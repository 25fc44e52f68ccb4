#pragma once

// Shared set-up for the tests that play the game from its start: the
// shipped content, the boot scene, the title, the level scenes and the
// game's screens, driven frame by frame with presses through the simulated
// input source.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/input/SimulatedInput.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/frontend/ScreenFrontEnd.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelController.h"
#include "runner/GameDriver.h"
#include "gameplay/screens/ScreenInGame.h"
#include "gameplay/screens/ScreenOverlayGameOver.h"
#include "gameplay/screens/ScreenOverlayLevelComplete.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/time/InternetTime.h"
#include "shell/input/BGUIInputBlocker.h"

namespace gameflow {

using EGameState = GameController::EGameState;
using VeltoEngine::SaveData::SaveDataFacade;

inline const std::string& LEVEL_INDEX_KEY = GameDefines::GlobalDefines::SK_LEVEL_INDEX;

class GameFlowTest : public engine::testing::EngineTest {
 protected:
  static constexpr int FRAME_LIMIT = 900;

  void SetUp() override {
    EngineTest::SetUp();
    engine::Screen::SetResolution(1280, 720, false);
    _clock = std::make_shared<engine::ManualClock>();
    engine::Time::SetClock(_clock);
    _input = engine::SimulatedInput::Install();
    _driver = std::make_unique<GameDriver>(_clock, _input);
  }

  // The application's start up to its title screen; `savedIndex` is a level
  // index already in the save data, as a returning player has it.
  void StartGame(std::optional<int> savedIndex = std::nullopt) {
    VeltoEngine::InternetTime::SetDefaultTimeServerUrl("http://127.0.0.1:9/");  // no network in tests
    GameDriver::RunInitialisers();
    GameDriver::LoadFirstScene();
    _driver->StepFrame();  // the app-open event loads the save data
    if (savedIndex) SaveDataFacade::SetInt(LEVEL_INDEX_KEY, *savedIndex);
    ASSERT_TRUE(StepUntil([] { return TitleShowing(); })) << "the title did not show";
  }

  // Quits as the application does (the save data is written), then starts
  // it again on the same data folder.
  void RestartApplication() {
    engine::Application::NotifyQuit();
    engine::ResetEngine();
    engine::Paths::SetPersistentDataPath(dataFolder().string());
    engine::Content::Initialise();
    engine::Screen::SetResolution(1280, 720, false);
    _clock = std::make_shared<engine::ManualClock>();
    engine::Time::SetClock(_clock);
    _input = engine::SimulatedInput::Install();
    _driver = std::make_unique<GameDriver>(_clock, _input);
    StartGame();
  }

  // A returning player who has done the drawing tutorial of the first level
  // (it would hide the restart and fast-forward buttons while it runs).
  static void MarkTutorialDone() { SaveDataFacade::SetBool("COMPLETED_FTUE_DRAW_LINE", true); }

  static bool TitleShowing() {
    const ScreenFrontEnd* title = ScreenFrontEnd::_pInstance();
    return LevelController::_pExists() && title && title->_pIsShowing() && title->_startButton &&
           title->_startButton->isActiveAndEnabled() && ActiveSceneName() == "FrontEnd";
  }
  static bool ObjectivesShowing() {
    const ScreenInGame* screen = ScreenInGame::_pInstance();
    return GameController::_pExists() && GameController::_pInstance()->_pGameState() == EGameState::SHOW_OBJECTIVES &&
           screen && screen->_pIsShowing() && screen->_startButton && screen->_startButton->isActiveAndEnabled();
  }
  static std::string ActiveSceneName() {
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    return scene ? scene->name() : std::string();
  }
  static GameController* Controller() { return GameController::_pExists() ? GameController::_pInstance() : nullptr; }
  static int StoredIndex() { return SaveDataFacade::GetInt(LEVEL_INDEX_KEY, -1); }

  bool StepUntil(const std::function<bool()>& done) { return _driver->StepUntil(done, FRAME_LIMIT); }
  bool Press(const engine::ui::Button* button) { return _driver->Press(button); }
  template <typename T>
  bool Press(const engine::Ref<T>& button) {
    return _driver->Press(button.Get());
  }

  // From the title: the start button, then the level's objectives.
  void PressTitleStart() {
    ASSERT_TRUE(Press(ScreenFrontEnd::_pInstance()->_startButton));
    ASSERT_TRUE(StepUntil([] { return ObjectivesShowing(); })) << "no objectives; scene " << ActiveSceneName();
  }
  // The in-game start button begins play.
  void PressInGameStart() {
    ASSERT_TRUE(Press(ScreenInGame::_pInstance()->_startButton));
    ASSERT_EQ(Controller()->_pGameState(), EGameState::RUNNING);
  }
  // Ends the level as its play would, then lets the overlay show.
  void EndLevel(EGameState state) {
    Controller()->SwitchGameState(state, state == EGameState::GAME_OVER ? ELevelEndCause::BOUNDS : ELevelEndCause::UNKNOWN);
    _driver->StepFrame();
  }

  // Until no screen is animating and nothing holds the UI's input.
  void SettleScreens() {
    ASSERT_TRUE(StepUntil(GameDriver::ScreensSettled));
  }
  void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) _driver->StepFrame();
  }

  std::shared_ptr<engine::ManualClock> _clock;
  std::shared_ptr<engine::SimulatedInput> _input;
  std::unique_ptr<GameDriver> _driver;
};

}  // namespace gameflow
