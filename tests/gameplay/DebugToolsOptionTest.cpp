// The game's executable with and without --debug-tools: only with it does
// the kept scene hold the debug menu, the log file and the error popup.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameExecutable.h"
#include "engine/testing/ChildProcess.h"
#include "engine/testing/EngineTest.h"

namespace {

namespace fs = std::filesystem;

class DebugToolsOptionTest : public engine::testing::EngineTest {};

TEST_F(DebugToolsOptionTest, OnlyTheOptionBringsTheToolsIn) {
  struct Case {
    const char* name;
    bool withOption;
  };
  // Each case gets its own data folder, passed through the environment, so a log file found there
  // comes from that run and not from the other.
  for (const Case c : {Case{"without", false}, Case{"with", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dataFolder() / c.name;
    fs::create_directories(folder);
    std::vector<std::string> args = {"--headless", "--frames", "5"};
    if (c.withOption) args.push_back("--debug-tools");
    engine::testing::ChildProcess child(GAME_EXECUTABLE, args, {"WAREHOUSE_DATA_DIR=" + folder.string()});
    // The exit is awaited before the output and the log file are read, so what the game writes
    // while closing is included.
    ASSERT_EQ(child.Wait(240), 0) << child.output();
    const std::string& out = child.output();
    EXPECT_EQ(out.find("unknown argument"), std::string::npos) << "the option is the game's own";

    const fs::path logFile = folder / "BrumeLog.txt";
    // Compared with the option instead of simply required: without it the file must be absent, so
    // a stray file fails that case.
    EXPECT_EQ(fs::exists(logFile), c.withOption);
    EXPECT_EQ(out.find("[DebugLogSerializer] Log file path:") != std::string::npos, c.withOption) << out;
    // Expected in both cases, unlike the two checks above.
    EXPECT_EQ(out.find("no popup template") == std::string::npos, true) << out;
    if (c.withOption) {
      // The line looked for is about quitting, so the log must still take messages when the
      // application closes.
      std::ifstream in(logFile, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      EXPECT_NE(text.str().find("External Message Handler destroyed [OnApplicationQuit]"), std::string::npos)
          << text.str();
    }
  }
}

}  // namespace
