// The level's objects on a shipped level scene: the state machine's final
// states and counting, a stack's marking and hand-over, the path drawer's
// shape score and praise countdown.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelSceneSupport.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/GameController.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/warehouse/Box.h"
#include "gameplay/warehouse/BoxStack.h"
#include "gameplay/warehouse/Conveyor.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"

namespace {

using EGameState = GameController::EGameState;

class LevelObjectsTest : public levelscene::LevelSceneTest {};

TEST_F(LevelObjectsTest, GameOverAndAShownCompletionAreFinal) {
  GameController& controller = Load("ZerkLevel1");
  int gameOvers = 0, completions = 0;
  GameController::_OnGameOver().Add([&] { ++gameOvers; });
  GameController::_OnLevelComplete().Add([&] { ++completions; });

  controller.SwitchGameState(EGameState::RUNNING);
  controller.SwitchGameState(EGameState::GAME_OVER, ELevelEndCause::BOUNDS);
  controller.SwitchGameState(EGameState::GAME_OVER, ELevelEndCause::FORKLIFT_CRASH);
  controller.SwitchGameState(EGameState::LEVEL_COMPLETE);
  controller.SwitchGameState(EGameState::RUNNING);
  EXPECT_EQ(controller._pGameState(), EGameState::GAME_OVER);
  EXPECT_EQ(controller._pGameOverCause(), ELevelEndCause::BOUNDS);
  EXPECT_EQ(gameOvers, 1);
  EXPECT_EQ(completions, 0);
}

TEST_F(LevelObjectsTest, ACompletionBlockedByAWrongBoxShowsNothingAndCanStillFail) {
  GameController& controller = Load("ZerkLevel1");
  int completions = 0, gameOvers = 0;
  GameController::_OnLevelComplete().Add([&] { ++completions; });
  GameController::_OnGameOver().Add([&] { ++gameOvers; });
  controller._pIsInValidBoxOnConveyor(true);
  controller.SwitchGameState(EGameState::LEVEL_COMPLETE);
  EXPECT_EQ(controller._pGameState(), EGameState::LEVEL_COMPLETE);
  EXPECT_FALSE(controller._pIsLevelCompleteShown());
  EXPECT_EQ(completions, 0);
  controller.SwitchGameState(EGameState::RUNNING);  // only a failure may follow
  EXPECT_EQ(controller._pGameState(), EGameState::LEVEL_COMPLETE);
  controller.SwitchGameState(EGameState::GAME_OVER, ELevelEndCause::SHELF_HIT_BY_BOX);
  EXPECT_EQ(controller._pGameState(), EGameState::GAME_OVER);
  EXPECT_EQ(gameOvers, 1);
}

TEST_F(LevelObjectsTest, DeliveriesCountForTheObjectiveOfTheBoxColour) {
  GameController& controller = Load("ZerkLevel2");  // a RED objective of two boxes, then a BLUE one
  ForkLift* red = Named<ForkLift>("ForkLiftRed");
  ForkLift* blue = Named<ForkLift>("ForkLiftBlue");
  Box* redBox = Named<Box>("StackRed1Box2");
  Box* blueBox = Named<Box>("StackRed1Box1");
  ASSERT_TRUE(red && blue && redBox && blueBox);
  ASSERT_EQ(redBox->_pColour(), Box::EBoxColour::RED);
  ASSERT_EQ(blueBox->_pColour(), Box::EBoxColour::BLUE);

  EXPECT_TRUE(controller.IsValidBox(red, redBox));
  EXPECT_FALSE(controller.IsValidBox(red, blueBox));
  controller.AddCollectedBox(blueBox);  // a wrong box still counts for its own colour
  controller.AddCollectedBox(redBox);
  const std::vector<LevelData>& data = controller._pLevelData();
  EXPECT_EQ(data[0]._pNumCollectedBoxes(), 1);
  EXPECT_FALSE(data[0]._pHasCollectedRequiredBoxes());
  EXPECT_EQ(data[1]._pNumCollectedBoxes(), 1);
  controller.AddCollectedBox(redBox);
  EXPECT_TRUE(controller._pLevelData()[0]._pHasCollectedRequiredBoxes());
}

// A wrong box is thrown in an arc 5 units high that comes down on the
// level's reject point (the first level has one, at (12, 0, 6)): checked
// against free fall under the world's gravity.
TEST_F(LevelObjectsTest, AThrownBoxComesDownOnTheRejectPoint) {
  Load("ZerkLevel1");
  Box* box = Named<Box>("StackABox3");
  ASSERT_NE(box, nullptr);
  const engine::Vector3 p = box->transform()->position();
  const engine::Vector3 v = box->CalculateVelocity();
  const float g = engine::Physics::gravity().y;
  EXPECT_NEAR(p.y - v.y * v.y / (2 * g), p.y + 5.0f, 1e-3);  // the peak
  const float landing = (v.y + std::sqrt(v.y * v.y - 2 * g * (p.y - 0.0f))) / -g;  // back at height 0
  EXPECT_NEAR(p.x + v.x * landing, 12.0f, 1e-2);
  EXPECT_NEAR(p.z + v.z * landing, 6.0f, 1e-2);

  // A reject point out of reach above the arc gives no real fall time; the
  // box is not launched with a non-number.
  GameController::_pInstance()->_boxRejectPoints.front()->SetPosition({12, 50, 6});
  const engine::Vector3 high = box->CalculateVelocity();
  EXPECT_TRUE(std::isfinite(high.x) && std::isfinite(high.y) && std::isfinite(high.z));
}

// StackA of the first level holds BLUE, RED, GREEN from the bottom.
TEST_F(LevelObjectsTest, AStackMarksOneBoxPerPassAtMostTwiceASecond) {
  GameController& controller = Load("ZerkLevel1");
  BoxStack* stack = Named<BoxStack>("StackA");
  ForkLift* red = Named<ForkLift>("ForkLiftRed");
  ASSERT_TRUE(stack && red);
  ASSERT_EQ(stack->_pBoxes().size(), 3u);

  stack->OnMouseEnter();  // not drawing: nothing is marked
  EXPECT_FALSE(stack->_pStackHasBoxMarkedForPickup());

  controller.SwitchGameState(EGameState::DRAW_PATH);
  stack->OnMouseEnter();  // no forklift selected: the highest grounded box of any colour
  ASSERT_EQ(stack->_pBoxesMarkedForPickup().size(), 1u);
  EXPECT_EQ(stack->_pBoxesMarkedForPickup()[0]->_pColour(), Box::EBoxColour::GREEN);
  EXPECT_EQ(stack->_pBoxesMarkedForPickup()[0]->_pState(), Box::EState::MARKED_PICKUP);

  stack->OnMouseExit();
  stack->OnMouseEnter();  // a new pass, but within 0.5 s of the last mark
  EXPECT_EQ(stack->_pBoxesMarkedForPickup().size(), 1u);
  clock().Advance(0.6);
  stack->OnMouseEnter();  // that pass marked nothing, so after the wait it may
  ASSERT_EQ(stack->_pBoxesMarkedForPickup().size(), 2u);
  EXPECT_EQ(stack->_pBoxesMarkedForPickup()[0]->_pColour(), Box::EBoxColour::GREEN);  // highest first
  EXPECT_EQ(stack->_pBoxesMarkedForPickup()[1]->_pColour(), Box::EBoxColour::RED);
  clock().Advance(0.6);
  stack->OnMouseEnter();  // the same pass (no exit since the mark): nothing more
  EXPECT_EQ(stack->_pBoxesMarkedForPickup().size(), 2u);

  // The red forklift takes the red box from under the green one.
  Box* taken = stack->GetTopBox(red);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->_pColour(), Box::EBoxColour::RED);
  EXPECT_EQ(stack->_pBoxesMarkedForPickup().size(), 1u);
  EXPECT_EQ(stack->GetTopBox(red), nullptr);  // only green is left marked
  EXPECT_EQ(stack->_pBoxesMarkedForPickup().size(), 1u);
}

