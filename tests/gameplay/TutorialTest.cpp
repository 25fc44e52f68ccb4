#include <string>

#include "GameFlowSupport.h"
#include "engine/render/LineRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/tutorial/FtueController.h"
#include "gameplay/tutorial/FtueModuleDrawLine.h"
#include "gameplay/tutorial/FtuePath.h"
#include "gameplay/tutorial/ScreenOverlayFtue.h"

namespace {

using gameflow::EGameState;
using gameflow::SaveDataFacade;

const std::string COMPLETED_KEY = "COMPLETED_FTUE_DRAW_LINE";

class TutorialTest : public gameflow::GameFlowTest {
 protected:
  // The title's start, then the level's start button.
  void StartPlay(std::optional<int> savedIndex = std::nullopt) {
    StartGame(savedIndex);
    PressTitleStart();
    PressInGameStart();
  }

  static bool InputHeld() { return LevelServices::Get().TutorialInputDisabled(); }
  static bool OverlayShowing() {
    const ScreenOverlayFtue* overlay = ScreenOverlayFtue::_pInstance();
    return overlay && overlay->_pIsShowing();
  }
  static const LevelData& FirstLevelData() { return Controller()->_pLevelData().front(); }
  static FtueModuleBase* ActiveModule() {
    return FtueController::_pExists() ? FtueController::_pInstance()->_pActiveModule() : nullptr;
  }

  // The player's finger goes down on the first forklift (and stays).
  void PressFirstForkLift() {
    const engine::Vector3 screen =
        engine::Camera::main()->WorldToScreenPoint(FirstLevelData()._forkLift->transform()->position());
    _input->PointerDown({screen.x, screen.y});
    _driver->StepFrame();
  }
  void TapFirstForkLift() {
    PressFirstForkLift();
    _input->PointerUp();
    _driver->StepFrame();
  }
};

// First play of level 1: the demonstration draws the first forklift's line
// while presses are ignored; once the first cycle ends a press on the
// forklift ends the tutorial, stores it as done, and starts that
// forklift's path. After a restart on the same data folder it never runs.
TEST_F(TutorialTest, FirstPlayShowsTheDemonstrationAndAPressAfterItFinishesForGood) {
  StartPlay();
  ASSERT_TRUE(StepUntil([] { return OverlayShowing(); })) << "the tutorial overlay did not show";
  ASSERT_NE(ActiveModule(), nullptr);
  EXPECT_EQ(ActiveModule()->_pModuleType(), FtueModuleBase::EModuleType::DRAW_LINE);
  EXPECT_TRUE(InputHeld());
  EXPECT_TRUE(LevelServices::Get().TutorialOverrideLineDrawerActive());
  EXPECT_FALSE(ScreenInGame::_pInstance()->_restartButton->activeSelf());

  // The line grows behind the pointer; the last path point is never drawn.
  const size_t pathLength = Controller()->_pFtuePath()->_pPath().size();
  LineDrawer* drawer = FirstLevelData()._lineDrawer.Get();
  ASSERT_TRUE(StepUntil([&] { return static_cast<size_t>(drawer->_pLine()->positionCount()) >= 2 + pathLength - 1; }));
  StepFrames(30);
  EXPECT_EQ(static_cast<size_t>(drawer->_pLine()->positionCount()), 2 + pathLength - 1);

  // Held during the whole first cycle: a tap selects nothing.
  ASSERT_TRUE(InputHeld());
  TapFirstForkLift();
  EXPECT_EQ(Controller()->_pSelectedForkLift(), nullptr);
  EXPECT_FALSE(SaveDataFacade::HasKey(COMPLETED_KEY));

  ASSERT_TRUE(StepUntil([] { return !InputHeld(); })) << "the first demonstration did not end";
  ASSERT_TRUE(StepUntil([] { return OverlayShowing(); })) << "the demonstration did not repeat";
  EXPECT_FALSE(InputHeld()) << "only the first cycle holds input";
  PressFirstForkLift();
  EXPECT_EQ(Controller()->_pSelectedForkLift(), FirstLevelData()._forkLift.Get());
  StepFrames(5);
  EXPECT_EQ(Controller()->_pGameState(), EGameState::DRAW_PATH) << "the same press starts drawing";
  EXPECT_EQ(ActiveModule(), nullptr);
  EXPECT_TRUE(FtueController::_pInstance()->_pModules().empty());
  EXPECT_TRUE(SaveDataFacade::GetBool(COMPLETED_KEY, false));
  EXPECT_FALSE(OverlayShowing());
  EXPECT_TRUE(ScreenInGame::_pInstance()->_restartButton->activeSelf());
  _input->PointerUp();

  RestartApplication();
  PressTitleStart();
  PressInGameStart();
  StepFrames(120);
  EXPECT_EQ(ActiveModule(), nullptr);
  EXPECT_TRUE(FtueController::_pInstance()->_pModules().empty());
  EXPECT_FALSE(OverlayShowing());
  EXPECT_FALSE(InputHeld());
}

// The tutorial runs on the first level only, and a stored key of any value
// means it was done.
TEST_F(TutorialTest, RunsOnlyOnTheFirstLevelAndNotOnceStored) {
  const struct {
    const char* name;
    int savedIndex;
    std::optional<bool> stored;
    bool runs;
  } cases[] = {
      {"first level, never done", 0, std::nullopt, true},
      {"second level, never done", 1, std::nullopt, false},
      {"first level, stored true", 0, true, false},
      {"first level, stored false", 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StartGame(c.savedIndex);
    if (c.stored) SaveDataFacade::SetBool(COMPLETED_KEY, *c.stored);
    PressTitleStart();
    PressInGameStart();
    StepFrames(90);
    EXPECT_EQ(OverlayShowing(), c.runs);
    EXPECT_EQ(InputHeld(), c.runs);
  }
}

// A first level whose scene lacks the demonstration path plays without the
// tutorial: the error names what is missing, input is never held and
// nothing is stored.
TEST_F(TutorialTest, ALevelWithoutItsDemonstrationPathPlaysWithoutTheTutorial) {
  StartGame();
  PressTitleStart();
  engine::DestroyImmediate(Controller()->_pFtuePath());
  PressInGameStart();
  StepFrames(120);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "GameController has no _ftuePath"));
  EXPECT_EQ(log().Count(engine::LogType::Error), 1u) << "logged once, not every frame";
  EXPECT_FALSE(OverlayShowing());
  EXPECT_FALSE(InputHeld());
  TapFirstForkLift();
  EXPECT_EQ(Controller()->_pSelectedForkLift(), FirstLevelData()._forkLift.Get());
  StepFrames(5);
  EXPECT_FALSE(SaveDataFacade::HasKey(COMPLETED_KEY));
}

