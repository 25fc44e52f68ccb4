// Scene loading by name: blocking and in the background, single and
// additive, refusals and failures, and the loader as a start-up job. Scenes
// are real scene files in a content folder of the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "shell/scenes/DefaultSceneLoader.h"
#include "shell/scenes/SceneLoader.h"
#include "shell/screens/ScreenLoader.h"
#include "shell/startup/InitialisationFacade.h"

using ::testing::ElementsAre;

namespace {

class SceneLoaderTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    _root = dataFolder() / "content";
    std::filesystem::create_directories(_root / "scenes");
    engine::Paths::SetContentPath(_root.string());
    for (const char* name : {"Boot", "A", "B", "C", "Empty"}) WriteScene(name, "[]");
    // "Broken" is in the list but has no file.
    Write("scenes/build.json", R"({"scenes": ["Boot", "A", "B", "C", "Empty", "Broken"]})");
    engine::Content::Initialise();
    engine::SceneManager::LoadScene("Boot");
  }

  void Write(const std::string& relative, const std::string& text) {
    std::ofstream out(_root / relative, std::ios::binary | std::ios::trunc);
    out << text;
  }
  void WriteScene(const std::string& name, const std::string& objects) {
    Write("scenes/" + name + ".scene.json", "{\"objects\": " + objects + "}");
  }

  // Frames until the callback ran, at most `limit`.
  int FramesUntil(const bool& done, int limit = 20) {
    for (int i = 1; i <= limit; ++i) {
      StepFrame();
      if (done) return i;
    }
    return -1;
  }

  std::filesystem::path _root;
};

TEST_F(SceneLoaderTest, RefusedNamesLogAndNeverCallBack) {
  struct Case {
    std::string name;
    std::string error;
  } cases[] = {
      {"", "[DefaultSceneLoader] LoadLevel() - sceneName is null or empty"},
      {"Nowhere", "[DefaultSceneLoader] LoadLevel() - Scene \"Nowhere\" is not in build settings"},
      {"a", "[DefaultSceneLoader] LoadLevel() - Scene \"a\" is not in build settings"},  // case-sensitive
  };
  for (const Case& c : cases) {
    bool called = false;
    EXPECT_FALSE(DefaultSceneLoader::LoadLevel(c.name, true, false, true, [&] { called = true; }));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, c.error)) << c.name;
    StepFrames(4);
    EXPECT_FALSE(called) << c.name;
  }
  // Before any load there is nothing to reload.
  EXPECT_FALSE(DefaultSceneLoader::ReloadLevel());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "sceneName is null or empty"));
}

TEST_F(SceneLoaderTest, ABackgroundLoadStartsAtTheEndOfTheFrameAfterTheAttempt) {
  bool done = false;
  EXPECT_TRUE(DefaultSceneLoader::LoadLevel("A", true, false, true, [&] { done = true; }));
  EXPECT_TRUE(SceneLoader::_pIsLoadingScene());
  SceneLoader* loader = DefaultSceneLoader::_pInstance();
  ASSERT_NE(loader, nullptr);
  StepFrame();  // the end of the attempt's frame
  EXPECT_FALSE(loader->isLoading());
  StepFrame();  // the end of the next: the engine load starts
  EXPECT_TRUE(loader->isLoading());
  EXPECT_EQ(FramesUntil(done), 1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "A");
  EXPECT_THAT(SceneLoader::_sLoadedSceneNames(), ElementsAre("A"));
  EXPECT_FALSE(SceneLoader::_pIsLoadingScene());
}

