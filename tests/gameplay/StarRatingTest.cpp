// The star rating: thresholds to stars, the level's average over its path
// drawers, the reduced score after a game over, and praise while drawing.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "GameFlowSupport.h"
#include "engine/content/Content.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Text.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/path/PathFeedback.h"
#include "gameplay/rating/LevelRatingData.h"
#include "gameplay/rating/LevelRatingSystem.h"
#include "gameplay/rating/StarRating.h"
#include "shell/screens/FadeInUpandOut.h"

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// A line from the origin with `count` further points at `degrees` from +X
// in the ground plane: its path score is degrees * sqrt(count).
std::vector<engine::Vector3> LineAtAngle(float degrees, int count) {
  std::vector<engine::Vector3> points{{0, 0, 0}};
  for (int i = 1; i <= count; ++i)
    points.emplace_back(i * std::cos(degrees * kDegToRad), 0.0f, i * std::sin(degrees * kDegToRad));
  return points;
}

// Each point adds the square of its angle to +X as seen from the first
// point, whichever side it lies on; the root of the sum is the score.
TEST(StarRatingMath, PathScoreSumsSquaredAnglesToWorldX) {
  const struct {
    const char* what;
    std::vector<engine::Vector3> points;
    double score;
  } cases[] = {
      {"no points", {}, 0},
      {"the start alone", {{3, 0, 4}}, 0},
      {"straight along +X", LineAtAngle(0, 4), 0},
      {"straight along +Z", LineAtAngle(90, 4), 90 * 2},
      {"straight along -Z", LineAtAngle(-90, 9), 90 * 3},
      {"straight along -X", LineAtAngle(180, 9), 180 * 3},
      {"diagonal", LineAtAngle(45, 1), 45},
      {"back onto the start counts 0", {{1, 0, 1}, {1, 0, 1}, {1, 0, 2}}, 90},
      {"a turn", {{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}}, std::sqrt(90.0 * 90.0 + 180.0 * 180.0)},
      // Height plays its part in the offset's direction.
      {"upwards", {{0, 0, 0}, {0, 1, 0}}, 90},
  };
  for (const auto& c : cases) EXPECT_NEAR(StarRating::PathScore(c.points), c.score, 1e-3) << c.what;
}

TEST(StarRatingMath, AveragesMapOntoStarsBetweenTheThresholds) {
  const struct {
    float average, good, bad;
    int stars;
  } cases[] = {
      {100, 100, 400, 3}, {150, 100, 400, 3}, {250, 100, 400, 2}, {350, 100, 400, 1},
      {400, 100, 400, 1}, {50, 100, 400, 3},  {900, 100, 400, 1},
      // A gap below 1 between the thresholds divides by 1; a level past the table has 0, 0.
      {0, 0, 0, 3},       {55, 0, 0, 3},      {5.6f, 5, 5.5f, 2},
      // No paths at all gave 0/0 before the guard.
      {std::numeric_limits<float>::quiet_NaN(), 100, 400, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.average << " in " << c.good << ".." << c.bad);
    float clamped = -1;
    const float f = StarRating::RatingFraction(c.average, c.good, c.bad, &clamped);
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
    EXPECT_GE(clamped, std::min(c.good, c.bad));
    EXPECT_LE(clamped, std::max(c.good, c.bad));
    EXPECT_EQ(StarRating::StarsFor(f), c.stars);
  }
  EXPECT_EQ(StarRating::StarsFor(std::numeric_limits<float>::quiet_NaN()), 3);
}

// Praise is deserved for a measure of about 0.93 to 0.95 or 1.07 to 1.3464
// times the praise scale, and for nothing else.
TEST(StarRatingMath, PraiseIsDeservedOnlyInsideItsTwoBands) {
  const struct {
    float c;
    bool deserved;
  } cases[] = {{0.0f, false}, {0.92f, false}, {0.94f, true},  {0.96f, false}, {1.0f, false},
               {1.06f, false}, {1.08f, true}, {1.3f, true},   {1.35f, false}, {3.0f, false}};
  for (const auto& c : cases)
    EXPECT_EQ(StarRating::PraiseDeserved(c.c * StarRating::PRAISE_SCALE), c.deserved) << c.c;
  // No entries or no points: a measure of 0, never NaN.
  EXPECT_EQ(StarRating::PraiseMeasure(5, 0, 100, 1, 2), 0.0f);
  EXPECT_EQ(StarRating::PraiseMeasure(0, 2, 100, 1, 2), 0.0f);
}

