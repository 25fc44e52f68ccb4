// A level that ships as a bundle file instead of its scene file: packed from
// the shipped content by the bundle tool, loaded by the game's own scene
// loading and played through the level runner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/Content.h"
#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"
#include "runner/LevelRunner.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShipped = WAREHOUSE_CONTENT_DIR;

class BundledLevelTest : public engine::testing::EngineTest {
 protected:
  // A copy of the shipped content whose first level is only a bundle.
  void SetUp() override {
    EngineTest::SetUp();
    _content = dataFolder() / "content";
    fs::copy(kShipped, _content, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(_content / "scenes" / "ZerkLevel1.scene.json"));
    const std::string command = "python3 '" + (kShipped.parent_path() / "tools" / "pack_bundle.py").string() +
                                "' ZerkLevel1 --content '" + kShipped.string() + "' --out '" + _content.string() +
                                "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(fs::is_regular_file(Bundle()));
    engine::Paths::SetContentPath(_content.string());
    engine::Content::Initialise();
  }
  fs::path Bundle() const { return _content / "Android" / "ZerkLevel1.assetbundle"; }
  bool Play(LevelRunner::Outcome& outcome, std::string& error) {
    LevelRunner::Options options;
    options.level = 1;
    options.solution = kShipped / "levels" / "ZerkLevel1.solution.json";
    return LevelRunner::Play(options, outcome, error);
  }
  fs::path _content;
};

TEST_F(BundledLevelTest, TheReferenceSolutionCompletesTheLevelFromItsBundle) {
  std::string error;
  const std::optional<Solution> solution = Solution::Load(kShipped / "levels" / "ZerkLevel1.solution.json", error);
  ASSERT_TRUE(solution) << error;
  ASSERT_TRUE(solution->expect.stars.has_value());

  LevelRunner::Outcome outcome;
  ASSERT_TRUE(Play(outcome, error)) << error;
  EXPECT_EQ(outcome.state, "LEVEL_COMPLETE");
  EXPECT_EQ(outcome.stars, solution->expect.stars);
  EXPECT_TRUE(outcome.Matches(solution->expect));
  // The build's scene list takes the bundle in place of the scene file.
  EXPECT_FALSE(log().Contains(engine::LogType::Error, "no scene file"));
}

TEST_F(BundledLevelTest, ACorruptBundleIsRefusedAndTheLevelNeverStarts) {
  std::string bytes;
  {
    std::ifstream in(Bundle(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(Bundle(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  LevelRunner::Outcome outcome;
  std::string error;
  EXPECT_FALSE(Play(outcome, error));
  EXPECT_NE(error.find("ZerkLevel1"), std::string::npos) << error;
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "was refused"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Scene \"ZerkLevel1\" could not be read from its bundle"));
}

}  // namespace
