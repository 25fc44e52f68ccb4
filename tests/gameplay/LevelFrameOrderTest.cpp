#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/testing/DocumentedFrame.h"
#include "engine/testing/EngineTest.h"
#include "runner/LevelRunner.h"

namespace {

using engine::FrameDescription;

class LevelFrameOrderTest : public engine::testing::EngineTest {};

// The game played from its boot scene through the title into a level and to
// the level's end: in every stage of that run (the first frames, the title,
// the level's load, its play) the frame runs the hooks the table in
// docs/architecture.md lists, and no module joins later.
TEST_F(LevelFrameOrderTest, AGameFromBootToALevelsEndRunsTheDocumentedHooks) {
  std::string error;
  const auto documented = engine::testing::ReadDocumentedFrame(engine::testing::ArchitectureDocPath(), error);
  ASSERT_TRUE(documented) << error;

  // A watcher of its own, last in the frame; the runner does not reset the
  // engine, so it sees the whole run.
  constexpr const char* WATCHER = "frame watcher";
  constexpr int WATCHER_ORDER = 1 << 20;
  std::vector<std::pair<uint64_t, FrameDescription>> seen;
  engine::Runtime::Get().AddStageHook(
      engine::FrameStage::Destroy, WATCHER,
      [&seen] {
        const uint64_t frame = engine::Time::frameCount();
        if (frame <= 3 || frame % 25 == 0) seen.emplace_back(frame, engine::Runtime::Get().DescribeFrame());
      },
      WATCHER_ORDER);
  FrameDescription expected = *documented;
  expected.stages[static_cast<size_t>(engine::FrameStage::Destroy)].hooks.push_back({WATCHER, WATCHER_ORDER, ""});

  LevelRunner::Options options;
  options.level = 1;
  options.solution = std::filesystem::path(engine::Paths::ContentPath()) / "levels" / "ZerkLevel1.solution.json";
  LevelRunner::Outcome outcome;
  ASSERT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
  ASSERT_EQ(outcome.state, "LEVEL_COMPLETE");

  // From the first frame to past the level's set-off and end.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().first, 1u);
  EXPECT_GT(seen.back().first, outcome.frames);
  for (const auto& [frame, description] : seen)
    EXPECT_TRUE(description == expected) << "in frame " << frame << " the frame runs\n"
                                         << description.ToText() << "but docs/architecture.md shows\n"
                                         << expected.ToText();
}

}  // namespace
