#include <string>

#include <gtest/gtest.h>

#include "debug/profiler/DebugProfiler.h"
#include "debug/profiler/DebugProfilerBase.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"

namespace {

using VeltoEngine::DebugTools::DebugProfiler;

class ProfilerTest : public engine::testing::EngineTest {
 protected:
  // Runs `ms` milliseconds of real time inside section `label`.
  void Timed(DebugProfiler& p, const char* label, double ms) {
    p.BeginSection(label);
    clock().Advance(ms / 1000.0);
    p.EndSection();
  }
};

TEST_F(ProfilerTest, ASectionBegunTwiceUnderOneParentIsOneLineWithTheSummedOrLastTime) {
  struct Case {
    bool accumulated;
    const char* line;
  } cases[] = {{true, "  A:5.00ms"}, {false, "  A:3.00ms"}};
  for (const Case& c : cases) {
    DebugProfiler p;
    p.IsShowAccumulated(c.accumulated);
    Timed(p, "A", 2);
    Timed(p, "A", 3);
    p.FinalizeFrame();
    const std::string dump = p.Dump();
    EXPECT_EQ(dump.substr(dump.find('\n') + 1), std::string(c.line) + "\n") << dump;
  }
}

TEST_F(ProfilerTest, SplitsCountersAndTheDumpLayout) {
  DebugProfiler p;
  p.SetInt("n", 3);
  p.BeginSection("U", "P");
  clock().Advance(0.001);
  p.SplitSection("R");
  clock().Advance(0.002);
  p.EndSection();  // closes R and U
  p.SplitSection("X");  // U is not a split: nothing
  p.BeginSection("c");
  p.Increment("k");
  p.Increment("k");
  p.EndSection();
  p.FinalizeFrame();
  EXPECT_EQ(p.Dump(),
            "root:3.00ms\n"
            "  n:3\n"
            "  U:3.00ms\n"
            "    P:1.00ms\n"
            "    R:2.00ms\n"
            "  c:0.00ms\n"
            "    k:2\n");
  EXPECT_FALSE(log().Contains("Finalize error"));

  // Counters restart with their section.
  DebugProfiler q;
  q.BeginSection("s");
  q.SetInt("first", 1);
  q.EndSection();
  q.BeginSection("s");
  q.EndSection();
  EXPECT_EQ(q.Dump().find("first"), std::string::npos);
}

TEST_F(ProfilerTest, OpenSectionsExhaustedPoolAndExtraEndsLeaveTheTreeWhole) {
  DebugProfiler open;
  open.BeginSection("left open");
  open.FinalizeFrame();
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "[DebugProfiler] Finalize error"));

  // Room for root and one section: the refused begin does nothing, so the
  // counter lands on "a" and the refused section's end ends "a".
  log().Clear();
  DebugProfiler small(2);
  small.BeginSection("a");
  small.BeginSection("b");
  small.SetInt("onA", 7);
  clock().Advance(0.004);
  small.EndSection();  // the end of "b" ends its would-be parent
  clock().Advance(0.002);
  small.EndSection();  // an extra end: the root stays open
  small.FinalizeFrame();
  EXPECT_FALSE(log().Contains("Finalize error"));
  EXPECT_EQ(small.Dump(), "root:6.00ms\n  a:4.00ms\n    onA:7\n");

  DebugProfiler none(0);  // at least the root
  none.BeginSection("x");
  none.EndSection();
  none.FinalizeFrame();
  EXPECT_EQ(none.Dump(), "root:0.00ms\n");
}

TEST_F(ProfilerTest, TheComponentForwardsOnlyWhileActiveAndPlacesItsBoxInPixels) {
  VeltoEngine::MainProfiler* main = VeltoEngine::MainProfiler::_pInstance();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject()->GetName(), "VeltoEngine.MainProfiler");
  EXPECT_FALSE(main->_pIsEnabled());
  EXPECT_EQ(VeltoEngine::MainProfiler::_pInstance(), main);

  main->BeginSection("ignored");
  main->EndSection();
  main->_pIsEnabled(true);
  StepFrame();
  main->BeginSection("seen");
  main->EndSection();
  EXPECT_EQ(main->Dump().find("ignored"), std::string::npos);
  EXPECT_NE(main->Dump().find("seen"), std::string::npos);

  const engine::Rect r = VeltoEngine::DebugProfilerBase::ScreenRect({0.5f, 0, 0.5f, 1}, 1920, 1080);
  EXPECT_EQ(r, (engine::Rect{960, 0, 960, 1080}));
}

}  // namespace