// A level sequencer with a rating table and path drawers whose rendered
// lines the test sets, rated through the game controller's events.
class StarRatingTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::GameObject* object = engine::GameObject::Create("LevelController");
    _rating = object->AddComponent<LevelRatingSystem>();
    _rating->_levelRatingRangesData = {{400.0f, 100.0f}};
    engine::GameObject* praise = engine::GameObject::Create("Praise");
    _praiseText = praise->AddComponent<engine::ui::Text>();
    _praiseText->SetColor({1, 1, 1, 0});
    _praise = praise->AddComponent<FadeInUpandOut>();
    _praise->_textWorldSpace = _praiseText;
    _controller = object->AddComponent<LevelController>();
    _controller->_ratingSystem = _rating;
    _controller->_feedbackSymbol = _praise;
    StepFrame();
  }

  LineDrawer* AddDrawer(const std::vector<engine::Vector3>& points) {
    engine::GameObject* object = engine::GameObject::Create("Path" + std::to_string(++_drawers));
    object->AddComponent<engine::LineRenderer>();
    LineDrawer* drawer = object->AddComponent<LineDrawer>();
    object->GetComponent<engine::LineRenderer>()->SetPositions(points);
    return drawer;
  }

  void FindDrawers() { _controller->FindLinePaths(nullptr, engine::LoadSceneMode::Single); }

  int RateCompletedLevel() {
    GameController::_OnMoveForkLift().Raise();
    GameController::_OnLevelComplete().Raise();
    return _controller->_pLastNumStars();
  }

  LevelRatingSystem* _rating = nullptr;
  LevelController* _controller = nullptr;
  FadeInUpandOut* _praise = nullptr;
  engine::ui::Text* _praiseText = nullptr;
  int _drawers = 0;
};

TEST_F(StarRatingTest, CompletedLevelsEarnStarsFromTheAverageOfTheirPaths) {
  const struct {
    const char* name;
    std::vector<float> scores;  // one drawer each, as degrees along one point
    int stars;
  } cases[] = {
      {"one path of 150", {150}, 3},
      {"two paths of 100 and 400 average 250", {100, 400}, 2},
      {"three paths averaging 350", {170, 170, 710}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (LineDrawer* drawer : engine::FindObjectsOfType<LineDrawer>()) engine::DestroyImmediate(drawer->gameObject());
    for (float score : c.scores) {
      // An angle is at most 180 degrees: larger scores take 16 points at a quarter of the score.
      const int count = score > 180 ? 16 : 1;
      AddDrawer(LineAtAngle(score / std::sqrt(static_cast<float>(count)), count));
    }
    FindDrawers();
    EXPECT_EQ(RateCompletedLevel(), c.stars);
  }
}

TEST_F(StarRatingTest, ADestroyedDrawerStillCountsInTheAverage) {
  AddDrawer(LineAtAngle(125, 4));  // 250
  LineDrawer* gone = AddDrawer(LineAtAngle(125, 4));
  FindDrawers();
  engine::DestroyImmediate(gone->gameObject());
  EXPECT_EQ(RateCompletedLevel(), 3);  // 250 / 2 paths; it would be 2 stars if the divisor lost the drawer
  EXPECT_FLOAT_EQ(_controller->_pCurrentAveragePathScore(), 125.0f);
}

// A rating table shorter than the level list: the level still completes with
// three stars, and the missing entry is named in an error.
TEST_F(StarRatingTest, ALevelPastTheTableEarnsThreeStarsWithAClearError) {
  for (int i = 0; i < 4; ++i) _controller->IncrementLevelIndex();
  AddDrawer(LineAtAngle(90, 16));  // 360: one star by the first level's thresholds
  FindDrawers();
  EXPECT_EQ(RateCompletedLevel(), 3);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "none for level 5"));
}

// After a game over the score is multiplied by (1 + points left) / total
// in whole numbers: 0 once any point was passed.
TEST_F(StarRatingTest, AGameOverReducesTheScoreUnlessNoPointWasPassed) {
  LineDrawer* drawer = AddDrawer(LineAtAngle(90, 16));  // 360
  FindDrawers();
  GameController::_OnMoveForkLift().Raise();
  GameController::_OnGameOver().Raise();
  EXPECT_EQ(_controller->_pLastNumStars(), 1);  // nothing passed: 360 stays
  GameController::_OnMoveForkLift().Raise();
  drawer->RemoveFirstLinePosition();
  GameController::_OnGameOver().Raise();
  EXPECT_EQ(_controller->_pLastNumStars(), 3);
  EXPECT_FLOAT_EQ(_controller->_pCurrentAveragePathScore(), 100.0f);  // 0, clamped up to good
}

