#include <signal.h>

#include <gtest/gtest.h>

#include "engine/testing/ChildProcess.h"

namespace {

using engine::testing::ChildProcess;
using engine::testing::HelperProgram;

// The player quits cleanly on SIGINT and SIGTERM: the quit notification runs
// once, and it says why it stopped.
TEST(PlayerTest, QuitsCleanlyOnInterruptAndTerminateSignals) {
  for (auto [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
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

TEST(PlayerTest, StopsAfterAFrameLimit) {
  ChildProcess child(HelperProgram("player_child"), {"--headless", "--frames", "5"});
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_NE(child.output().find("Quit after 5 frames"), std::string::npos) << child.output();
  EXPECT_NE(child.output().find("frame limit reached"), std::string::npos) << child.output();
}

}  // namespace
