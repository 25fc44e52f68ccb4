// A wrong box reaches a conveyor only when a forklift's own colour is not
// the colour of its objective: forklifts take boxes of their own colour
// alone, and a delivered box is wrong when it does not match the delivering
// forklift's objective. Played through the level runner on the shipped
// two-forklift level with its two objectives' colours swapped and shelving
// at the reject point, every delivery counts for the other objective, so
// all are met, while each box is thrown off its belt and brings the
// shelving down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"
#include "runner/LevelRunner.h"

namespace {

namespace fs = std::filesystem;

class ThrownWrongBoxTest : public engine::testing::EngineTest {};

TEST_F(ThrownWrongBoxTest, ABoxThrownOffItsConveyorOntoShelvingEndsTheLevelThroughTheRunner) {
  const fs::path shipped = engine::Paths::ContentPath();
  const fs::path root = dataFolder() / "content";
  fs::create_directories(root / "scenes");
  fs::copy(shipped / "templates", root / "templates", fs::copy_options::recursive);
  fs::copy(shipped / "assets", root / "assets", fs::copy_options::recursive);
  for (const char* scene : {"Boot", "FrontEnd"})
    fs::copy_file(shipped / "scenes" / (std::string(scene) + ".scene.json"),
                  root / "scenes" / (std::string(scene) + ".scene.json"));
  std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["Boot", "FrontEnd", "ZerkLevel1"]})";

  std::ifstream in(shipped / "scenes" / "ZerkLevel2.scene.json");
  nlohmann::json level = nlohmann::json::parse(in);
  nlohmann::json* controller = nullptr;
  nlohmann::json* reject = nullptr;
  for (nlohmann::json& object : level["objects"]) {
    if (object.value("name", "") == "GameController") controller = &object;
    if (object.value("name", "").rfind("RejectPoint", 0) == 0) reject = &object;
  }
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(reject, nullptr);
  nlohmann::json& data = (*controller)["components"][0]["fields"]["_levelData"];
  ASSERT_EQ(data.size(), 2u);
  std::swap(data[0]["_boxColour"], data[1]["_boxColour"]);
  const nlohmann::json at = (*reject)["transform"]["position"];
  level["objects"].push_back({{"name", "CollapseController"},
                              {"components", {{{"type", "CollapseController"},
                                               {"fields", {{"_dontDestroyOnLoad", false}, {"_allowBeingDestroyed", true}}}}}}});
  level["objects"].push_back(
      {{"name", "ShelvingReject"},
       {"transform", {{"position", {at[0], at[1], at[2].get<double>() - 1.0}}}},
       {"children", {{{"name", "ShelvingRejectUnit"}, {"template", "CollapsibleShelving"},
                      {"transform", {{"position", {0, 0, 1}}}}}}}});
  std::ofstream(root / "scenes" / "ZerkLevel1.scene.json") << level.dump();
  engine::Paths::SetContentPath(root.string());
  engine::Content::Initialise();

  LevelRunner::Options options;
  options.level = 1;
  options.solution = shipped / "levels" / "ZerkLevel2.solution.json";
  LevelRunner::Outcome outcome;
  std::string error;
  ASSERT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
  EXPECT_EQ(outcome.state, "GAME_OVER");
  EXPECT_EQ(outcome.cause, ELevelEndCause::SHELF_HIT_BY_BOX);
  ASSERT_EQ(outcome.delivered.size(), 2u);
  for (const LevelRunner::Delivered& d : outcome.delivered) EXPECT_GE(d.count, d.required) << "colour " << d.colour;
}

}  // namespace
