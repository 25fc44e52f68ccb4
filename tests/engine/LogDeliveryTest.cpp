#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

// Listeners here read traces, as the debug tools do.
class LogDeliveryTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    testing::EngineTest::SetUp();
    Log::AddTraceReader();
  }
  void TearDown() override {
    Log::RemoveTraceReader();
    testing::EngineTest::TearDown();
  }
};

struct Received {
  std::string message;
  std::string trace;
  LogType type;
  std::thread::id thread;
};

volatile int sAfterWarning = 0;
// Work after the call keeps it from becoming a tail call, which would take
// this function's frame off the stack.
__attribute__((noinline)) void WarnFromNamedFunction() {
  Log::Warning("named warning");
  sAfterWarning = sAfterWarning + 1;
}

TEST_F(LogDeliveryTest, WarningsAndErrorsCarryTheCallersStackPlainMessagesNone) {
  std::vector<Received> got;
  EventToken token = Log::OnMessage().Add([&](const std::string& m, const std::string& t, LogType type) {
    got.push_back({m, t, type, std::this_thread::get_id()});
  });
  WarnFromNamedFunction();
  Log::Error("an error");
  Log::Info("plain");
  Log::OnMessage().Remove(token);

  ASSERT_EQ(got.size(), 3u);
  const std::string first = got[0].trace.substr(0, got[0].trace.find('\n'));
  EXPECT_NE(first.find("WarnFromNamedFunction"), std::string::npos) << got[0].trace;
  EXPECT_EQ(got[0].trace.find("engine::Log::"), std::string::npos) << "the log's own frames are left out";
  EXPECT_NE(got[0].trace.find('\n'), std::string::npos) << "line 2 names the caller's caller";
  EXPECT_FALSE(got[1].trace.empty());
  EXPECT_TRUE(got[2].trace.empty());
}

TEST_F(LogDeliveryTest, OtherThreadsMessagesReachMainThreadListenersInOrder) {
  std::vector<Received> got;
  EventToken token = Log::OnMessage().Add([&](const std::string& m, const std::string& t, LogType type) {
    got.push_back({m, t, type, std::this_thread::get_id()});
  });
  std::jthread worker([] {
    for (int i = 0; i < 200; ++i) Log::Warning("w" + std::to_string(i));
  });
  worker.join();
  EXPECT_TRUE(got.empty()) << "nothing is delivered on the worker thread";

  Log::Info("main after");
  ASSERT_EQ(got.size(), 201u);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(got[i].message, "w" + std::to_string(i));
    EXPECT_EQ(got[i].thread, std::this_thread::get_id());
    EXPECT_FALSE(got[i].trace.empty());
  }
  EXPECT_EQ(got.back().message, "main after");

  // A frame delivers what waits without any main-thread message.
  got.clear();
  std::jthread([] { Log::Error("from worker"); }).join();
  StepFrame();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, "from worker");
  Log::OnMessage().Remove(token);
}

// Without a trace reader nothing is symbolised: listeners get an empty
// trace. A reader registered after a worker logged still gets the trace of
// the worker's logging code, since its return addresses were taken then.
TEST_F(LogDeliveryTest, TracesAreSymbolisedOnlyForTraceReaders) {
  std::vector<Received> got;
  EventToken token = Log::OnMessage().Add([&](const std::string& m, const std::string& t, LogType type) {
    got.push_back({m, t, type, std::this_thread::get_id()});
  });
  Log::RemoveTraceReader();
  EXPECT_FALSE(Log::HasTraceReaders());
  WarnFromNamedFunction();
  std::jthread([] { WarnFromNamedFunction(); }).join();
  Log::AddTraceReader();
  Log::DeliverQueued();
  Log::OnMessage().Remove(token);

  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].trace.empty()) << got[0].trace;
  EXPECT_NE(got[1].trace.substr(0, got[1].trace.find('\n')).find("WarnFromNamedFunction"), std::string::npos)
      << got[1].trace;
}

TEST_F(LogDeliveryTest, HugeAndInvalidTextIsShortenedAndDelivered) {
  std::vector<std::string> got;
  EventToken token = Log::OnMessage().Add(
      [&](const std::string& m, const std::string&, LogType) { got.push_back(m); });
  Log::Error(std::string(10 * 1024 * 1024, 'x'));
  Log::Warning(std::string("bad \xff\xfe utf8 \xc3"));
  Log::OnMessage().Remove(token);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_LE(got[0].size(), Log::MAX_MESSAGE_LENGTH + 64);
  EXPECT_EQ(got[1], std::string("bad \xff\xfe utf8 \xc3"));
}

// Main-thread message texts are reused from line to line: a listener that
// logs while handling a message must still hold the text it was given, at
// every depth the log dispatches to, and a second listener gets it intact.
TEST_F(LogDeliveryTest, AListenerThatLogsKeepsTheMessageItWasGiven) {
  std::vector<std::string> afterNested;
  std::vector<std::string> second;
  EventToken relog = Log::OnMessage().Add([&](const std::string& m, const std::string&, LogType type) {
    if (m.size() < 12) Log::Write(type, m + "+");  // ends by itself or at the depth limit
    afterNested.push_back(m);
  });
  EventToken watcher = Log::OnMessage().Add(
      [&](const std::string& m, const std::string&, LogType) { second.push_back(m); });
  Log::Info("message");
  Log::Warning("warning");
  Log::OnMessage().Remove(relog);
  Log::OnMessage().Remove(watcher);

  ASSERT_FALSE(afterNested.empty());
  // Innermost first; every text is its parent's plus one "+".
  for (const std::string& start : {std::string("message"), std::string("warning")}) {
    std::vector<std::string> chain;
    for (const std::string& m : afterNested)
      if (m.starts_with(start)) chain.push_back(m);
    ASSERT_GE(chain.size(), 2u) << start;
    EXPECT_EQ(chain.back(), start);
    for (size_t i = 0; i + 1 < chain.size(); ++i) EXPECT_EQ(chain[i], chain[i + 1] + "+") << start;
  }
  std::vector<std::string> expectedSecond = afterNested;
  EXPECT_EQ(second.size(), expectedSecond.size());
  std::sort(second.begin(), second.end());
  std::sort(expectedSecond.begin(), expectedSecond.end());
  EXPECT_EQ(second, expectedSecond);
}

}  // namespace
}  // namespace engine