TEST_F(SceneLoaderTest, TheLoadedListFollowsAdditiveAndSingleLoads) {
  for (const char* name : {"A", "B", "A"})
    EXPECT_TRUE(DefaultSceneLoader::LoadLevel(name, false, true, true)) << name;
  EXPECT_THAT(SceneLoader::_sLoadedSceneNames(), ElementsAre("B", "A"));
  EXPECT_TRUE(DefaultSceneLoader::LoadLevel("C", false, false, true));
  EXPECT_THAT(SceneLoader::_sLoadedSceneNames(), ElementsAre("C"));
  EXPECT_EQ(engine::SceneManager::sceneCount(), 1);

  // Not forced: no load, the callback at once, false.
  bool called = false;
  EXPECT_FALSE(DefaultSceneLoader::LoadLevel("C", true, false, false, [&] { called = true; }));
  EXPECT_TRUE(called);
  // Forced: loads again.
  EXPECT_TRUE(DefaultSceneLoader::ReloadLevel());
}

TEST_F(SceneLoaderTest, ScenesThatCannotLoadFailWithTheirNameAndTheJobStillFinishes) {
  bool called = false;
  EXPECT_FALSE(DefaultSceneLoader::LoadLevel("Broken", true, false, true, [&] { called = true; }));
  EXPECT_TRUE(called);  // told at once, so that callers waiting on it go on
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[SceneLoader] Scene \"Broken\" could not be loaded: no scene file"));
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Boot");
  EXPECT_TRUE(SceneLoader::_sLoadedSceneNames().empty());

  // A placed loader as a start-up job: unknown and bundle scenes finish the job.
  auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
  loader->levelName = "Nowhere";
  loader->OnStartInitialising();
  EXPECT_EQ(loader->OnUpdateInitialising(), InitialisationState::FINISHED);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[SceneLoader] Scene \"Nowhere\" is not in the build's scene list"));
  loader->levelName = "A";
  loader->assetbundle = true;
  loader->OnStartInitialising();
  EXPECT_EQ(loader->OnUpdateInitialising(), InitialisationState::FINISHED);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[SceneLoader] Scene \"A\" has no bundle file"));
}

TEST_F(SceneLoaderTest, ASecondAttemptInFlightTellsTheFirstItFailedAndTheNewestCompletionRunsOnce) {
  // The first routine is not stopped: it runs on (reading the loader's name
  // when its delay ends) and reports to the newest pending completion; that
  // completion runs once, with true.
  int sceneLoads = 0;
  engine::SceneManager::sceneLoaded().Add([&](engine::Scene*, engine::LoadSceneMode) { ++sceneLoads; });
  auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
  std::vector<std::string> results;
  loader->levelName = "A";
  ASSERT_TRUE(loader->AttemptLoadLevel([&](bool ok) { results.push_back(std::string("A:") + (ok ? "ok" : "fail")); }));
  StepFrame();
  loader->levelName = "B";
  ASSERT_TRUE(loader->AttemptLoadLevel([&](bool ok) { results.push_back(std::string("B:") + (ok ? "ok" : "fail")); }));
  EXPECT_THAT(results, ElementsAre("A:fail"));
  StepFrames(12);
  EXPECT_THAT(results, ElementsAre("A:fail", "B:ok"));
  EXPECT_EQ(sceneLoads, 2) << "both routines loaded";
  EXPECT_THAT(SceneLoader::_sLoadedSceneNames(), ElementsAre("B"));
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "B");
  EXPECT_FALSE(SceneLoader::_pIsLoadingScene());
}

TEST_F(SceneLoaderTest, AMissingBundleKeepsTheCompletionPendingUntilTheNextAttempt) {
  auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
  loader->levelName = "A";
  loader->assetbundle = true;
  std::vector<std::string> results;
  EXPECT_FALSE(loader->AttemptLoadLevel([&](bool ok) { results.push_back(std::string("bundle:") + (ok ? "ok" : "fail")); }));
  StepFrames(3);
  EXPECT_TRUE(results.empty()) << "no bundle file: the completion stays pending";
  loader->assetbundle = false;
  ASSERT_TRUE(loader->AttemptLoadLevel([&](bool ok) { results.push_back(std::string("scene:") + (ok ? "ok" : "fail")); }));
  EXPECT_THAT(results, ElementsAre("bundle:fail"));
  StepFrames(8);
  EXPECT_THAT(results, ElementsAre("bundle:fail", "scene:ok"));
}

