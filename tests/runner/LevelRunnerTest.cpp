#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "gameplay/level/GameController.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/warehouse/Box.h"
#include "runner/LevelRunner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

namespace fs = std::filesystem;

fs::path ShippedContent() { return fs::path(engine::Paths::ContentPath()); }

class LevelRunnerTest : public engine::testing::EngineTest {
 protected:
  LevelRunner::Outcome Play(int level, const fs::path& solution) {
    LevelRunner::Options options;
    options.level = level;
    options.solution = solution;
    LevelRunner::Outcome outcome;
    std::string error;
    EXPECT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
    return outcome;
  }
};

// Every failure kind the shipped levels can show, and each reference
// solution, played through the runner: the outcome is the one the rules
// give, and every objective's count agrees with it.
TEST_F(LevelRunnerTest, ShippedSolutionsEndAsTheRulesSay) {
  const struct {
    int level;
    const char* file;
    const char* state;
    const char* cause;
    int stars;  // 0: none (the level did not complete)
    // One mark per objective in the level's order: '+' delivered in full, '-' short.
    const char* delivered;
  } cases[] = {
      {1, "ZerkLevel1.solution.json", "LEVEL_COMPLETE", nullptr, 3, "+"},
      {2, "ZerkLevel2.solution.json", "LEVEL_COMPLETE", nullptr, 3, "++"},
      {3, "ZerkLevel3.solution.json", "LEVEL_COMPLETE", nullptr, 3, "+++"},
      {4, "ZerkLevel4.solution.json", "LEVEL_COMPLETE", nullptr, 3, "+"},
      {5, "ZerkLevel5.solution.json", "LEVEL_COMPLETE", nullptr, 3, "+"},
      {6, "ZerkLevel6.solution.json", "LEVEL_COMPLETE", nullptr, 3, "++"},
      {7, "ZerkLevel7.solution.json", "LEVEL_COMPLETE", nullptr, 3, "+++"},
      // The paths cross: the red forklift's two pickups let the blue one pass first.
      {8, "ZerkLevel8.solution.json", "LEVEL_COMPLETE", nullptr, 3, "++"},
      // The blue and green paths cross: the green forklift's first pickup lets the blue one pass.
      {9, "ZerkLevel9.solution.json", "LEVEL_COMPLETE", nullptr, 3, "+++"},
      // The blue forklift starts behind the red one and goes round by the south aisle.
      {10, "ZerkLevel10.solution.json", "LEVEL_COMPLETE", nullptr, 3, "+++"},
      // Every lane swerves round its own hazard between the two stacks.
      {11, "ZerkLevel11.solution.json", "LEVEL_COMPLETE", nullptr, 3, "++++"},
      // Two followers go round by their own aisles; two lanes swerve round an explosive box and an oil slick.
      {12, "ZerkLevel12.solution.json", "LEVEL_COMPLETE", nullptr, 3, "++++"},
      // First play: the drawing waits out the tutorial's first demonstration.
      {1, "ZerkLevel1.tutorial.solution.json", "LEVEL_COMPLETE", nullptr, 3, "+"},
      {1, "ZerkLevel1.fail-bounds.json", "GAME_OVER", "BOUNDS", 0, "-"},
      {1, "ZerkLevel1.fail-invalid-path.json", "GAME_OVER", "INVALID_PATH", 0, "-"},
      {1, "ZerkLevel1.fail-too-few-boxes.json", "GAME_OVER", "TOO_FEW_BOXES", 0, "-"},
      // Turned north into the first stack, the red forklift meets its shelving head-on.
      {1, "ZerkLevel1.fail-shelf-head-on.json", "GAME_OVER", "SHELF_HEAD_ON", 0, "-"},
      {2, "ZerkLevel2.fail-forklift-crash.json", "GAME_OVER", "FORKLIFT_CRASH", 0, "--"},
      {4, "ZerkLevel4.fail-shelf-head-on.json", "GAME_OVER", "SHELF_HEAD_ON", 0, "-"},
      {5, "ZerkLevel5.fail-explosive.json", "GAME_OVER", "EXPLOSIVE", 0, "-"},
      // Driven straight down its lane, the red forklift meets the shelving there head-on.
      {6, "ZerkLevel6.fail-shelf-head-on.json", "GAME_OVER", "SHELF_HEAD_ON", 0, "--"},
      // Driven across the oil slick, the red forklift spins and slides off the floor.
      {7, "ZerkLevel7.fail-oil-slick.json", "GAME_OVER", "BOUNDS", 0, "-++"},
      // The same slick met on the way to both red stacks; tapping the forklift ends the spin.
      {7, "ZerkLevel7.oil-slick-recovered.json", "LEVEL_COMPLETE", nullptr, 3, "+++"},
      // The straight diagonal to the red conveyor runs into an explosive box.
      {8, "ZerkLevel8.fail-explosive.json", "GAME_OVER", "EXPLOSIVE", 0, "--"},
      // Without that pickup the green forklift reaches the crossing with the blue one.
      {9, "ZerkLevel9.fail-forklift-crash.json", "GAME_OVER", "FORKLIFT_CRASH", 0, "---"},
      // Following the red forklift down its aisle, the blue one runs into it.
      {10, "ZerkLevel10.fail-forklift-crash.json", "GAME_OVER", "FORKLIFT_CRASH", 0, "---"},
      // Driven straight, the green forklift meets the shelving in its lane head-on.
      {11, "ZerkLevel11.fail-shelf-head-on.json", "GAME_OVER", "SHELF_HEAD_ON", 0, "----"},
      // Driven across the oil slick, the blue forklift spins and slides off the floor.
      {11, "ZerkLevel11.fail-oil-slick.json", "GAME_OVER", "BOUNDS", 0, "+-++"},
      // Driven straight down the south aisle, the blue forklift hits the explosive box there.
      {12, "ZerkLevel12.fail-explosive.json", "GAME_OVER", "EXPLOSIVE", 0, "----"},
      // Following the green forklift down its aisle, the yellow one runs into it.
      {12, "ZerkLevel12.fail-forklift-crash.json", "GAME_OVER", "FORKLIFT_CRASH", 0, "----"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TearDown();
    SetUp();
    const LevelRunner::Outcome outcome = Play(c.level, ShippedContent() / "levels" / c.file);
    EXPECT_EQ(outcome.state, c.state);
    EXPECT_STREQ(outcome.cause ? LevelEndCauseText(*outcome.cause) : "", c.cause ? c.cause : "");
    EXPECT_EQ(outcome.stars.value_or(0), c.stars);
    ASSERT_EQ(outcome.delivered.size(), std::strlen(c.delivered));
    for (size_t i = 0; i < outcome.delivered.size(); ++i) {
      const LevelRunner::Delivered& d = outcome.delivered[i];
      if (c.delivered[i] == '+') {
        EXPECT_GE(d.count, d.required) << "colour " << d.colour;
      } else {
        EXPECT_LT(d.count, d.required) << "colour " << d.colour;
      }
    }
  }
}

// The taps of a solution reach the forklift as a finger's presses: the red
// forklift of the recovered oil-slick solution spins and is tapped out of
// it; without the taps the same paths slide it off the floor.
TEST_F(LevelRunnerTest, TapsEndASpinOnOilAndTheForkliftDrivesOn) {
  const fs::path recovered = ShippedContent() / "levels" / "ZerkLevel7.oil-slick-recovered.json";
  std::ifstream in(recovered);
  nlohmann::json untapped = nlohmann::json::parse(in);
  ASSERT_TRUE(untapped.contains("taps"));
  untapped.erase("taps");
  const struct {
    bool tapped;
    const char* state;
  } cases[] = {{true, "LEVEL_COMPLETE"}, {false, "GAME_OVER"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tapped ? "tapped" : "untapped");
    TearDown();
    SetUp();
    const fs::path withoutTaps = dataFolder() / "untapped.json";
    std::ofstream(withoutTaps) << untapped.dump();
    LevelRunner::Options options;
    options.level = 7;
    options.solution = c.tapped ? recovered : withoutTaps;
    bool spun = false;
    bool recoveredFromSpin = false;
    options.onFrame = [&](int, double) {
      for (const ForkLift* forkLift : engine::FindObjectsOfType<ForkLift>()) {
        if (forkLift->GetName() != "ForkLiftRed") continue;
        spun = spun || forkLift->_pState() == ForkLift::EState::SPIN;
        recoveredFromSpin = recoveredFromSpin || forkLift->_pState() == ForkLift::EState::CONTROL_SPIN;
      }
    };
    LevelRunner::Outcome outcome;
    std::string error;
    ASSERT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
    EXPECT_TRUE(spun);
    EXPECT_EQ(recoveredFromSpin, c.tapped);
    EXPECT_EQ(outcome.state, c.state);
  }
}

// Every reference solution ends as its file expects when the FAST button is
// held from the moment the forklifts set off, and when it is held only once
// every forklift has its boxes; held, it shortens the level.
TEST_F(LevelRunnerTest, ReferenceSolutionsEndTheSameWithFastHeld) {
  std::vector<fs::path> references;
  for (const fs::directory_entry& entry : fs::directory_iterator(ShippedContent() / "levels"))
    if (entry.path().filename().string().ends_with(".solution.json")) references.push_back(entry.path());
  std::sort(references.begin(), references.end());
  ASSERT_GE(references.size(), 13u);
  for (const fs::path& file : references) {
    SCOPED_TRACE(file.filename().string());
    const int level = std::stoi(file.filename().string().substr(std::strlen("ZerkLevel")));
    std::string error;
    const std::optional<Solution> solution = Solution::Load(file, error);
    ASSERT_TRUE(solution) << error;
    uint64_t plainFrames = 0;
    for (const LevelRunner::EFastHold fast :
         {LevelRunner::EFastHold::NEVER, LevelRunner::EFastHold::FROM_SET_OFF, LevelRunner::EFastHold::AFTER_PICKUPS}) {
      SCOPED_TRACE(static_cast<int>(fast));
      TearDown();
      SetUp();
      LevelRunner::Options options;
      options.level = level;
      options.solution = file;
      options.fast = fast;
      LevelRunner::Outcome outcome;
      ASSERT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
      EXPECT_TRUE(outcome.Matches(solution->expect)) << outcome.ToLine();
      if (fast == LevelRunner::EFastHold::NEVER)
        plainFrames = outcome.frames;
      else
        EXPECT_LT(outcome.frames, plainFrames);
    }
  }
}

// The first level's own paths drawn as a hand draws them: the shipped rating
// table keeps a careful path at three stars, the straight line to the
// conveyor and a detour to the south at two, and a path bent through the
// stacks' centres at one; the runner refuses a file whose expected stars
// differ from the ones earned.
TEST_F(LevelRunnerTest, LessDirectPathsEarnFewerStarsFromTheShippedTable) {
  const struct {
    const char* points;
    int stars;
  } cases[] = {
      {"[[-12.0, -6.0], [7.0, -6.0], [7.0, -3.6]]", 3},
      {"[[-12.0, -6.0], [7.0, -5.6], [7.0, -3.6]]", 3},
      {"[[-12.0, -6.0], [7.0, -3.6]]", 2},
      // Past both stacks, then a detour to the south before the conveyor.
      {"[[-12.0, -6.0], [2.0, -6.0], [3.0, -9.0], [7.0, -9.0], [7.0, -3.6]]", 2},
      {"[[-12.0, -6.0], [-5.0, -4.0], [1.0, -4.0], [7.0, -3.6]]", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    TearDown();
    SetUp();
    const fs::path file = dataFolder() / "solution.json";
    std::ofstream(file) << R"({"expect": {"state": "LEVEL_COMPLETE", "stars": )" << c.stars
                        << R"(}, "paths": [{"forklift": "ForkLiftRed", "after_seconds": 0.5, "points": )" << c.points
                        << "}]}";
    const LevelRunner::Outcome outcome = Play(1, file);
    EXPECT_EQ(outcome.state, "LEVEL_COMPLETE");
    EXPECT_EQ(outcome.stars.value_or(0), c.stars);
    Solution::Expect other;
    other.state = "LEVEL_COMPLETE";
    other.stars = c.stars % 3 + 1;
    EXPECT_FALSE(outcome.Matches(other));
  }
}

TEST_F(LevelRunnerTest, TheSameSolutionGivesTheSameLineEveryRun) {
  const fs::path file = ShippedContent() / "levels" / "ZerkLevel3.solution.json";
  const std::string first = Play(3, file).ToLine();
  TearDown();
  SetUp();
  const std::string second = Play(3, file).ToLine();
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("\"frames\": "), std::string::npos);
}

// On the first level the red forklift takes StackA's red box, then StackB's.
// At its conveyor both leave the forks at once; the newest lands on the belt
// after its 0.5 s flight, the other waits 0.6 s more, so it is still on its
// way when the level completes 1 s after the hand-over.
TEST_F(LevelRunnerTest, UnloadingSendsTheNewestBoxFirstAndTheNextLater) {
  LevelRunner::Options options;
  options.level = 1;
  options.solution = ShippedContent() / "levels" / "ZerkLevel1.solution.json";
  double handOver = -1, newestOnBelt = -1, olderOnBelt = -1, end = -1;
  std::vector<std::string> pickupOrder;
  bool carried = false;
  options.onFrame = [&](int, double) {
    const double now = engine::Time::time();
    end = now;
    for (ForkLift* forkLift : engine::FindObjectsOfType<ForkLift>()) {
      if (!forkLift->_pCollectedBoxes().empty()) carried = true;
      if (carried && handOver < 0 && forkLift->_pCollectedBoxes().empty()) handOver = now;
    }
    for (Box* box : engine::FindObjectsOfType<Box>()) {
      const std::string& name = box->GetName();
      if (box->_pState() == Box::EState::FORKLIFT &&
          std::find(pickupOrder.begin(), pickupOrder.end(), name) == pickupOrder.end())
        pickupOrder.push_back(name);
      if (box->_pState() != Box::EState::CONVEYOR) continue;
      if (name == "StackBBox1" && newestOnBelt < 0) newestOnBelt = now;
      if (name == "StackABox2" && olderOnBelt < 0) olderOnBelt = now;
    }
  };
  LevelRunner::Outcome outcome;
  std::string error;
  ASSERT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
  EXPECT_EQ(outcome.state, "LEVEL_COMPLETE");
  ASSERT_EQ(pickupOrder, (std::vector<std::string>{"StackABox2", "StackBBox1"}));
  ASSERT_GT(handOver, 0);
  EXPECT_NEAR(newestOnBelt - handOver, 0.5, 2.5 / 60.0);
  EXPECT_LT(olderOnBelt, 0);  // still flying: it left 0.6 s after the newest
  EXPECT_NEAR(end - handOver, 1.0, 2.5 / 60.0);
}

// A level played with fewer paths than forklifts never starts driving: it
// ends at the time limit, not by hanging the runner.
TEST_F(LevelRunnerTest, ALevelThatNeitherEndsNorFailsTimesOut) {
  LevelRunner::Options options;
  options.level = 2;
  options.solution = ShippedContent() / "levels" / "ZerkLevel1.solution.json";
  options.timeLimitSeconds = 5;
  LevelRunner::Outcome outcome;
  std::string error;
  ASSERT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
  EXPECT_EQ(outcome.state, "TIMEOUT");
  EXPECT_FALSE(outcome.cause.has_value());
}

// A copy of the shipped content with one level scene replaced.
class BrokenLevelTest : public LevelRunnerTest {
 protected:
  void UseLevel(const std::string& sceneText) {
    const fs::path root = dataFolder() / "content";
    fs::create_directories(root / "scenes");
    fs::copy(ShippedContent() / "templates", root / "templates", fs::copy_options::recursive);
    // The runner starts the game from its boot scene and title, as a player does.
    for (const char* scene : {"Boot", "FrontEnd"})
      fs::copy_file(ShippedContent() / "scenes" / (std::string(scene) + ".scene.json"),
                    root / "scenes" / (std::string(scene) + ".scene.json"));
    std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["Boot", "FrontEnd", "ZerkLevel1"]})";
    std::ofstream(root / "scenes" / "ZerkLevel1.scene.json") << sceneText;
    _solution = dataFolder() / "solution.json";
    std::ofstream(_solution) << R"({"expect": {"state": "LEVEL_COMPLETE"},
      "paths": [{"forklift": "ForkLiftRed", "points": [[0, 0], [3, 0]]}]})";
    engine::Paths::SetContentPath(root.string());
    engine::Content::Initialise();
  }
  std::string Refusal() {
    LevelRunner::Options options;
    options.level = 1;
    options.solution = _solution;
    LevelRunner::Outcome outcome;
    std::string error;
    EXPECT_FALSE(LevelRunner::Play(options, outcome, error));
    return error;
  }
  fs::path _solution;
};

