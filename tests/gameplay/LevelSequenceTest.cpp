// The level sequence played from the application's start: the title's start
// button, the saved level index, continue, replay, home and restart, and
// levels that fail to load or are refused.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../engine/PreferenceStoreTestSupport.h"
#include "GameFlowSupport.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "gameplay/screens/ScreenLoading.h"
#include "shell/scenes/SceneLoader.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/screens/LevelObjective.h"

namespace gameflow {
namespace {

class LevelSequenceTest : public GameFlowTest {
 protected:
  // "LEVEL_INDEX" as the preference file holds it, read by another connection.
  static std::optional<std::string> IndexOnDisk() {
    prefs_test::RawDatabase file(engine::PreferenceStore::FilePath());
    return file.Text("SELECT value FROM prefs WHERE key = ?1", LEVEL_INDEX_KEY);
  }
};

TEST_F(LevelSequenceTest, PlaysFromTheTitleThroughContinueAndResumesAfterARestart) {
  StartGame();
  EXPECT_EQ(LevelController::_pInstance()->_pCurrentLevelIndex(), 0);
  PressTitleStart();
  EXPECT_EQ(ActiveSceneName(), "ZerkLevel1");
  PressInGameStart();
  EndLevel(EGameState::LEVEL_COMPLETE);
  ScreenOverlayLevelComplete* complete = ScreenOverlayLevelComplete::_pInstance();
  ASSERT_TRUE(complete->_pIsShowing());

  ASSERT_TRUE(Press(complete->_continueButton));
  EXPECT_EQ(StoredIndex(), 1);  // stored before the next level loads
  EXPECT_EQ(IndexOnDisk(), "1") << "durable at once, not at the next app close";
  ASSERT_TRUE(StepUntil([] { return ObjectivesShowing(); }));
  EXPECT_EQ(ActiveSceneName(), "ZerkLevel2");
  EXPECT_FALSE(complete->_pIsShowing());

  RestartApplication();
  EXPECT_EQ(LevelController::_pInstance()->_pCurrentLevelIndex(), 1);
  PressTitleStart();
  EXPECT_EQ(ActiveSceneName(), "ZerkLevel2");
}

TEST_F(LevelSequenceTest, ContinueOnTheLastLevelGoesToTheTitleAndTheNextStartPlaysTheFirst) {
  // The last level is the last one in the shipped scene list, whatever its number.
  engine::Content::Initialise();
  std::vector<std::string> levels;
  for (const std::string& scene : engine::SceneManager::BuildScenes())
    if (scene.rfind("ZerkLevel", 0) == 0) levels.push_back(scene);
  ASSERT_FALSE(levels.empty());
  StartGame(static_cast<int>(levels.size()) - 1);
  PressTitleStart();
  EXPECT_EQ(ActiveSceneName(), levels.back());
  PressInGameStart();
  EndLevel(EGameState::LEVEL_COMPLETE);
  ASSERT_TRUE(Press(ScreenOverlayLevelComplete::_pInstance()->_continueButton));
  ASSERT_TRUE(StepUntil([] { return TitleShowing(); }));
  EXPECT_EQ(StoredIndex(), 0);
  EXPECT_EQ(IndexOnDisk(), "0");
  EXPECT_EQ(LevelController::_pInstance()->_pCurrentLevelIndex(), 0);
  EXPECT_TRUE(LevelController::_pInstance()->_pLevelLinePaths().empty());
  PressTitleStart();
  EXPECT_EQ(ActiveSceneName(), "ZerkLevel1");
}

// Each overlay button of each ending, pressed through the pointer.
TEST_F(LevelSequenceTest, OverlayButtonsReplayOrGoHomeAndKeepTheIndex) {
  struct Case {
    const char* name;
    EGameState ending;
    std::function<engine::ui::Button*()> button;
    const char* scene;
  };
  const Case cases[] = {
      {"game over, replay", EGameState::GAME_OVER,
       [] { return ScreenOverlayGameOver::_pInstance()->_replayButton.Get(); }, "ZerkLevel2"},
      {"game over, home", EGameState::GAME_OVER, [] { return ScreenOverlayGameOver::_pInstance()->_homeButton.Get(); },
       "FrontEnd"},
      {"level complete, replay", EGameState::LEVEL_COMPLETE,
       [] { return ScreenOverlayLevelComplete::_pInstance()->_replayButton.Get(); }, "ZerkLevel2"},
      {"level complete, home", EGameState::LEVEL_COMPLETE,
       [] { return ScreenOverlayLevelComplete::_pInstance()->_homeButton.Get(); }, "FrontEnd"},
  };
  StartGame(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!ObjectivesShowing()) PressTitleStart();
    ASSERT_EQ(ActiveSceneName(), "ZerkLevel2");
    const GameController* before = Controller();
    PressInGameStart();
    EndLevel(c.ending);
    ASSERT_TRUE(Press(c.button()));
    const std::string scene = c.scene;
    ASSERT_TRUE(StepUntil([&] {
      return scene == "FrontEnd" ? TitleShowing() : ObjectivesShowing() && Controller() != before;
    }));
    EXPECT_EQ(ActiveSceneName(), scene);
    EXPECT_EQ(LevelController::_pInstance()->_pCurrentLevelIndex(), 1);
    EXPECT_FALSE(ScreenOverlayGameOver::_pInstance()->_pIsShowing());
    EXPECT_FALSE(ScreenOverlayLevelComplete::_pInstance()->_pIsShowing());
  }
}

TEST_F(LevelSequenceTest, RestartReloadsTheLevelDuringPlayAndDoesNothingUnderAnOverlay) {
  StartGame();
  MarkTutorialDone();
  PressTitleStart();
  PressInGameStart();
  ScreenInGame* screen = ScreenInGame::_pInstance();
  ASSERT_TRUE(screen->_restartButton->activeSelf());
  const GameController* first = Controller();
  ASSERT_TRUE(Press(screen->_restartButton->GetComponent<engine::ui::Button>()));
  ASSERT_TRUE(StepUntil([&] { return ObjectivesShowing() && Controller() != first; }));
  EXPECT_EQ(ActiveSceneName(), "ZerkLevel1");
  EXPECT_FALSE(screen->_restartButton->activeSelf());  // hidden again until start

  PressInGameStart();
  EndLevel(EGameState::GAME_OVER);
  EXPECT_FALSE(screen->_restartButton->activeSelf());
  EXPECT_FALSE(screen->_fastForwardButton->activeSelf());
  const GameController* failed = Controller();
  screen->BtnOnReset();  // the handler itself, as the button is hidden
  StepFrames(30);
  EXPECT_EQ(Controller(), failed);
  EXPECT_TRUE(ScreenOverlayGameOver::_pInstance()->_pIsShowing());
}

TEST_F(LevelSequenceTest, GameOverAndAShownLevelCompleteAreFinal) {
  StartGame();
  PressTitleStart();
  PressInGameStart();
  EndLevel(EGameState::GAME_OVER);
  EndLevel(EGameState::LEVEL_COMPLETE);
  EndLevel(EGameState::GAME_OVER);
  EXPECT_EQ(Controller()->_pGameState(), EGameState::GAME_OVER);
  EXPECT_TRUE(ScreenOverlayGameOver::_pInstance()->_pIsShowing());
  EXPECT_FALSE(ScreenOverlayLevelComplete::_pInstance()->_pIsShowing());

  ASSERT_TRUE(Press(ScreenOverlayGameOver::_pInstance()->_replayButton));
  ASSERT_TRUE(StepUntil([] { return ObjectivesShowing(); }));
  PressInGameStart();
  EndLevel(EGameState::LEVEL_COMPLETE);
  EndLevel(EGameState::GAME_OVER);
  EXPECT_EQ(Controller()->_pGameState(), EGameState::LEVEL_COMPLETE);
  EXPECT_TRUE(ScreenOverlayLevelComplete::_pInstance()->_pIsShowing());
  EXPECT_FALSE(ScreenOverlayGameOver::_pInstance()->_pIsShowing());
}

TEST_F(LevelSequenceTest, ObjectiveLinesFollowTheLevelInItsOrder) {
  StartGame(1);
  PressTitleStart();
  PressInGameStart();
  EndLevel(EGameState::LEVEL_COMPLETE);
  ScreenInGame* screen = ScreenInGame::_pInstance();
  const std::vector<engine::Ref<engine::GameObject>> levelTwoLines = screen->_pLevelObjectiveObjs();
  ASSERT_EQ(levelTwoLines.size(), 2u);
  ASSERT_TRUE(Press(ScreenOverlayLevelComplete::_pInstance()->_continueButton));
  ASSERT_TRUE(StepUntil([] { return ObjectivesShowing(); }));

  for (const auto& line : levelTwoLines) EXPECT_FALSE(line) << "a line of the previous level is left";
  const std::vector<LevelData>& data = Controller()->_pLevelData();
  const auto& lines = screen->_pLevelObjectiveObjs();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(data.size(), 3u);
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_TRUE(lines[i]);
    EXPECT_EQ(lines[i]->transform()->parent(), screen->_objectivesRoot->transform());
    const auto* objective = lines[i]->GetComponent<LevelObjective>();
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->_objectiveText->text(),
              LevelObjective::FormatObjective(data[i]._requiredBoxes, data[i]._boxColour));
  }
  EXPECT_EQ(screen->_levelText->text(), "3");
}

