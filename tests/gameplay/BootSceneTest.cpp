// The shipped first scene, started the way the player starts it: load-time
// initialisers, the first scene of the build's list, then frames.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Initialisers.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "persistence/lifecycle/AppOpenCloseEvents.h"
#include "persistence/time/InternetTime.h"
#include "shell/pools/ObjectPoolProject.h"
#include "shell/startup/FirstLaunchChecker.h"
#include "shell/startup/InitialisationFacade.h"
#include "shell/startup/RunFromMain.h"

namespace {

using engine::LogType;

class BootSceneTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Paths::SetContentPath({});  // the shipped content
    engine::Content::Initialise();
    VeltoEngine::InternetTime::SetDefaultTimeServerUrl("http://127.0.0.1:9/");  // no network in tests
    engine::Initialisers::RunPhase(engine::InitPhase::SubsystemRegistration);
    engine::Initialisers::RunPhase(engine::InitPhase::AfterAssembliesLoaded);
    engine::Initialisers::RunPhase(engine::InitPhase::BeforeSceneLoad);
    VeltoEngine::AppOpenCloseEvents::_pOnAppOpen().Add([] { engine::Log::Info("test: app open"); });
  }

  // Position of the first log entry that contains the text, or -1.
  int LogIndex(const std::string& text) const {
    const auto& entries = const_cast<BootSceneTest*>(this)->log().Entries();
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].message.find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(BootSceneTest, TheFirstSceneLoadsCleanly) {
  ASSERT_FALSE(engine::SceneManager::BuildScenes().empty());
  EXPECT_EQ(engine::SceneManager::BuildScenes().front(), "Boot");
  engine::Scene* boot = engine::SceneManager::LoadScene(0);
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->name(), "Boot");
  EXPECT_NE(engine::GameObject::Find("Boot"), nullptr);
  EXPECT_EQ(log().Count(LogType::Error), 0u);
  EXPECT_TRUE(VeltoEngine::RunFromMain::_pDidRunFromMain());
}

TEST_F(BootSceneTest, StartUpJobsRunAfterTheAppOpenInDependencyOrderAndFinishOnce) {
  ASSERT_NE(engine::SceneManager::LoadScene(0), nullptr);
  engine::Initialisers::RunPhase(engine::InitPhase::AfterSceneLoad);
  InitialisationFacade* facade = InitialisationFacade::_pInstance();
  ASSERT_NE(facade, nullptr);
  int finished = 0;
  facade->_pOnFinished().Add([&] { ++finished; });
  EXPECT_EQ(LogIndex("Starting job"), -1);  // nothing starts before the first frame

  // Screen templates are copied one per frame, so start-up takes a few frames.
  for (int frame = 0; frame < 30 && finished == 0; ++frame) StepFrame();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(facade->_pHasFinished());
  EXPECT_TRUE(facade->UnfinishedJobNames().empty());

  // The queue opened after the save data's app-open, in the same first frame.
  const int appOpen = LogIndex("test: app open");
  ASSERT_GE(appOpen, 0);
  for (const char* job : {"FirstLaunchChecker", "BootParams", "InternetTime", "ObjectPoolProject"}) {
    SCOPED_TRACE(job);
    const int starting = LogIndex(std::string("Starting job '") + job + "'");
    const int done = LogIndex(std::string("Job '") + job + "' finished");
    ASSERT_GE(starting, 0);
    EXPECT_GT(starting, appOpen);
    EXPECT_GT(done, starting);
    // Each trace carries the real time.
    EXPECT_NE(log().Entries()[static_cast<size_t>(done)].message.find(" s] Job '"), std::string::npos);
  }
  EXPECT_GT(LogIndex("Starting job 'ObjectPoolProject'"), LogIndex("Job 'FirstLaunchChecker' finished"));
  EXPECT_GE(LogIndex("All jobs finished. Time taken: ["), 0);

  // What the jobs did.
  EXPECT_TRUE(VeltoEngine::FirstLaunchChecker::_pIsFirstLaunch());
  ASSERT_NE(ObjectPoolProject::_pInstance(), nullptr);
  EXPECT_TRUE(ObjectPoolProject::_pInstance()->_pPoolsReadyForUse());
  engine::GameObject* dot = ObjectPoolProject::GetObjectFromPool(ObjectPoolProject::ePooledObjects::DOT);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->GetName(), "PathDot");
  EXPECT_EQ(log().Count(LogType::Error), 0u);

  StepFrames(3);
  EXPECT_EQ(finished, 1);
}

}  // namespace