std::string Scene(const std::string& levelData, bool withGround = true) {
  std::string objects = R"([
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 20, -20], "rotation": [45, 0, 0]},
     "components": [{"type": "Camera"}]},
    {"name": "ForkLiftRed", "template": "ForkLift", "components": [{"type": "ForkLift", "id": 100, "fields": {"_colour": "RED"}}]},
    {"name": "PathRed", "components": [{"type": "LineRenderer"}, {"type": "LineDrawer", "id": 110}]},
    {"name": "ConveyorRed", "template": "Conveyor", "transform": {"position": [6, 0, 0]}, "components": [{"type": "Conveyor", "id": 120}]},
    {"name": "ShowInGameScreen", "components": [{"type": "ScreenFlowInit", "fields": {"_screenName": "ScreenInGame"}}]},
    {"name": "GameController", "components": [{"type": "GameController", "fields": {"_levelData": )" +
                        levelData + R"(}}]})";
  if (withGround)
    objects += R"(, {"name": "Ground", "layer": 8, "components": [{"type": "BoxCollider", "fields": {"size": [50, 1, 50], "center": [0, -0.5, 0]}}]})";
  return "{\"objects\": " + objects + "]}";
}

TEST_F(BrokenLevelTest, ALevelLackingWhatTheControllerReadsIsRefusedByName) {
  const std::string full =
      R"([{"_boxColour": "RED", "_requiredBoxes": 1, "_forkLift": {"ref": 100}, "_lineDrawer": {"ref": 110}, "_conveyor": {"ref": 120}}])";
  const struct {
    std::string scene;
    const char* missing;
  } cases[] = {
      {Scene("[]"), "no level data"},
      {Scene(R"([{"_boxColour": "RED", "_requiredBoxes": 1, "_forkLift": {"ref": 100}, "_lineDrawer": {"ref": 110}}])"),
       "_levelData[0] has no conveyor"},
      {Scene(R"([{"_boxColour": "RED", "_requiredBoxes": 1, "_lineDrawer": {"ref": 110}, "_conveyor": {"ref": 120}}])"),
       "forklift 'ForkLiftRed' has no objective"},
      {Scene(full, false), "no ground"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    TearDown();
    SetUp();
    UseLevel(c.scene);
    const std::string error = Refusal();
    EXPECT_NE(error.find("ZerkLevel1.scene.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.missing), std::string::npos) << error;
  }
}

// A level file that is truncated, no scene at all or far too large: the
// runner refuses it at once, naming the file and what is wrong with it.
TEST_F(BrokenLevelTest, AMalformedTruncatedOrOversizedLevelFileIsRefusedNamingIt) {
  const struct {
    std::string scene;
    const char* reason;
  } cases[] = {
      {R"({"objects": [{"name": "Main Camera", "components": [{"type": "Cam)", "malformed JSON"},
      {"[1, 2, 3]", "ZerkLevel1"},
      {"{\"objects\": " + std::string(100000, '[') + std::string(100000, ']') + "}", "nested more than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    TearDown();
    SetUp();
    UseLevel(c.scene);
    const std::string error = Refusal();
    EXPECT_NE(error.find("ZerkLevel1"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_LT(engine::Time::time(), 30.0) << "the runner waited for the level instead of refusing it";
  }
}

// Played as the game plays it (no runner), a refused level goes back to the
// title scene instead of hanging.
TEST_F(BrokenLevelTest, TheGameLeavesARefusedLevelForTheTitle) {
  UseLevel(Scene("[]"));
  const fs::path root = dataFolder() / "content";
  std::ofstream(root / "scenes" / "FrontEnd.scene.json") << R"({"objects": [{"name": "Title"}]})";
  std::ofstream(root / "scenes" / "build.json", std::ios::trunc) << R"({"scenes": ["FrontEnd", "ZerkLevel1"]})";
  engine::Content::Initialise();
  engine::SceneManager::LoadScene("ZerkLevel1");
  StepFrames(10);
  ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "FrontEnd");
  EXPECT_FALSE(GameController::_pExists());
}

TEST_F(BrokenLevelTest, ASolutionNamingAnUnknownForkliftIsRefused) {
  UseLevel(Scene(
      R"([{"_boxColour": "RED", "_requiredBoxes": 1, "_forkLift": {"ref": 100}, "_lineDrawer": {"ref": 110}, "_conveyor": {"ref": 120}}])"));
  std::ofstream(_solution, std::ios::trunc) << R"({"expect": {"state": "GAME_OVER"},
      "paths": [{"forklift": "ForkLiftPink", "points": [[0, 0], [3, 0]]}]})";
  const std::string error = Refusal();
  EXPECT_NE(error.find("ForkLiftPink"), std::string::npos) << error;
  EXPECT_NE(error.find(_solution.string()), std::string::npos) << error;
}

// Levels that break only the authoring rules (an objective of no boxes, two
// objectives of one colour, an objective in another colour than its
// forklift) are played as any level is: the game reaches their objectives
// and the forklifts wait for their paths. The authoring check keeps them
// out of the build.
TEST_F(BrokenLevelTest, LevelsBreakingOnlyTheAuthoringRulesArePlayed) {
  const std::string second =
      R"({"name": "ForkLiftBlue", "template": "ForkLift", "transform": {"position": [0, 0, -6]},
           "components": [{"type": "ForkLift", "id": 200, "fields": {"_colour": "BLUE"}}]},
         {"name": "PathBlue", "components": [{"type": "LineRenderer"}, {"type": "LineDrawer", "id": 210}]},
         {"name": "ConveyorBlue", "template": "Conveyor", "transform": {"position": [6, 0, -6]},
          "components": [{"type": "Conveyor", "id": 220}]}, )";
  auto objective = [](const char* colour, int required, int ids) {
    return std::string(R"({"_boxColour": ")") + colour + R"(", "_requiredBoxes": )" + std::to_string(required) +
           R"(, "_forkLift": {"ref": )" + std::to_string(ids) + R"(}, "_lineDrawer": {"ref": )" +
           std::to_string(ids + 10) + R"(}, "_conveyor": {"ref": )" + std::to_string(ids + 20) + "}}";
  };
  const struct {
    const char* name;
    std::string scene;
  } cases[] = {
      {"an objective of no boxes", Scene("[" + objective("RED", 0, 100) + "]")},
      {"two objectives of one colour", [&] {
         std::string scene = Scene("[" + objective("RED", 1, 100) + ", " + objective("RED", 1, 200) + "]");
         return scene.insert(scene.find(R"({"name": "ShowInGameScreen")"), second);
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UseLevel(c.scene);
    std::ofstream(_solution, std::ios::trunc) << R"({"expect": {"state": "TIMEOUT"}, "paths": []})";
    LevelRunner::Options options;
    options.level = 1;
    options.solution = _solution;
    options.timeLimitSeconds = 1;
    LevelRunner::Outcome outcome;
    std::string error;
    ASSERT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
    EXPECT_EQ(outcome.state, "TIMEOUT");
  }
}

// The Parts' counting for such levels: a delivered box counts towards the
// first objective of its colour only, and an objective of no boxes is met
// by its first delivery, not before.
TEST_F(LevelRunnerTest, DeliveriesCountTowardsTheFirstObjectiveOfTheirColour) {
  engine::GameObject* go = engine::GameObject::Create("GameController");
  GameController* controller = go->AddComponent<GameController>();
  controller->_levelData.resize(3);
  controller->_levelData[0]._boxColour = Box::EBoxColour::RED;
  controller->_levelData[0]._requiredBoxes = 1;
  controller->_levelData[1]._boxColour = Box::EBoxColour::RED;
  controller->_levelData[1]._requiredBoxes = 1;
  controller->_levelData[2]._boxColour = Box::EBoxColour::BLUE;
  controller->_levelData[2]._requiredBoxes = 0;
  EXPECT_FALSE(controller->_levelData[2]._hasCollectedRequiredBoxes);
  Box* red = engine::GameObject::Create("Red")->AddComponent<Box>();
  red->_colour = Box::EBoxColour::RED;
  Box* blue = engine::GameObject::Create("Blue")->AddComponent<Box>();
  blue->_colour = Box::EBoxColour::BLUE;
  controller->AddCollectedBox(red);
  controller->AddCollectedBox(red);
  controller->AddCollectedBox(blue);
  EXPECT_EQ(controller->_levelData[0]._numCollectedBoxes, 2);
  EXPECT_EQ(controller->_levelData[1]._numCollectedBoxes, 0);
  EXPECT_FALSE(controller->_levelData[1]._hasCollectedRequiredBoxes);
  EXPECT_TRUE(controller->_levelData[2]._hasCollectedRequiredBoxes);
}

// A press that picks no forklift ends the run at once, naming the forklift,
// and a path too long to play is refused before a point of it is made.
TEST_F(BrokenLevelTest, APressMissingItsForkliftAndAnEndlessPathAreRefusedAtOnce) {
  UseLevel(Scene(
      R"([{"_boxColour": "RED", "_requiredBoxes": 1, "_forkLift": {"ref": 100}, "_lineDrawer": {"ref": 110}, "_conveyor": {"ref": 120}}])"));
  std::string zigzag;
  for (int i = 0; i < 2000; ++i) zigzag += std::string(i ? ", " : "") + (i % 2 ? "[9000, 9000]" : "[-9000, -9000]");
  const struct {
    std::string solution;
    const char* reason;
  } cases[] = {
      {R"({"expect": {"state": "LEVEL_COMPLETE"}, "paths": [{"forklift": "ForkLiftRed", "points": [[-20, 15], [3, 0]]}]})",
       "did not start a path for forklift 'ForkLiftRed'"},
      {R"({"expect": {"state": "LEVEL_COMPLETE"}, "paths": [{"forklift": "ForkLiftRed", "points": [)" + zigzag + "]}]}",
       "more than 100000"},
      {R"({"expect": {"state": "LEVEL_COMPLETE"}, "paths": [{"forklift": "ForkLiftRed", "points": [[0, 0], [3, 0]]}],
          "taps": [{"forklift": "ForkLiftPink"}]})",
       "taps[0] names forklift 'ForkLiftPink'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::ofstream(_solution, std::ios::trunc) << c.solution;
    const std::string error = Refusal();
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(_solution.string()), std::string::npos) << error;
    // Within the seconds the level takes to show, far from the time limit.
    EXPECT_LT(engine::Time::time(), 30.0);
    TearDown();
    SetUp();
    UseLevel(Scene(
        R"([{"_boxColour": "RED", "_requiredBoxes": 1, "_forkLift": {"ref": 100}, "_lineDrawer": {"ref": 110}, "_conveyor": {"ref": 120}}])"));
  }
}

TEST(SolutionTest, MalformedFilesAreRefusedWithTheReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"{", "not valid JSON"},
      {"[]", "top level"},
      {R"({"paths": []})", "\"expect\""},
      {R"({"expect": {"state": "WON"}, "paths": []})", "expect.state"},
      // A cause is one the game gives, spelt as the game prints it.
      {R"({"expect": {"state": "GAME_OVER", "cause": "GREMLINS"}, "paths": []})",
       "\"expect.cause\" must be one of BOUNDS, FORKLIFT_CRASH, SHELF_HEAD_ON, SHELF_HIT_BY_BOX, EXPLOSIVE, "
       "INVALID_PATH, TOO_FEW_BOXES, not \"GREMLINS\""},
      {R"({"expect": {"state": "GAME_OVER", "cause": "bounds"}, "paths": []})", "not \"bounds\""},
      {R"({"expect": {"state": "GAME_OVER", "cause": "UNKNOWN"}, "paths": []})", "not \"UNKNOWN\""},
      {R"({"expect": {"state": "GAME_OVER", "cause": 1}, "paths": []})", "expect.cause"},
      {R"({"expect": {"state": "LEVEL_COMPLETE", "stars": 4}, "paths": []})", "expect.stars"},
      {R"({"expect": {"state": "GAME_OVER"}})", "\"paths\""},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [{"points": [[0, 0]]}]})", "paths[0] needs a \"forklift\""},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [{"forklift": "F", "points": []}]})", "paths[0].points"},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [{"forklift": "F", "points": [[0, "a"]]}]})", "paths[0].points"},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [{"forklift": "F", "points": [[1e30, 0]]}]})", "paths[0].points"},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [{"forklift": "F", "after_seconds": -1, "points": [[0, 0]]}]})",
       "after_seconds"},
      // A misspelt key is refused wherever it stands, not skipped.
      {R"({"expect": {"state": "LEVEL_COMPLETE", "star": 3}, "paths": []})", "expect: unknown key \"star\""},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [], "tutorail": true})", "unknown key \"tutorail\""},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [{"forklift": "F", "after": 1, "points": [[0, 0]]}]})",
       "paths[0]: unknown key \"after\""},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [], "taps": [{"forklift": "F", "times": 5}]})",
       "taps[0]: unknown key \"times\""},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [], "taps": {"forklift": "F"}})", "\"taps\" must be an array"},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [], "taps": [{"count": 5}]})", "taps[0] needs a \"forklift\""},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [], "taps": [{"forklift": "F", "count": 0}]})", "taps[0].count"},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [], "taps": [{"forklift": "F", "count": 2.5}]})", "taps[0].count"},
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [], "taps": [{"forklift": "F", "after_seconds": 1e9}]})",
       "taps[0].after_seconds"},
      // Truncated in the middle of a path.
      {R"({"expect": {"state": "GAME_OVER"}, "paths": [{"forklift": "F", "points": [[0, 0], [1,)", "not valid JSON"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Solution::Parse(c.text, error).has_value()) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  const auto good = Solution::Parse(
      R"({"expect": {"state": "GAME_OVER", "cause": "BOUNDS"}, "paths": [{"forklift": "F", "after_seconds": 1.5, "points": [[1, 2], [3, 4]]}]})",
      error);
  ASSERT_TRUE(good.has_value()) << error;
  EXPECT_EQ(good->expect.cause, ELevelEndCause::BOUNDS);
  ASSERT_EQ(good->paths.size(), 1u);
  EXPECT_DOUBLE_EQ(good->paths[0].afterSeconds, 1.5);
  EXPECT_EQ(good->paths[0].points[1], engine::Vector2(3, 4));

  const auto tapped = Solution::Parse(R"({"expect": {"state": "LEVEL_COMPLETE"}, "paths": [],
      "taps": [{"forklift": "ForkLiftRed", "after_seconds": 1.0, "count": 5}, {"forklift": "ForkLiftBlue"}]})",
                                      error);
  ASSERT_TRUE(tapped.has_value()) << error;
  ASSERT_EQ(tapped->taps.size(), 2u);
  EXPECT_EQ(tapped->taps[0].forkLift, "ForkLiftRed");
  EXPECT_DOUBLE_EQ(tapped->taps[0].afterSeconds, 1.0);
  EXPECT_EQ(tapped->taps[0].count, 5);
  EXPECT_EQ(tapped->taps[1].count, 1);
  EXPECT_DOUBLE_EQ(tapped->taps[1].afterSeconds, 0.0);
}