// The demonstration follows the path the level's game controller names,
// not whichever path object woke last: a second, shorter path put in the
// scene changes nothing.
TEST_F(TutorialTest, TheDemonstrationFollowsTheGameControllersPath) {
  StartGame();
  PressTitleStart();
  engine::GameObject* decoyRoot = engine::GameObject::Create("DecoyPathRoot");
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* point = engine::GameObject::Create("DecoyPoint" + std::to_string(i));
    point->transform()->SetParent(decoyRoot->transform());
    point->transform()->SetPosition({static_cast<float>(i), 0, 0});
  }
  engine::GameObject* decoy = engine::GameObject::Create("DecoyPath");
  decoy->SetActive(false);
  decoy->AddComponent<FtuePath>()->_pathRoot = decoyRoot->transform();
  decoy->SetActive(true);
  ASSERT_NE(Controller()->_pFtuePath(), nullptr);
  const size_t pathLength = Controller()->_pFtuePath()->_pPath().size();
  ASSERT_GT(pathLength, 3u);
  PressInGameStart();
  LineDrawer* drawer = FirstLevelData()._lineDrawer.Get();
  ASSERT_TRUE(StepUntil([&] { return static_cast<size_t>(drawer->_pLine()->positionCount()) >= 2 + pathLength - 1; }));
  // The drawn line lies a little above the ground; across it, it starts where the path does.
  const engine::Vector3 drawn = drawer->_pLine()->GetPosition(2);
  const engine::Vector3 first = Controller()->_pFtuePath()->_pPath().front()->position();
  EXPECT_FLOAT_EQ(drawn.x, first.x);
  EXPECT_FLOAT_EQ(drawn.z, first.z);
}

// The demonstration's pace: the line speeds up as it grows, the pointer
// slows down past its first stretch.
TEST(TutorialPaceTest, DrawWaitsAndPointerSpeeds) {
  EXPECT_NEAR(FtueModuleDrawLine::DrawPointWait(1, 20), 0.08 / (11.0 / 20 + 0.75), 1e-9);
  EXPECT_NEAR(FtueModuleDrawLine::DrawPointWait(1, 20), 0.0615, 1e-4);
  EXPECT_NEAR(FtueModuleDrawLine::DrawPointWait(19, 20), 0.08 / (29.0 / 20 + 0.75), 1e-9);
  EXPECT_NEAR(ScreenOverlayFtue::PointerSpeed(0, 100), 0.728f, 1e-3);
  EXPECT_EQ(ScreenOverlayFtue::PointerSpeed(31, 100), ScreenOverlayFtue::PointerSpeed(0, 100));
  EXPECT_LT(ScreenOverlayFtue::PointerSpeed(60, 100), ScreenOverlayFtue::PointerSpeed(31, 100));
  EXPECT_NEAR(ScreenOverlayFtue::PointerSpeed(99, 100), 0.45f / (0.375f + 0.618f), 1e-5);
}

}  // namespace