TEST_F(LevelObjectsTest, TheConveyorMarkerPulsesInTheLineColourUntilReset) {
  Load("ZerkLevel1");
  Conveyor* conveyor = Named<Conveyor>("ConveyorRed");
  ASSERT_NE(conveyor, nullptr);
  engine::Transform* marker = conveyor->_destinationMarker.Get();
  engine::MeshRenderer* renderer = conveyor->_destinationMarkerRenderer.Get();
  ASSERT_TRUE(marker && renderer);
  const engine::Color standing = renderer->material()->color();
  const engine::Vector3 scale = marker->localScale();
  const engine::Color red(1, 0, 0, 1);

  conveyor->PulseDestinationMarkerAndSetColour(red);
  conveyor->PulseDestinationMarkerAndSetColour(red);  // a second endless pulse beside the first
  EXPECT_EQ(renderer->material()->color(), red);
  EXPECT_EQ(engine::Tweens::TweensOf(marker).size(), 2u);
  StepSeconds(0.1);
  EXPECT_GT(marker->localScale().x, scale.x);
  conveyor->ResetSetDestinationMarkerColour();
  EXPECT_EQ(renderer->material()->color(), standing);
  EXPECT_EQ(marker->localScale(), scale);
  EXPECT_TRUE(engine::Tweens::TweensOf(marker).empty());

  // A pulse in the marker's own colour is not stopped: the colour test ends the reset first.
  conveyor->PulseDestinationMarkerAndSetColour(standing);
  conveyor->ResetSetDestinationMarkerColour();
  EXPECT_EQ(engine::Tweens::TweensOf(marker).size(), 1u);
}