// Every level load is covered: the loading screen is fully up before the
// load starts, on the first load and on a restart's, and it stays over the
// loaded level while it fades out.
TEST_F(LevelSequenceTest, TheLoadingScreenCoversEveryLoadAndFadesOverTheLoadedLevel) {
  StartGame();
  MarkTutorialDone();  // the demonstration would hold the restart button
  const auto loadingAlpha = [] {
    const ScreenLoading* loading = ScreenLoading::_pInstance();
    const auto* group = loading ? loading->gameObject()->GetComponent<engine::ui::CanvasGroup>() : nullptr;
    return loading && loading->_pIsShowing() && group ? group->alpha() : -1.0f;
  };
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load == 0 ? "from the title" : "restart");
    if (load == 0) ASSERT_TRUE(Press(ScreenFrontEnd::_pInstance()->_startButton));
    else ASSERT_TRUE(Press(ScreenInGame::_pInstance()->_restartButton->GetComponent<engine::ui::Button>()));
    ASSERT_TRUE(StepUntil([&] { return ScreenLoading::_pInstance()->_pIsShowing(); }));
    // Fully up before the scene load starts.
    ASSERT_TRUE(StepUntil([&] { return loadingAlpha() == 1.0f || SceneLoader::_pIsLoadingScene(); }));
    EXPECT_EQ(loadingAlpha(), 1.0f);
    EXPECT_FALSE(SceneLoader::_pIsLoadingScene()) << "the load began before the loading screen was up";
    ASSERT_TRUE(StepUntil([] { return SceneLoader::_pIsLoadingScene(); }));
    ASSERT_TRUE(StepUntil([] { return !SceneLoader::_pIsLoadingScene() && GameController::_pExists(); }));
    // Over the loaded level for at least its fade (0.35 s at 60 frames a second).
    int framesOver = 0;
    while (loadingAlpha() > 0.0f && framesOver < 600) {
      StepFrames(1);
      ++framesOver;
    }
    EXPECT_GE(framesOver, 20);
    ASSERT_TRUE(StepUntil([] { return ObjectivesShowing(); }));
    if (load == 0) PressInGameStart();
  }
}

