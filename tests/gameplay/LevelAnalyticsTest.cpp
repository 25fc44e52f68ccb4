// Analytics from the shipped game: start-up events and a completed level,
// read from the SDK stand-ins.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Paths.h"
#include "engine/sdk/MobileAnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/testing/EngineTest.h"
#include "runner/LevelRunner.h"
#include "services/analytics/AnalyticsFacade.h"
#include "services/social/FacebookFacade.h"

namespace {

using engine::SdkValue;

// Adds nothing to the engine fixture. The exact call counts below hold only while both SDK
// recorders start the test empty.
class LevelAnalyticsTest : public engine::testing::EngineTest {};

// One scripted run of level 2 feeds both recorders, and everything after it only reads what they
// kept.
TEST_F(LevelAnalyticsTest, ACompletedLevelReachesBothAnalyticsSdks) {
  LevelRunner::Options options;
  options.level = 2;
  options.solution = std::filesystem::path(engine::Paths::ContentPath()) / "levels" / "ZerkLevel2.solution.json";
  LevelRunner::Outcome outcome;
  std::string error;
  ASSERT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
  // Play succeeding and the level being won are checked separately, since the LevelComplete events
  // depend on this end state.
  ASSERT_EQ(outcome.state, "LEVEL_COMPLETE");

  // Both facades joined the boot scene's start-up.
  EXPECT_TRUE(VeltoEngine::Analytics::AnalyticsFacade::_pIsInitialized());
  EXPECT_NE(VeltoEngine::FacebookFacade::_pBackend(), nullptr);

  const auto mobile = engine::MobileAnalyticsSdk::Get().recorder().CallsOf("NewCustomEvent");
  // Exactly one event, so a repeated report fails here, and index 0 below is valid.
  ASSERT_EQ(mobile.size(), 1u);
  EXPECT_EQ(mobile[0].name, "LevelComplete");
  // This SDK gets its parameters flattened into one string of key=value; pairs.
  EXPECT_EQ(mobile[0].args, (std::vector<SdkValue>{std::string("LevelNum=2;")}));

  std::vector<std::string> appEvents;
  for (const auto& call : engine::SocialSdk::Get().recorder().CallsOf("LogAppEvent")) appEvents.push_back(call.name);
  // Comparing the whole list fixes order and count: an extra, missing or repeated event fails.
  EXPECT_EQ(appEvents, (std::vector<std::string>{"AppInstall", "AppLaunch", "LevelComplete"}));
  const auto social = engine::SocialSdk::Get().recorder().CallsOf("LogAppEvent");
  // The last call is LevelComplete by the list above; its first argument is recorded as empty and
  // the level number travels as text in a map.
  EXPECT_EQ(social.back().args,
            (std::vector<SdkValue>{std::monostate{}, std::map<std::string, std::string>{{"LevelNum", "2"}}}));
  // Consent was never given: the tracking flag went out off.
  const auto tracking = engine::SocialSdk::Get().recorder().CallsOf("SetAdvertiserTrackingEnabled");
  ASSERT_EQ(tracking.size(), 1u);
  EXPECT_EQ(tracking[0].args, (std::vector<SdkValue>{false}));
}

}  // namespace
