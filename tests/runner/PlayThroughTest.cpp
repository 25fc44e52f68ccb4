// The whole game played from its title, as the executable's play-through
// does it: every level of the build's scene list with its reference
// solution, the continue button after each, back to the title after the
// last; the level index the game stores, read from the preference file it
// writes (a plain SQLite connection), and the same data folder used again
// by later runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../engine/PreferenceStoreTestSupport.h"
#include "engine/content/Content.h"
#include "../gameplay/GameExecutable.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/testing/ChildProcess.h"
#include "engine/testing/EngineTest.h"
#include "runner/PlayThrough.h"

namespace {

namespace fs = std::filesystem;

fs::path ShippedContent() { return fs::path(engine::Paths::ContentPath()); }

// The level count as the build's scene list gives it: its "ZerkLevel<n>"
// entries, which must be numbered 1, 2, ... in order.
int LevelsInTheBuild() {
  std::ifstream in(ShippedContent() / "scenes" / "build.json");
  const nlohmann::json build = nlohmann::json::parse(in, nullptr, false);
  int levels = 0;
  for (const nlohmann::json& scene : build.value("scenes", nlohmann::json::array())) {
    const std::string name = scene.get<std::string>();
    if (name.rfind("ZerkLevel", 0) != 0) continue;
    EXPECT_EQ(name, "ZerkLevel" + std::to_string(levels + 1)) << "the level scenes are numbered in order";
    ++levels;
  }
  return levels;
}

// What the level's reference solution expects.
nlohmann::json ExpectedOf(int level) {
  std::ifstream in(ShippedContent() / "levels" / ("ZerkLevel" + std::to_string(level) + ".solution.json"));
  return nlohmann::json::parse(in, nullptr, false).value("expect", nlohmann::json::object());
}

struct RunOutput {
  int code = -1;
  std::string output;
  std::vector<nlohmann::json> levels;  // the outcome lines, in order
  nlohmann::json end;                  // the end line
};

// The values the game wrote to its preference file under `key`, as any
// program reading the file sees them.
std::optional<std::string> Stored(const fs::path& dataFolder, const std::string& key) {
  prefs_test::RawDatabase db((dataFolder / engine::PreferenceStore::FILE_NAME).string());
  return db.Text("SELECT value FROM prefs WHERE key = ?", key);
}

class PlayThroughProcessTest : public engine::testing::EngineTest {
 protected:
  RunOutput PlayThrough(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--headless", "--play-through", "--data-folder", saves().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    engine::testing::ChildProcess child(GAME_EXECUTABLE, args);
    RunOutput run;
    run.code = child.Wait(280);
    run.output = child.output();
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("outcome: ", 0) == 0) run.levels.push_back(nlohmann::json::parse(line.substr(9), nullptr, false));
      if (line.rfind("end: ", 0) == 0) run.end = nlohmann::json::parse(line.substr(5), nullptr, false);
    }
    return run;
  }
  fs::path saves() const { return dataFolder() / "saves"; }
  std::optional<std::string> StoredIndex() const { return Stored(saves(), "LEVEL_INDEX"); }
  std::optional<std::string> StoredTutorial() const { return Stored(saves(), "COMPLETED_FTUE_DRAW_LINE"); }
};

// A first run from a fresh data folder: the tutorial on level 1, every
// level of the build in turn, each ending as its solution expects, the next
// index stored at each continue and 0 after the last, then the title. A
// second process on the same folder starts again at level 1, without the
// tutorial.
TEST_F(PlayThroughProcessTest, OneRunPlaysEveryLevelOfTheBuildBackToTheTitle) {
  const int levels = LevelsInTheBuild();
  ASSERT_GE(levels, 2);
  const RunOutput run = PlayThrough();
  ASSERT_EQ(run.code, 0) << run.output;
  ASSERT_EQ(static_cast<int>(run.levels.size()), levels) << run.output;
  for (int i = 0; i < levels; ++i) {
    const int level = i + 1;
    SCOPED_TRACE("level " + std::to_string(level));
    const nlohmann::json& line = run.levels[i];
    const nlohmann::json expect = ExpectedOf(level);
    EXPECT_EQ(line.value("level", 0), level);
    EXPECT_EQ(line.value("state", ""), expect.value("state", "?"));
    if (expect.contains("stars")) {
      EXPECT_EQ(line["stars"], expect["stars"]);
    }
    EXPECT_EQ(line.value("tutorial", false), level == 1);
    EXPECT_EQ(line.value("saved_level_index", -1), level < levels ? level : 0);
  }
  EXPECT_EQ(run.end.value("scene", ""), "FrontEnd") << run.output;
  EXPECT_EQ(run.end.value("saved_level_index", -1), 0);
  EXPECT_EQ(StoredIndex(), "0");
  EXPECT_EQ(StoredTutorial(), "1");

  const RunOutput again = PlayThrough({"--levels", "1"});
  ASSERT_EQ(again.code, 0) << again.output;
  ASSERT_EQ(again.levels.size(), 1u) << again.output;
  EXPECT_EQ(again.levels[0].value("level", 0), 1);
  EXPECT_FALSE(again.levels[0].value("tutorial", true)) << "the tutorial ran a second time";
  EXPECT_EQ(again.end.value("scene", ""), "ZerkLevel2");
  EXPECT_EQ(StoredIndex(), "1");
}

