// The shipped build's scene list and scenes, loaded with every layer's
// types present: the list starts with "Boot", then the title, then the
// levels numbered from 1, and each scene loads without an error.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"

namespace {

class ShippedScenesTest : public engine::testing::EngineTest {};

TEST_F(ShippedScenesTest, TheBuildStartsWithALoadableBootSceneAndEverySceneLoadsCleanly) {
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  const std::vector<std::string> expected = {"Boot", "FrontEnd", "ZerkLevel1", "ZerkLevel2", "ZerkLevel3"};
  ASSERT_EQ(engine::SceneManager::BuildScenes(), expected);
  engine::Scene* boot = engine::SceneManager::LoadScene(0);
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->name(), "Boot");
  bool hasBootRoot = false;
  for (engine::GameObject* root : boot->GetRootGameObjects()) hasBootRoot = hasBootRoot || root->GetName() == "Boot";
  EXPECT_TRUE(hasBootRoot);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);

  for (const std::string& name : expected) {
    SCOPED_TRACE(name);
    log().Clear();
    ASSERT_NE(engine::SceneManager::LoadScene(name), nullptr);
    for (const auto& entry : log().Entries())
      EXPECT_NE(entry.type, engine::LogType::Error) << entry.message;
  }
}

}  // namespace