TEST_F(LevelObjectsTest, AConveyorWithoutAMarkerOffersItsPointsAndIgnoresMarkerCalls) {
  engine::GameObject* go = engine::GameObject::Create("Bare");
  Conveyor* conveyor = go->AddComponent<Conveyor>();
  StepFrame();
  conveyor->PulseDestinationMarkerAndSetColour(engine::Color(1, 0, 0, 1));
  conveyor->SetDestinationMarkerColour(engine::Color(0, 1, 0, 1));
  conveyor->ResetSetDestinationMarkerColour();
  EXPECT_EQ(conveyor->_pForkLiftPoint(), nullptr);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

class LineDrawerTest : public engine::testing::EngineTest {
 protected:
  LineDrawer* MakeDrawer() {
    engine::GameObject* go = engine::GameObject::Create("Path");
    go->AddComponent<engine::LineRenderer>();
    return go->AddComponent<LineDrawer>();
  }
};

TEST_F(LineDrawerTest, PathScoreSumsSquaredAnglesFromTheFirstPointToWorldX) {
  LineDrawer* drawer = MakeDrawer();
  EXPECT_FLOAT_EQ(drawer->GetPathScore(), 0.0f);  // no points
  drawer->_pLine()->SetPositions({{0, 0.1f, 0}, {0, 0.1f, 0}, {1, 0.1f, 0}, {0, 0.1f, 1}, {-2, 0.1f, 0}});
  // angles 0 (zero-length), 0, 90, 180 degrees
  EXPECT_NEAR(drawer->GetPathScore(), std::sqrt(90.0 * 90.0 + 180.0 * 180.0), 1e-3);
  drawer->_pLine()->SetPositions({{0, 0, 0}, {1, 0, 1}});
  EXPECT_NEAR(drawer->GetPathScore(), 45.0, 1e-3);
}

TEST_F(LineDrawerTest, PraiseCountdownFollowsThePointsBetweenMarks) {
  LineDrawer* drawer = MakeDrawer();
  const struct {
    size_t pathLength;  // points drawn when a box is marked
    int countdown;
  } marks[] = {
      {10, 7},  // 10 new points, 10 more than the gap before: a long free stretch
      {21, 3},  // 11 new points, one more than before: round(11 / 4) = 3
      {26, 2},  // 5 new points: round(1.25) = 1, raised to at least 2
      {32, 2},  // 6 new points, one more than before: round(1.5) = 2, halves to even
  };
  for (const auto& mark : marks) {
    drawer->_pPositions(std::vector<engine::Vector3>(mark.pathLength));
    drawer->SetPositiveFeedbackCountdown();
    EXPECT_EQ(drawer->_pRewardLineSegCountdown(), mark.countdown) << "at " << mark.pathLength << " points";
  }
}

TEST_F(LineDrawerTest, CyanLinesDrawLighterAndPurpleOnesDarkerAndKeepIt) {
  LineDrawer* cyan = nullptr;
  LineDrawer* purple = nullptr;
  for (auto [colour, slot] : {std::pair{engine::Color(0, 1, 1, 1), &cyan}, std::pair{engine::Color(0.6f, 0.2f, 1, 1), &purple}}) {
    engine::GameObject* go = engine::GameObject::Create("Path");
    go->SetActive(false);
    go->AddComponent<engine::LineRenderer>();
    LineDrawer* d = go->AddComponent<LineDrawer>();
    d->_lineColour = colour;
    go->SetActive(true);
    *slot = d;
  }
  EXPECT_EQ(cyan->_pLineColour(), engine::Color(0, 1, 1, 1));
  const engine::Color drawnCyan = cyan->_pLine()->material()->color();
  EXPECT_NEAR(drawnCyan.r, 0.5f, 1e-5);
  EXPECT_NEAR(drawnCyan.g, 1.0f, 1e-5);
  const engine::Color drawnPurple = purple->_pLine()->material()->color();
  EXPECT_EQ(purple->_pLineColour(), drawnPurple);
  EXPECT_NEAR(drawnPurple.b, 0.7f, 1e-4);  // value 1 -> 0.7
  EXPECT_FALSE(purple->_pLine()->enabled());
}

}  // namespace
