// The benchmarks' large level (tools/make_large_level.py): level 3 with 60
// stacks plays level 3's solution to the very same end, so the frames it
// times are those of a level that drives, picks up and delivers as level 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/content/Content.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelBounds.h"
#include "runner/LevelRunner.h"
#include "gameplay/warehouse/BoxStack.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the script; its exit status.
int RunScript(std::vector<std::string> args) {
  args.insert(args.begin(), {"python3", std::string(WAREHOUSE_SOURCE_DIR) + "/tools/make_large_level.py"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class LargeLevelTest : public engine::testing::EngineTest {
 protected:
  struct Run {
    std::string outcome;
    size_t stacks = 0;
    size_t stacksInsideBounds = 0;
  };
  // Level 3's solution played on the content at `content`.
  Run PlayLevel3(const fs::path& content) {
    engine::Paths::SetContentPath(content.string());
    engine::Content::Initialise();
    Run run;
    LevelRunner::Options options;
    options.level = 3;
    options.solution = _shipped / "levels" / "ZerkLevel3.solution.json";
    options.onFrame = [&run](int state, double) {
      if (state != static_cast<int>(GameController::EGameState::MOVE_FORKLIFTS) || run.stacks > 0) return;
      run.stacks = engine::FindObjectsOfType<BoxStack>().size();
      // Every stack stands clear of the bounds' walls, on the level's side of them.
      for (BoxStack* stack : engine::FindObjectsOfType<BoxStack>()) {
        const engine::Vector3 p = stack->transform()->position();
        float west = 1e9f, east = -1e9f, south = 1e9f, north = -1e9f;
        for (LevelBounds* wall : engine::FindObjectsOfType<LevelBounds>()) {
          const engine::Vector3 w = wall->transform()->position();
          west = std::min(west, w.x), east = std::max(east, w.x), south = std::min(south, w.z), north = std::max(north, w.z);
        }
        if (p.x - 1.1f > west + 0.5f && p.x + 1.1f < east - 0.5f && p.z - 1.9f > south + 0.5f && p.z + 2.95f < north - 0.5f)
          ++run.stacksInsideBounds;
      }
    };
    LevelRunner::Outcome outcome;
    std::string error;
    EXPECT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
    run.outcome = outcome.ToLine();
    engine::ResetEngine();
    return run;
  }

  // A content folder beside the shipped one whose level 3 the script writes.
  fs::path LargeContent(const std::vector<std::string>& extra = {}) {
    const fs::path content = dataFolder() / "large-content";
    fs::create_directories(content / "scenes");
    for (const auto& entry : fs::directory_iterator(_shipped))
      if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), content / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(_shipped / "scenes"))
      if (entry.path().filename() != "ZerkLevel3.scene.json")
        fs::create_symlink(entry.path(), content / "scenes" / entry.path().filename());
    std::vector<std::string> args = {(content / "scenes" / "ZerkLevel3.scene.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunScript(args), 0);
    return content;
  }

  fs::path _shipped = engine::Paths::ContentPath();
};

TEST_F(LargeLevelTest, SixtyStacksPlayLevel3sSolutionToTheSameEnd) {
  const Run shipped = PlayLevel3(_shipped);
  const Run large = PlayLevel3(LargeContent());
  EXPECT_EQ(shipped.stacks, 10u);
  EXPECT_EQ(large.stacks, 60u);
  EXPECT_EQ(large.stacksInsideBounds, 60u);
  EXPECT_NE(shipped.outcome.find("LEVEL_COMPLETE"), std::string::npos) << shipped.outcome;
  EXPECT_EQ(large.outcome, shipped.outcome);
}

// A count the halls cannot hold, or fewer stacks than level 3 has, is refused.
TEST_F(LargeLevelTest, TheScriptRefusesAStackCountItCannotPlace) {
  const fs::path out = dataFolder() / "refused.scene.json";
  for (const char* count : {"9", "63", "-1"}) {
    EXPECT_NE(RunScript({out.string(), "--stacks", count}), 0) << count;
    EXPECT_FALSE(fs::exists(out)) << count;
  }
}

}  // namespace