// Praise comes through the path drawers' hook: deserved praise replays the
// symbol, at most once per second of game time.
TEST_F(StarRatingTest, DeservedPraiseReplaysTheSymbolAtMostOncePerSecond) {
  _rating->_levelRatingRangesData = {{0.0f, 0.0f}};
  LineDrawer* drawer = AddDrawer(LineAtAngle(90, 2));  // far from the praise band
  FindDrawers();
  StepSeconds(2.0);
  PathFeedback::ShowPositiveFeedbackIfDeserved();
  StepFrames(10);
  EXPECT_EQ(_praiseText->color().a, 0.0f) << "undeserved praise was shown";

  // One point at 45 degrees: a measure of about 1.17 times the scale.
  drawer->_pLine()->SetPositions(LineAtAngle(45, 1));
  PathFeedback::ShowPositiveFeedbackIfDeserved();
  StepFrames(30);
  EXPECT_GT(_praiseText->color().a, 0.9f);
  PathFeedback::ShowPositiveFeedbackIfDeserved();  // 0.5 s later: not replayed
  StepSeconds(1.6);  // the first showing has faded out by now
  EXPECT_EQ(_praiseText->color().a, 0.0f) << "praise was replayed within a second";
  PathFeedback::ShowPositiveFeedbackIfDeserved();
  StepFrames(30);
  EXPECT_GT(_praiseText->color().a, 0.9f);
}

// Thresholds come from the asset at the rating system's first frame; an
// empty asset keeps the list set in the scene.
TEST_F(StarRatingTest, TheTableIsTakenFromANonEmptyAsset) {
  auto* asset = engine::ScriptableObject::CreateInstance<LevelRatingData>();
  asset->_levels = {{12.0f, 7.0f}, {20.0f, 10.0f}};
  _rating->_levelRatingsFile = asset;
  _rating->LoadLevelData();
  EXPECT_EQ(_rating->GetGoodScoreForLevel(1), 10.0f);
  EXPECT_EQ(_rating->GetBadScoreForLevel(0), 12.0f);
  EXPECT_EQ(_rating->GetGoodScoreForLevel(2), 0.0f);
  EXPECT_EQ(_rating->GetBadScoreForLevel(-1), 0.0f);  // a tampered index reads no thresholds
  auto* empty = engine::ScriptableObject::CreateInstance<LevelRatingData>();
  _rating->_levelRatingsFile = empty;
  _rating->LoadLevelData();
  EXPECT_EQ(_rating->_levelRatingRangesData.size(), 2u);
}

// Every shipped level has thresholds in the shipped table (good below bad)
// and a reference solution that expects its stars, so that CI checks them.
class ShippedRatingTableTest : public engine::testing::EngineTest {};

TEST_F(ShippedRatingTableTest, EveryLevelHasThresholdsAndItsReferenceSolutionExpectsStars) {
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  std::vector<std::string> levels;
  for (const std::string& scene : engine::SceneManager::BuildScenes())
    if (scene.rfind("ZerkLevel", 0) == 0) levels.push_back(scene);
  ASSERT_FALSE(levels.empty());
  const LevelRatingData* table = engine::Resources::Load<LevelRatingData>("LevelRatings");
  ASSERT_NE(table, nullptr);
  ASSERT_GE(table->_levels.size(), levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i]);
    EXPECT_LT(table->_levels[i]._goodScore, table->_levels[i]._badScore);
    const std::filesystem::path file =
        std::filesystem::path(engine::Paths::ContentPath()) / "levels" / (levels[i] + ".solution.json");
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    const nlohmann::json solution = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(solution.contains("expect"));
    EXPECT_TRUE(solution["expect"].value("stars", nlohmann::json()).is_number_integer());
  }
}

}  // namespace

namespace gameflow {
namespace {

// The shipped title scene gives the level sequencer its rating table and a
// praise symbol that shows when replayed.
class ShippedPraiseTest : public GameFlowTest {};

TEST_F(ShippedPraiseTest, TheSequencerHasTheShippedTableAndAVisiblePraiseSymbol) {
  StartGame();
  LevelController* controller = LevelController::_pInstance();
  ASSERT_NE(controller->_ratingSystem.Get(), nullptr);
  EXPECT_GE(controller->_ratingSystem->_levelRatingRangesData.size(), 3u);
  FadeInUpandOut* praise = controller->_feedbackSymbol.Get();
  ASSERT_NE(praise, nullptr);
  ASSERT_NE(praise->_textWorldSpace.Get(), nullptr);
  EXPECT_EQ(praise->_textWorldSpace->color().a, 0.0f);  // hidden until deserved
  praise->Reset();
  StepFrames(30);
  EXPECT_GT(praise->_textWorldSpace->color().a, 0.9f);
  EXPECT_TRUE(praise->_textWorldSpace->isActiveAndEnabled());
}

}  // namespace
}  // namespace gameflow
