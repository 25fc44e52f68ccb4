/*
 * Holds the order in which a frame runs its stages and hooks against the table in the architecture
 * document, and against lists written out here. One side is the runtime's own description, taken
 * before, during and after a headless player run or after hooks are added and reset; the other is
 * the table parsed by the reader, which has its own cases for malformed input. Further tests step
 * single frames and compare the recorded stages, behaviour calls and routine resumptions, or the
 * clock values the frame left behind.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/DocumentedFrame.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/UiLayout.h"

namespace {

using engine::FrameDescription;
using engine::FrameStage;

class FrameOrderTest : public engine::testing::EngineTest {
 protected:
  // The frame's table as docs/architecture.md shows it.
  static FrameDescription Documented() {
    std::string error;
    const auto frame = engine::testing::ReadDocumentedFrame(engine::testing::ArchitectureDocPath(), error);
    // A table that cannot be read fails the test but still returns an empty description, so
    // callers that need rows must check for them themselves.
    if (!frame) ADD_FAILURE() << error;
    return frame.value_or(FrameDescription{});
  }
  static void ExpectDocumented(const FrameDescription& running, const FrameDescription& documented,
                               const std::string& when) {
    EXPECT_TRUE(running == documented) << when << ", the frame runs\n"
                                       << running.ToText() << "but docs/architecture.md shows\n"
                                       << documented.ToText();
  }
};

// Records the runtime's description of the frame in the frames it is asked to.
class FrameWatcher : public engine::Behaviour {
 public:
  // Both lists are static because the player builds the scene itself: the test has no pointer to
  // the watcher and reads the results after the player's teardown.
  static inline std::vector<uint64_t> framesToWatch;
  static inline std::vector<std::pair<uint64_t, FrameDescription>> seen;
  void Update() override {
    const uint64_t frame = engine::Time::frameCount();
    for (uint64_t wanted : framesToWatch)
      if (wanted == frame) seen.emplace_back(frame, engine::Runtime::Get().DescribeFrame());
  }
};

// The player started headless as the game starts it: before its start, in
// its first frames, later on and after its teardown, the frame runs the hooks
// the table in docs/architecture.md lists, in its order.
TEST_F(FrameOrderTest, ThePlayerRunsTheDocumentedHooksFromItsFirstFrameToItsLast) {
  const FrameDescription documented = Documented();
  ASSERT_FALSE(documented.stages.empty());
  ExpectDocumented(engine::Runtime::Get().DescribeFrame(), documented, "before the player starts");

  // Frame 120 is the last one the player runs under maxFrames, so the two numbers have to move
  // together; a watched frame that is not reached fails the size check.
  FrameWatcher::framesToWatch = {1, 2, 50, 120};
  FrameWatcher::seen.clear();
  engine::SceneManager::SetBuildScenes({"Watched"});
  engine::SceneManager::SetSceneBuilder([](engine::Scene& scene, const std::string&) {
    engine::GameObject::Create("watcher", &scene)->AddComponent<FrameWatcher>();
    return true;
  });
  engine::PlayerOptions options;
  options.headless = true;
  options.maxFrames = 120;
  ASSERT_EQ(engine::Player::Run(options), 0);

  // Without this check a watcher that never ran would leave the loop with nothing to compare, and
  // the test would pass.
  ASSERT_EQ(FrameWatcher::seen.size(), FrameWatcher::framesToWatch.size());
  for (const auto& [frame, description] : FrameWatcher::seen)
    ExpectDocumented(description, documented, "in frame " + std::to_string(frame));
  ExpectDocumented(engine::Runtime::Get().DescribeFrame(), documented, "after the player's teardown");
}

// Every module file the table names is one of the engine's sources.
TEST_F(FrameOrderTest, TheDocumentedModulesAreEngineSources) {
  // The first parent_path() gives the document's folder, the second the root that the module paths
  // are relative to.
  const std::filesystem::path root = engine::testing::ArchitectureDocPath().parent_path().parent_path();
  int hooks = 0;
  // Looping over a member of the returned temporary keeps the whole description alive until the
  // loop ends.
  for (const engine::StageInfo& stage : Documented().stages) {
    for (const engine::StageHookInfo& hook : stage.hooks) {
      ++hooks;
      EXPECT_TRUE(hook.module.starts_with("engine/")) << hook.name << ": " << hook.module;
      EXPECT_TRUE(std::filesystem::is_regular_file(root / hook.module)) << hook.name << ": " << hook.module;
    }
  }
  EXPECT_GT(hooks, 0);
}

// The table reader reads rows in the written order and refuses a table it
// cannot hold the frame to, naming the row.
TEST_F(FrameOrderTest, TheTableReaderRefusesATableItCannotCompare) {
  const std::string header = "| Stage | Order | Hook | Module | Why there |\n| --- | --- | --- | --- | --- |\n";
  const struct {
    const char* what;
    std::string text;
    const char* error;  // nullptr: read
  } cases[] = {
      {"two rows", header + "| Input | -5 | `A` | `engine/a.cpp` | first |\n| Render | 3 | `B` | `engine/b.cpp` | x |\n",
       nullptr},
      {"no table", "# Architecture\n\nno frame table here\n", "has no table headed"},
      {"unknown stage", header + "| Inputs | 0 | `A` | `engine/a.cpp` | why |\n", "unknown stage or order"},
      {"order not a number", header + "| Input | 1.5 | `A` | `engine/a.cpp` | why |\n", "unknown stage or order"},
      {"a cell missing", header + "| Input | 0 | `A` | why |\n", "does not have five cells"},
      {"two hook names", header + "| Input | 0 | `A` `B` | `engine/a.cpp` | why |\n", "one hook name and one module"},
      {"out of run order",
       header + "| Render | 0 | `A` | `engine/a.cpp` | why |\n| Input | 0 | `B` | `engine/b.cpp` | why |\n",
       "not in run order"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path doc = dataFolder() / "architecture.md";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it. Truncating replaces the previous case's table, and the trailing
    // line checks that reading stops where the table ends.
    std::ofstream(doc, std::ios::trunc) << c.text << "\nAfter the table.\n";
    std::string error;
    const auto frame = engine::testing::ReadDocumentedFrame(doc, error);
    if (!c.error) {
      ASSERT_TRUE(frame) << c.what << ": " << error;
      // Stages without a row still appear, in run order, and the -5 shows that a negative order is
      // read.
      EXPECT_EQ(frame->ToText(),
                "Input: A -5\nFixedUpdate:\nPhysics:\nUpdate:\nRoutines:\nAnimation:\nLateUpdate:\nRender: B 3\n"
                "EndOfFrame:\nDestroy:\n")
          << c.what;
      // ToText() leaves the module out, so it is checked on its own.
      EXPECT_EQ(frame->stages[0].hooks[0].module, "engine/a.cpp") << c.what;
    } else {
      EXPECT_FALSE(frame) << c.what;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
  }
}

// A hook added at run time takes its place by order, after a module hook of
// the same order, shows as added, and goes at a reset; the module hooks stay.
TEST_F(FrameOrderTest, AddedHooksRunByOrderAfterModuleHooksOfTheirOrderAndGoAtAReset) {
  auto& rt = engine::Runtime::Get();
  const FrameDescription modules = rt.DescribeFrame();
  std::vector<std::string> ran;
  engine::ui::UiLayout::Get().SetDrawSink([&](const engine::ui::UiDrawList&) { ran.push_back("UiLayout"); });
  const int ui = engine::ui::UiLayout::UI_RENDER_ORDER;
  // Added in the opposite of the order they should run in, so passing needs a sort by order rather
  // than by time of adding.
  rt.AddStageHook(FrameStage::Render, "after", [&] { ran.push_back("after"); }, ui);
  rt.AddStageHook(FrameStage::Render, "before", [&] { ran.push_back("before"); }, ui - 1);
  StepFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"before", "UiLayout", "after"}));

  // The description shows the added hooks where they ran, among the module hooks.
  FrameDescription expected = modules;
  auto& render = expected.stages[static_cast<size_t>(FrameStage::Render)].hooks;
  auto uiHook = std::find_if(render.begin(), render.end(), [](const auto& h) { return h.name == "UiLayout"; });
  ASSERT_NE(uiHook, render.end());
  // insert() may move the vector's storage, so the iterator is taken again from its result. It
  // then points at "before", with UiLayout at +1, which makes +2 the place right behind UiLayout.
  uiHook = render.insert(uiHook, {"before", ui - 1, ""});
  render.insert(uiHook + 2, {"after", ui, ""});
  EXPECT_TRUE(rt.DescribeFrame() == expected) << rt.DescribeFrame().ToText();
  // The 500 is UI_RENDER_ORDER written out, so changing that constant means changing this text.
  EXPECT_NE(rt.DescribeFrame().ToText().find("UiLayout 500, after 500 (added)"), std::string::npos)
      << rt.DescribeFrame().ToText();

  rt.Reset();
  EXPECT_TRUE(rt.DescribeFrame() == modules) << rt.DescribeFrame().ToText();
}

TEST_F(FrameOrderTest, StagesRunInTheDocumentedOrderWithOneFixedPairPerStep) {
  // 0.045 s holds two whole steps with 0.005 s left over, so FixedUpdate and Physics appear twice,
  // as pairs, before Update runs once.
  StepFrame(0.045);  // two fixed steps of 0.02 s
  const std::vector<FrameStage> expected = {
      FrameStage::Input,  FrameStage::FixedUpdate, FrameStage::Physics,  FrameStage::FixedUpdate,
      FrameStage::Physics, FrameStage::Update,     FrameStage::Routines, FrameStage::Animation,
      FrameStage::LateUpdate, FrameStage::Render,  FrameStage::EndOfFrame, FrameStage::Destroy};
  EXPECT_EQ(engine::Runtime::Get().LastFrameStages(), expected);
}

TEST_F(FrameOrderTest, BehaviourHooksRoutinesAndStageHooksInterleaveInFrameOrder) {
  // Static, since the member functions of a local class and the lambdas without captures cannot
  // reach an automatic local of the test.
  static std::vector<std::string> order;
  order.clear();
  struct Probe : engine::Behaviour {
    void Update() override { order.push_back("Update"); }
    void LateUpdate() override { order.push_back("LateUpdate"); }
    engine::Routine Loop() {
      for (;;) {
        co_await engine::NextFrame{};
        order.push_back("Routine");
        co_await engine::EndOfFrame{};
        order.push_back("EndOfFrame");
      }
    }
  };
  auto& rt = engine::Runtime::Get();
  rt.AddStageHook(FrameStage::Animation, "anim", [] { order.push_back("Animation"); });
  rt.AddStageHook(FrameStage::Render, "render", [] { order.push_back("Render"); });
  rt.AddStageHook(FrameStage::Input, "input", [] { order.push_back("Input"); });
  auto* p = engine::GameObject::Create("p")->AddComponent<Probe>();
  p->StartRoutine(p->Loop());
  // The first frame brings the routine to its waits; its records are dropped so that the second
  // shows one full turn of the loop.
  StepFrame(0.01);
  order.clear();
  StepFrame(0.01);
  EXPECT_EQ(order, (std::vector<std::string>{"Input", "Update", "Routine", "Animation", "LateUpdate", "Render",
                                             "EndOfFrame"}));
}

TEST_F(FrameOrderTest, TimeAdvancesScaledUnscaledAndClampsLongFrames) {
  engine::Time::SetTimeScale(2.0f);
  StepFrame(0.1);
  EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.2f);
  EXPECT_NEAR(engine::Time::time(), 0.2, 1e-9);
  engine::Time::SetTimeScale(1.0f);
  // At scale 1 the 5 s frame adds the maximum of 1/3 s to the 0.2 s so far, while the unscaled
  // clock takes it whole: 0.1 + 5.0 = 5.1.
  StepFrame(5.0);  // a stall: game time moves by at most the maximum delta
  EXPECT_NEAR(engine::Time::time(), 0.2 + 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(engine::Time::unscaledTime(), 5.1, 1e-9);
  EXPECT_EQ(engine::Time::frameCount(), 2u);
  engine::Time::SetTimeScale(-1.0f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "SetTimeScale"));
}

}  // namespace