// RESTART shows the objectives again: in the frame the new lines appear the
// old ones are already gone from the panel, never drawn beside them.
TEST_F(LevelSequenceTest, ObjectivesShownAgainNeverShareAFrameWithTheOldLines) {
  StartGame(1);
  PressTitleStart();
  ScreenInGame* screen = ScreenInGame::_pInstance();
  ASSERT_EQ(screen->_pLevelObjectiveObjs().size(), 2u);
  screen->ShowLevelObjectives(Controller()->_pLevelData());
  int activeLines = 0;
  for (engine::Transform* child : screen->_objectivesRoot->transform()->children())
    if (child->gameObject()->activeSelf() && child->gameObject()->GetComponent<LevelObjective>()) ++activeLines;
  EXPECT_EQ(activeLines, 2) << "old and new lines together in one frame";
  StepFrames(1);
  EXPECT_EQ(screen->_objectivesRoot->transform()->children().size(), 2u);
}

// A level that is in the scene list but cannot be loaded (no file, an
// empty or a malformed one), and one whose scene lacks what the level
// needs: all end on the title with an error, never on a blank screen.
TEST_F(LevelSequenceTest, ALevelThatFailsToLoadOrIsRefusedReturnsToTheTitle) {
  const std::filesystem::path content = dataFolder() / "content";
  std::filesystem::copy(engine::Paths::ContentPath(), content, std::filesystem::copy_options::recursive);
  {
    // Level 2 holds a controller and nothing it needs; level 3 has no file;
    // level 4's file is empty and level 5's is cut off mid-way.
    std::ofstream out(content / "scenes" / "ZerkLevel2.scene.json", std::ios::trunc);
    out << R"({"objects": [{"id": 1, "name": "GameController", "components": [{"type": "GameController"}]}]})";
    std::ofstream(content / "scenes" / "ZerkLevel4.scene.json", std::ios::trunc);
    std::ofstream(content / "scenes" / "ZerkLevel5.scene.json", std::ios::trunc) << R"({"objects": [{"id": 1, )";
  }
  std::filesystem::remove(content / "scenes" / "ZerkLevel3.scene.json");
  engine::Paths::SetContentPath(content.string());
  engine::Content::Initialise();

  struct Case {
    int savedIndex;
    const char* message;
  };
  for (const Case& c : {Case{1, "Level scene ZerkLevel2 was refused"}, Case{2, "Scene \"ZerkLevel3\" did not load"},
                        Case{3, "Scene \"ZerkLevel4\" did not load"}, Case{4, "Scene \"ZerkLevel5\" did not load"}}) {
    SCOPED_TRACE(c.message);
    engine::LogCapture errors;
    StartGame(c.savedIndex);
    ASSERT_TRUE(Press(ScreenFrontEnd::_pInstance()->_startButton));
    // The title fades out before the load; then it comes back.
    ASSERT_TRUE(StepUntil([] { return !TitleShowing(); }));
    ASSERT_TRUE(StepUntil([] { return TitleShowing(); })) << "stuck on " << ActiveSceneName();
    EXPECT_TRUE(errors.Contains(engine::LogType::Error, c.message));
    EXPECT_EQ(LevelController::_pInstance()->_pCurrentLevelIndex(), c.savedIndex);
    engine::ResetEngine();
    engine::Paths::SetPersistentDataPath(dataFolder().string());
    engine::Paths::SetContentPath(content.string());
    engine::Content::Initialise();
    engine::Time::SetClock(_clock);
    _input = engine::SimulatedInput::Install();
    _driver = std::make_unique<GameDriver>(_clock, _input);
  }
}

}  // namespace
}  // namespace gameflow
