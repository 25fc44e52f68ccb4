#include <signal.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/testing/ChildProcess.h"

namespace {

using engine::testing::ChildProcess;
using engine::testing::HelperProgram;

// The player quits cleanly on SIGINT, SIGTERM and SIGHUP: the quit
// notification runs once, and it says why it stopped.
TEST(PlayerTest, QuitsCleanlyOnInterruptTerminateAndHangUpSignals) {
  for (auto [signal, name] :
       {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}, std::pair{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(name);
    ChildProcess child(HelperProgram("player_child"), {"--headless"});
    ASSERT_TRUE(child.WaitForOutput("running", 20)) << child.output();
    child.Signal(signal);
    EXPECT_EQ(child.Wait(), 0) << child.output();
    EXPECT_NE(child.output().find("Loaded scene 'Only'"), std::string::npos) << child.output();
    EXPECT_NE(child.output().find("quit notification after"), std::string::npos) << child.output();
    EXPECT_NE(child.output().find(std::string("(") + name + ")"), std::string::npos) << child.output();
  }
}

// A broken pipe is not a reason to end the game: it runs on and still
// quits cleanly afterwards.
TEST(PlayerTest, IgnoresBrokenPipeSignals) {
  ChildProcess child(HelperProgram("player_child"), {"--headless"});
  ASSERT_TRUE(child.WaitForOutput("running", 20)) << child.output();
  child.Signal(SIGPIPE);
  child.Signal(SIGPIPE);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time to die, were it not ignored
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 0) << child.output();
  EXPECT_NE(child.output().find("(SIGTERM)"), std::string::npos) << child.output();
}

TEST(PlayerTest, StopsAfterAFrameLimit) {
  ChildProcess child(HelperProgram("player_child"), {"--headless", "--frames", "5"});
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_NE(child.output().find("Quit after 5 frames"), std::string::npos) << child.output();
  EXPECT_NE(child.output().find("frame limit reached"), std::string::npos) << child.output();
}

}  // namespace
