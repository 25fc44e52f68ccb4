/*
 * Checks how the player's command line is parsed, in-process through tables of cases and once
 * through a real child process. The fixture turns a list of words into argc and argv, and each
 * table row compares the returned options and the logged error. The log is cleared before each
 * row, so an earlier error cannot satisfy a later check.
 */
#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/testing/ChildProcess.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::Player;
using engine::PlayerOptions;
using engine::testing::ChildProcess;
using engine::testing::HelperProgram;

class PlayerArgumentsTest : public engine::testing::EngineTest {
 protected:
  PlayerOptions Parse(std::vector<std::string> args) {
    // Takes the program name's place at argv[0], so the words under test start at index 1.
    args.insert(args.begin(), "warehouse");
    std::vector<char*> argv;
    // Pointers are taken only after the insert, which may move the strings. They stay valid
    // through the call because args is this function's own copy.
    for (std::string& a : args) argv.push_back(a.data());
    return Player::ParseArguments(static_cast<int>(argv.size()), argv.data());
  }
};

TEST_F(PlayerArgumentsTest, FrameCountIsAWholeNumberFromZeroAndAnythingElseIsRefused) {
  struct Case {
    std::vector<std::string> args;
    bool refused;
    int frames;
  };
  // A refused value leaves maxFrames at -1, the same as when no limit is given, so only invalid
  // tells the two apart. Zero is an accepted limit.
  const Case cases[] = {
      {{"--frames", "5"}, false, 5},
      {{"--frames", "0"}, false, 0},
      {{"--headless", "--frames", "2147483647"}, false, 2147483647},
      {{}, false, -1},
      {{"--frames", "-1"}, true, -1},
      {{"--frames", "abc"}, true, -1},
      {{"--frames", "5x"}, true, -1},
      {{"--frames", " 5"}, true, -1},
      {{"--frames", ""}, true, -1},
      {{"--frames", "99999999999999999999"}, true, -1},  // out of range: no undefined conversion
      {{"--frames"}, true, -1},
  };
  for (const Case& c : cases) {
    // back() on an empty vector is undefined, so the row without arguments gets its own label.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.back());
    log().Clear();
    const PlayerOptions options = Parse(c.args);
    EXPECT_EQ(options.invalid, c.refused);
    EXPECT_EQ(options.maxFrames, c.frames);
    EXPECT_EQ(log().Contains(engine::LogType::Error, "--frames needs a whole number from 0"), c.refused);
  }
}

TEST_F(PlayerArgumentsTest, SceneIsASafeResourceNameAndAnythingElseIsRefused) {
  struct Case {
    std::vector<std::string> args;
    bool refused;
    std::string scene;
  };
  // A slash inside a name is accepted, as in demos/List, but a leading slash or a climb through ..
  // is refused.
  const Case cases[] = {
      {{"--scene", "PooledListDemo"}, false, "PooledListDemo"},
      {{"--headless", "--scene", "demos/List", "--frames", "3"}, false, "demos/List"},
      {{}, false, ""},
      {{"--scene", "../../etc/passwd"}, true, ""},
      {{"--scene", "/abs"}, true, ""},
      {{"--scene", ""}, true, ""},
      {{"--scene"}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.back());
    log().Clear();
    const PlayerOptions options = Parse(c.args);
    EXPECT_EQ(options.invalid, c.refused);
    EXPECT_EQ(options.firstScene, c.scene);
    EXPECT_EQ(log().Contains(engine::LogType::Error, "--scene needs a scene name"), c.refused);
  }
}

TEST(PlayerArgumentsProcessTest, RefusedFrameCountEndsThePlayerWithAnErrorCodeBeforeItStarts) {
  ChildProcess child(HelperProgram("player_child"), {"--headless", "--frames", "ten"});
  EXPECT_EQ(child.Wait(), 2) << child.output();
  EXPECT_NE(child.output().find("--frames needs a whole number from 0, not 'ten'"), std::string::npos)
      << child.output();
  // No scene may have been loaded by the time the process exits with code 2.
  EXPECT_EQ(child.output().find("Loaded scene"), std::string::npos) << child.output();
}

}  // namespace
