// A forklift of the first level driving a path set by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/GameController.h"
#include "gameplay/path/LineDrawer.h"

namespace {

class ForkLiftTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    clock().Advance(10);
    engine::SceneManager::LoadScene("ZerkLevel1");
    StepFrame();
    for (ForkLift* f : engine::FindObjectsOfType<ForkLift>()) _forkLift = f;
    for (LineDrawer* d : engine::FindObjectsOfType<LineDrawer>()) _drawer = d;
    ASSERT_TRUE(_forkLift && _drawer);
  }
  // Points one unit apart eastward from the forklift (it starts at x = -12, z = -6, facing +x).
  void GiveStraightPath(int points) {
    std::vector<engine::Vector3> path;
    for (int i = 1; i <= points; ++i) path.emplace_back(-12.0f + static_cast<float>(i), 0.0f, -6.0f);
    _drawer->_pPositions(path);
    _forkLift->SetLineDrawer(_drawer);
    _forkLift->_OnReachedEndOfPath.Add([this](ForkLift*) { ++_arrivals; });
    _forkLift->SwitchState(ForkLift::EState::FOLLOW_PATH);
  }
  float X() const { return _forkLift->transform()->position().x; }

  ForkLift* _forkLift = nullptr;
  LineDrawer* _drawer = nullptr;
  int _arrivals = 0;
};

// Driving is cut into as many sub-steps as the rounded time scale: none
// below 0.5, and at fast-forward three, so the forklift covers three
// times the distance per second of real time.
TEST_F(ForkLiftTest, DrivingSpeedFollowsTheRoundedTimeScale) {
  const struct {
    float timeScale;
    float unitsPerRealSecond;
  } cases[] = {{0.4f, 0.0f}, {0.5f, 0.0f}, {1.0f, 5.0f}, {3.0f, 15.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeScale);
    TearDown();
    SetUp();
    engine::Time::SetTimeScale(c.timeScale);
    GiveStraightPath(30);
    StepSeconds(0.6 / std::min(c.timeScale, 1.0f));  // past the start-up shake, 0.5 s of game time
    EXPECT_TRUE(_forkLift->_pIsMoving());
    const float before = X();
    StepSeconds(0.5);
    EXPECT_NEAR(X() - before, c.unitsPerRealSecond * 0.5f, 0.3f);
    engine::Time::SetTimeScale(1.0f);
  }
}

TEST_F(ForkLiftTest, ReachedPointsShortenTheDrawnLineAndTheEndIsAnnouncedOnce) {
  GiveStraightPath(4);
  _drawer->_pLine()->SetPositions(
      {{-12, 0.1f, -6}, {-12, 0.1f, -6}, {-11, 0.1f, -6}, {-10, 0.1f, -6}, {-9, 0.1f, -6}, {-8, 0.1f, -6}});
  StepSeconds(3.0);
  EXPECT_EQ(_arrivals, 1);
  EXPECT_EQ(_forkLift->_pState(), ForkLift::EState::IDLE);
  EXPECT_EQ(_forkLift->_pCurrentIndex(), 4);
  EXPECT_EQ(_drawer->GetPathLength(), 2);  // one drawn point dropped per reached point
  // The last point counts as reached about 1.73 units (squared distance 3) before it.
  EXPECT_NEAR(X(), -8.0f - std::sqrt(3.0f), 0.1f);
}

TEST_F(ForkLiftTest, AnEmptyPathEndsInTheFirstMovingFrame) {
  GiveStraightPath(0);
  StepSeconds(0.45);
  EXPECT_EQ(_arrivals, 0);  // still shaking before it moves
  StepSeconds(0.2);
  EXPECT_EQ(_arrivals, 1);
  EXPECT_NEAR(X(), -12.0f, 0.01f);
}

TEST_F(ForkLiftTest, ForkliftsStopOnceTheLevelIsOver) {
  GiveStraightPath(30);
  StepSeconds(1.0);
  GameController::_pInstance()->SwitchGameState(GameController::EGameState::GAME_OVER);
  StepFrame();
  const float stopped = X();
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(X(), stopped);
}

}  // namespace