// One process per level on the same data folder: each starts from the
// title at the level whose index the previous one stored in its preference
// file, the tutorial only in the first; after the last level the title
// shows and 0 is stored.
TEST_F(PlayThroughProcessTest, EachRestartResumesAtTheStoredLevel) {
  const int levels = LevelsInTheBuild();
  ASSERT_GE(levels, 2);
  for (int level = 1; level <= levels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const RunOutput run = PlayThrough({"--levels", "1"});
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_EQ(run.levels.size(), 1u) << run.output;
    EXPECT_EQ(run.levels[0].value("level", 0), level);
    EXPECT_EQ(run.levels[0].value("tutorial", false), level == 1);
    const int next = level < levels ? level : 0;
    EXPECT_EQ(run.end.value("scene", ""), level < levels ? "ZerkLevel" + std::to_string(level + 1) : "FrontEnd");
    EXPECT_EQ(StoredIndex(), std::to_string(next));
    EXPECT_EQ(StoredTutorial(), "1");
  }
}

// Killed right after a level's continue has stored the next index: each
// completed level is on disk already, not held in memory for an app close
// that a kill never reaches.
TEST_F(PlayThroughProcessTest, EveryCompletedLevelOutlivesAKill) {
  ASSERT_GE(LevelsInTheBuild(), 3);
  engine::testing::ChildProcess child(GAME_EXECUTABLE, {"--headless", "--play-through", "--data-folder", saves().string()});
  ASSERT_TRUE(child.WaitForOutput("\"saved_level_index\": 2", 240)) << child.output();
  child.Signal(SIGKILL);
  EXPECT_EQ(child.Wait(), 128 + SIGKILL);
  // The child may have gone on a little before the kill landed.
  int lastReported = -1;
  std::istringstream lines(child.output());
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("outcome: ", 0) == 0)
      lastReported = nlohmann::json::parse(line.substr(9), nullptr, false).value("saved_level_index", -1);
  ASSERT_GE(lastReported, 2) << child.output();
  const std::optional<std::string> stored = StoredIndex();
  ASSERT_TRUE(stored.has_value()) << "nothing of the completed levels reached the file";
  EXPECT_GE(std::stoi(*stored), lastReported);
  EXPECT_EQ(StoredTutorial(), "1") << "the tutorial finished on level 1 is kept too";
}

// A signal after the first level: the play-through stops, quits as the game
// does and so stores the level it reached; its end line says what the
// preference file holds, and says nothing was stored when the file could
// not be written, whatever the game held in memory.
TEST_F(PlayThroughProcessTest, ASignalStopsTheRunSavedAndTheEndLineSaysWhatWasStored) {
  const struct {
    int signal;
    bool storeWritable;
  } cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGTERM, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.storeWritable ? " writable" : " unwritable"));
    fs::remove_all(saves());
    fs::create_directories(saves());
    // A folder where the preference file belongs: no store can be opened there.
    if (!c.storeWritable) fs::create_directories(saves() / engine::PreferenceStore::FILE_NAME);
    engine::testing::ChildProcess child(GAME_EXECUTABLE,
                                        {"--headless", "--play-through", "--data-folder", saves().string()});
    ASSERT_TRUE(child.WaitForOutput("\"saved_level_index\"", 240)) << child.output();
    child.Signal(c.signal);
    EXPECT_EQ(child.Wait(120), 128 + c.signal) << child.output();
    const std::string output = child.output();
    const size_t end = output.find("end: ");
    ASSERT_NE(end, std::string::npos) << output;
    const size_t eol = output.find('\n', end);
    const nlohmann::json line = nlohmann::json::parse(output.substr(end + 5, eol == std::string::npos ? eol : eol - end - 5),
                                                      nullptr, false);
    EXPECT_EQ(line.value("stopped_by", ""), c.signal == SIGTERM ? "SIGTERM" : "SIGHUP") << output;
    if (c.storeWritable) {
      // Level 1 was played and continued; the run stopped in level 2.
      EXPECT_EQ(StoredIndex(), "1");
      EXPECT_EQ(line["saved_level_index"], 1) << output;
    } else {
      EXPECT_TRUE(line["saved_level_index"].is_null()) << output;
    }
  }
}