TEST_F(SceneLoaderTest, ClearingResourcesOnLoadCompleteReleasesWhatNothingUses) {
  // A registered shader that no material uses is released by the engine's
  // clean-up; it is the clean-up that the flag asks for after the load.
  struct Case {
    const char* name;
    bool async;
    bool clear;
    bool released;
  } cases[] = {
      {"background, flag set", true, true, true},
      {"blocking, flag set", false, true, true},
      {"background, flag unset", true, false, false},
      {"blocking, flag unset", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Shader::Register("Test/LoaderUnused", engine::Shader::BLIT_VERTEX_SOURCE, "void main() {}");
    const engine::Ref<engine::Shader> unused(engine::Shader::Find("Test/LoaderUnused"));
    ASSERT_TRUE(unused);
    auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
    loader->levelName = "A";
    loader->forceLoadIfAlreadyLoaded = true;
    loader->loadAdditively = true;
    loader->loadAsync = c.async;
    loader->_isClearResourcesOnLoadComplete = c.clear;
    bool done = false;
    EXPECT_TRUE(loader->AttemptLoadLevel([&](bool ok) { done = ok; }));
    if (c.async) {
      EXPECT_GT(FramesUntil(done, 60), 0);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(!unused, c.released);
  }
}

TEST_F(SceneLoaderTest, TheFirstScreenJobsStayDisabledFromTheCallUntilTheCallback) {
  bool called = false;
  EXPECT_TRUE(DefaultSceneLoader::LoadLevel("A", true, false, true, [&] {
    called = true;
    EXPECT_FALSE(ScreenFlowInit::_pIsDisableAll());
  }, false, true));
  EXPECT_TRUE(ScreenFlowInit::_pIsDisableAll());
  FramesUntil(called);
  EXPECT_TRUE(called);
  EXPECT_FALSE(ScreenFlowInit::_pIsDisableAll());

  // Also when the load fails.
  called = false;
  EXPECT_FALSE(DefaultSceneLoader::LoadLevel("Broken", true, false, true, [&] { called = true; }, false, true));
  EXPECT_TRUE(called);
  EXPECT_FALSE(ScreenFlowInit::_pIsDisableAll());
}

TEST_F(SceneLoaderTest, WaitingForSceneInitCallsBackWhenTheNewScenesJobsHaveFinished) {
  // Scene B holds a first-screen job that waits for a loader job of scene C.
  WriteScene("B", R"([
    {"id": 1, "name": "Startup", "components": [{"type": "InitialisationFacade"}]},
    {"id": 2, "name": "LoadC", "components": [{"type": "SceneLoader", "id": 3, "fields": {"levelName": "C", "loadAdditively": true}},
                                              {"type": "InitialisationProxy", "fields": {"_targetScript": {"ref": 3}}}]}
  ])");
  bool called = false;
  EXPECT_TRUE(DefaultSceneLoader::LoadLevel("B", true, false, true, [&] { called = true; }, true));
  const int frames = FramesUntil(called, 30);
  EXPECT_GT(frames, 0);
  // By then the job's own additive load of C has finished too.
  EXPECT_THAT(SceneLoader::_sLoadedSceneNames(), ElementsAre("B", "C"));
}

TEST_F(SceneLoaderTest, ReleasingResourcesAfterTheLoadWaitsATenthOfASecondOfGameTime) {
  auto framesToLoad = [&](bool clearResources) {
    auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
    loader->levelName = "A";
    loader->forceLoadIfAlreadyLoaded = true;
    loader->loadAdditively = true;
    loader->_isClearResourcesOnLoadComplete = clearResources;
    bool done = false;
    EXPECT_TRUE(loader->AttemptLoadLevel([&](bool ok) { done = ok; }));
    return FramesUntil(done, 60);
  };
  const int plain = framesToLoad(false);
  const int cleared = framesToLoad(true);
  ASSERT_GT(plain, 0);
  EXPECT_GE(cleared, plain + 6);  // 0.1 s at 60 frames a second
  EXPECT_LE(cleared, plain + 8);
}

}  // namespace