// Files that are no solution at all are refused without being taken in
// whole: one nested a million levels deep, one of many megabytes, a folder.
class SolutionFileTest : public engine::testing::EngineTest {};

TEST_F(SolutionFileTest, DeepHugeAndOddFilesAreRefusedNamingWhatIsWrong) {
  const fs::path deep = dataFolder() / "deep.json";
  std::ofstream(deep) << "{\"expect\": {\"state\": \"GAME_OVER\"}, \"paths\": " << std::string(1000000, '[')
                      << std::string(1000000, ']') << "}";
  const fs::path huge = dataFolder() / "huge.json";
  {
    std::ofstream out(huge);
    out << R"({"expect": {"state": "GAME_OVER"}, "paths": [{"forklift": "F", "points": [)";
    for (int i = 0; i < 400000; ++i) out << (i ? ", " : "") << "[1.000, 2.000]";
    out << "]}]}";
  }
  const fs::path folder = dataFolder() / "folder.json";
  fs::create_directories(folder);
  const struct {
    fs::path file;
    const char* reason;
  } cases[] = {
      {deep, "nested more than"},
      {huge, "more than the"},
      {folder, "folder"},
      {dataFolder() / "missing.json", "cannot be read"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Solution::Load(c.file, error).has_value()) << c.file;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << " -> " << error;
  }
}

}  // namespace