// Runs the play-through inside the test on a copy of the shipped content.
class PlayThroughTest : public engine::testing::EngineTest {
 protected:
  fs::path CopyContent() {
    const fs::path content = dataFolder() / "content";
    fs::copy(ShippedContent(), content, fs::copy_options::recursive);
    engine::Paths::SetContentPath(content.string());
    engine::Content::Initialise();
    return content;
  }
};

// A level that does not end as its solution expects, and a level without a
// reference solution: the run stops there and says which level and file,
// without pressing on.
TEST_F(PlayThroughTest, ARunStopsAtALevelThatDoesNotGoAsItsSolutionSays) {
  const struct {
    const char* name;
    const char* change;  // "crash": level 2's solution drives into a crash; "missing": it has none
    bool refused;
    const char* message;
  } cases[] = {
      {"a solution whose level ends otherwise", "crash", false, "level 2 ended GAME_OVER"},
      {"no solution for a level", "missing", true, "ZerkLevel2.solution.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const fs::path levels = CopyContent() / "levels";
    if (std::string(c.change) == "crash") {
      // The crashing paths under the reference solution's expectation.
      std::ifstream in(levels / "ZerkLevel2.fail-forklift-crash.json");
      nlohmann::json crash = nlohmann::json::parse(in, nullptr, false);
      crash["expect"] = ExpectedOf(2);
      std::ofstream(levels / "ZerkLevel2.solution.json", std::ios::trunc) << crash.dump();
    } else {
      fs::remove(levels / "ZerkLevel2.solution.json");
    }

    PlayThrough::Options options;
    PlayThrough::Result result;
    std::string error;
    const bool played = PlayThrough::Run(options, result, error);
    EXPECT_EQ(played, !c.refused) << error;
    const std::string& message = c.refused ? error : result.failure;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    if (c.refused) continue;
    ASSERT_EQ(result.levels.size(), 2u);
    EXPECT_TRUE(result.levels[0].matched);
    EXPECT_EQ(result.levels[0].savedLevelIndex, 1);
    EXPECT_FALSE(result.levels[1].matched);
    EXPECT_EQ(result.levels[1].savedLevelIndex, -1) << "continue pressed after a failed level";
    EXPECT_EQ(result.endScene, "ZerkLevel2");
    EXPECT_EQ(result.savedLevelIndex, 1);
  }
}

TEST(PlayThroughArgumentsTest, BadArgumentsAreRefusedWithTheReason) {
  const struct {
    std::vector<const char*> args;
    const char* reason;  // empty: accepted
  } cases[] = {
      {{"--play-through"}, ""},
      {{"--play-through", "--window", "--data-folder", "/tmp/x", "--levels", "3", "--time-limit", "30"}, ""},
      {{"--play-through", "--levels", "0"}, "--levels"},
      {{"--play-through", "--levels", "2.5"}, "--levels"},
      {{"--play-through", "--levels"}, "--levels needs a value"},
      {{"--play-through", "--data-folder"}, "--data-folder needs a folder"},
      {{"--play-through", "--data-folder", ""}, "--data-folder needs a folder"},
      {{"--play-through", "--time-limit", "nan"}, "--time-limit"},
      {{"--play-through", "--level", "2"}, "unknown argument '--level'"},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv{const_cast<char*>("warehouse")};
    for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
    std::string error;
    const auto options = PlayThrough::ParseArguments(static_cast<int>(argv.size()), argv.data(), error);
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "no options");
    if (*c.reason == '\0') {
      EXPECT_TRUE(options.has_value()) << error;
    } else {
      EXPECT_FALSE(options.has_value());
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
}

}  // namespace
