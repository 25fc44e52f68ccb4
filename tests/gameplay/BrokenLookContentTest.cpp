// Templates whose picture, animation or effect is missing or broken: the
// levels still play to their expected outcome, and each broken piece is
// named by one error of the content loader.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"
#include "runner/LevelRunner.h"
#include "runner/Solution.h"

namespace {

namespace fs = std::filesystem;
// Only read from: the edits go to a copy, while the solutions still load from here.
const fs::path kShipped = WAREHOUSE_CONTENT_DIR;

class BrokenLookContentTest : public engine::testing::EngineTest {
 protected:
  // Copies the shipped content into the test's data folder and breaks five pieces of the copy. The
  // engine is pointed at the copy last, so the content is initialised with the breakage already in
  // place.
  void SetUp() override {
    EngineTest::SetUp();
    _content = dataFolder() / "content";
    fs::copy(kShipped, _content, fs::copy_options::recursive);
    // These four edits swap only a name or an id, so the files keep their JSON form and it is the
    // reference that leads nowhere.
    Replace("templates/Box.template.json", "\"clips\": [\"BoxMarked\"]", "\"clips\": [\"NoSuchBoxClip\"]");
    Replace("templates/Box.template.json", "\"_selectedPfx\": {\"ref\": 11}", "\"_selectedPfx\": {\"ref\": 911}");
    Replace("templates/ScreenOverlayFtue.template.json", "\"sprite\": \"Finger\"", "\"sprite\": \"NoSuchFinger\"");
    Replace("templates/ExplosiveBox.template.json", "\"ref\": 9001", "\"ref\": 9911");
    // The picture keeps its name and place but no longer holds image bytes, unlike the sprite
    // above, whose name is changed.
    std::ofstream(_content / "images" / "Star.png", std::ios::trunc) << "not a picture";
    engine::Paths::SetContentPath(_content.string());
    engine::Content::Initialise();
  }
  // Changes the first occurrence only, and reads the whole file before the same path is truncated
  // for writing. If the text is not found, the ASSERT leaves just this helper and SetUp goes on,
  // but GoogleTest skips the test body after a fatal failure in SetUp.
  void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(_content / file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    text.replace(at, from.size(), to);
    std::ofstream(_content / file, std::ios::trunc) << text;
  }
  // Loads the solution here for its expected outcome, while the runner gets only the path. A
  // failed ASSERT returns to the test, whose error counts still run.
  void ExpectPlays(int level, const std::string& solutionFile) {
    LevelRunner::Options options;
    options.level = level;
    options.solution = kShipped / "levels" / solutionFile;
    std::string error;
    const std::optional<Solution> solution = Solution::Load(options.solution, error);
    ASSERT_TRUE(solution) << error;
    LevelRunner::Outcome outcome;
    const bool played = LevelRunner::Play(options, outcome, error);
    // Reported before the ASSERT below, which would return first and lose the log.
    if (!played)
      for (const auto& e : log().Entries())
        if (e.type == engine::LogType::Error) ADD_FAILURE() << e.message;
    ASSERT_TRUE(played) << error;
    EXPECT_TRUE(outcome.Matches(solution->expect)) << solutionFile << ": " << outcome.state;
  }
  // Matches by substring, so callers pass quotes or a prefix: "id 911" does not count an error
  // about "id 9911", because the second digit differs.
  size_t ContentErrorsNaming(const std::string& name) {
    size_t n = 0;
    for (const auto& m : log().Entries())
      if (m.type == engine::LogType::Error && m.message.starts_with("[Content]") &&
          m.message.find(name) != std::string::npos)
        ++n;
    return n;
  }
  fs::path _content;
};

// Each broken piece is named by the content loader's one error for the
// field that names it (the three star images name the one broken picture).
TEST_F(BrokenLookContentTest, TheFirstLevelAndItsTutorialPlayWithoutTheBrokenPieces) {
  ExpectPlays(1, "ZerkLevel1.tutorial.solution.json");
  EXPECT_EQ(ContentErrorsNaming("'NoSuchBoxClip'"), 1u);
  EXPECT_EQ(ContentErrorsNaming("id 911"), 1u);
  EXPECT_EQ(ContentErrorsNaming("\"NoSuchFinger\""), 1u);
  EXPECT_EQ(ContentErrorsNaming("Star.png"), 3u);
}

// The fixture breaks all five pieces here too, but only the effect, moved from id 9001 to 9911, is
// counted.
TEST_F(BrokenLookContentTest, AnExplosiveBoxWithoutItsEffectStillExplodes) {
  ExpectPlays(5, "ZerkLevel5.fail-explosive.json");
  EXPECT_EQ(ContentErrorsNaming("id 9911"), 1u);
}

}  // namespace
