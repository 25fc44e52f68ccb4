// The shipped build's scene list and scenes, loaded with every layer's
// types present: the list, as its file gives it, runs from "Boot" through
// the title to the levels numbered from 1, each scene after Boot loads
// without an error, and the boot scene brings the game up to its title.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "GameFlowSupport.h"
#include "foundation/singletons/Facades.h"
#include "gameplay/screens/ScreenLoading.h"
#include "shell/screens/ScreenFacade.h"
#include "shell/screens/standard/ErrorScreen.h"
#include "shell/screens/standard/LoadingScreen.h"

namespace {

class ShippedScenesTest : public engine::testing::EngineTest {};

TEST_F(ShippedScenesTest, TheListRunsFromBootThroughTheTitleToTheLevelsAndEachSceneLoadsCleanly) {
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  std::ifstream in(std::filesystem::path(engine::Paths::ContentPath()) / "scenes" / "build.json");
  const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(list.is_object() && list["scenes"].is_array());
  std::vector<std::string> expected;
  for (const nlohmann::json& name : list["scenes"]) expected.push_back(name.get<std::string>());
  ASSERT_GE(expected.size(), 3u);
  EXPECT_EQ(expected[0], "Boot");
  EXPECT_EQ(expected[1], "FrontEnd");
  for (size_t i = 2; i < expected.size(); ++i) EXPECT_EQ(expected[i], "ZerkLevel" + std::to_string(i - 1));
  ASSERT_EQ(engine::SceneManager::BuildScenes(), expected);
  ASSERT_NE(engine::SceneManager::LoadScene(0), nullptr);
  for (size_t i = 1; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    log().Clear();
    ASSERT_NE(engine::SceneManager::LoadScene(expected[i]), nullptr);
    for (const auto& entry : log().Entries()) EXPECT_NE(entry.type, engine::LogType::Error) << entry.message;
  }
}

// The packaged boot scene as the game starts it: the screens come up and
// the title shows, with no error or warning on the way.
class BootToTitleTest : public gameflow::GameFlowTest {};

TEST_F(BootToTitleTest, TheBootSceneBringsUpTheScreensAndTheTitleWithoutErrors) {
  StartGame();
  ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  ASSERT_NE(facade, nullptr);
  ASSERT_TRUE(StepUntil([facade] { return !facade->_pIsAnyScreenTweening(); }));
  ASSERT_NE(facade->_pCurrentScreen(), nullptr);
  EXPECT_EQ(facade->_pCurrentScreen()->_pScreenName(), "ScreenFrontEnd");
  EXPECT_NE(LoadingScreen::_pInstance(), nullptr);
  EXPECT_NE(ErrorScreen::_pInstance(), nullptr);
  EXPECT_NE(ScreenLoading::_pInstance(), nullptr);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
  // The only warning allowed is the internet clock's failed sync (no network in tests).
  for (const auto& e : log().Entries())
    if (e.type == engine::LogType::Warning && e.message.rfind("[InternetTime]", 0) != 0) ADD_FAILURE() << e.message;
}

}  // namespace
