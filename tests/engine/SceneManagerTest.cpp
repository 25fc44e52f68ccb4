/*
 * Exercises scene loading, unloading and the order of root objects through the static
 * SceneManager. The fixture registers two build scenes and a builder that puts one object, named
 * after the scene, into each, so finding that object by name shows whether its scene is loaded.
 * Each test loads "One" as a known start, then loads, unloads or rearranges and reads the result
 * back. The asynchronous case also has to step frames by hand.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::SceneManager;

class SceneManagerTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneManager::SetBuildScenes({"One", "Two"});
    SceneManager::SetSceneBuilder([](engine::Scene& scene, const std::string& name) {
      GameObject::Create("object of " + name, &scene);
      return true;
    });
  }
};

TEST_F(SceneManagerTest, SingleLoadReplacesScenesButKeepsObjectsMarkedToSurvive) {
  SceneManager::LoadScene("One");
  GameObject* kept = GameObject::Create("kept");
  engine::DontDestroyOnLoad(kept);
  // The handle turns false once its object is destroyed, so it can still be tested after the load,
  // where a raw pointer would dangle. Asserting it first keeps the later check from passing on a
  // failed lookup.
  engine::Ref<GameObject> first(GameObject::Find("object of One"));
  ASSERT_TRUE(first);
  int loaded = 0;
  // The comparison adds 1 only for a scene named "Two", so the expected total of 1 means one event
  // for that load.
  SceneManager::sceneLoaded().Add([&](engine::Scene* s, LoadSceneMode) { loaded += s->name() == "Two"; });
  SceneManager::LoadScene("Two");
  EXPECT_FALSE(first);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
  EXPECT_TRUE(IsPresent(GameObject::Find("kept")));
  EXPECT_TRUE(kept->IsKeptAcrossLoads());
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheActiveScene) {
  SceneManager::LoadScene("One");
  SceneManager::LoadScene("Two", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "One");
  EXPECT_NE(GameObject::Find("object of Two"), nullptr);
  EXPECT_TRUE(SceneManager::UnloadScene(SceneManager::GetSceneByName("Two")));
  EXPECT_EQ(GameObject::Find("object of Two"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadCompletesOnALaterFrameAndCanBeAwaited) {
  struct Loader : engine::Behaviour {
    bool done = false;
    engine::Routine Run() {
      auto op = SceneManager::LoadSceneAsync("Two", LoadSceneMode::Additive);
      co_await op;
      done = op->isDone();
    }
  };
  SceneManager::LoadScene("One");
  auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
  loader->StartRoutine(loader->Run());
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  // The load does not happen within the call: the count stays 1 until this step. The second step
  // gives the waiting routine a turn to resume and set done.
  StepFrame();
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  StepFrame();
  EXPECT_TRUE(loader->done);
}

TEST_F(SceneManagerTest, UnknownSceneIsAnErrorAndChangesNothing) {
  SceneManager::LoadScene("One");
  EXPECT_EQ(SceneManager::LoadScene("Missing"), nullptr);
  EXPECT_EQ(SceneManager::LoadSceneAsync("Missing"), nullptr);
  // Index 7 lies past the two build scenes.
  EXPECT_EQ(SceneManager::LoadScene(7), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "One");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "'Missing'"));
}

}  // namespace

namespace {

// The root list stays in hierarchy order, each object once, through adding,
// reparenting, reordering and destroying (the order is what scenes report).
TEST_F(SceneManagerTest, RootListKeepsOrderAndEachObjectOnceAcrossChanges) {
  SceneManager::LoadScene("One");
  engine::Scene* scene = SceneManager::GetActiveScene();
  std::vector<GameObject*> made;
  for (int i = 0; i < 1000; ++i) made.push_back(GameObject::Create("r" + std::to_string(i), scene));
  // The builder's own object plus the 1000 made here.
  ASSERT_EQ(scene->rootCount(), 1001);
  made[10]->transform()->SetParent(made[20]->transform());
  made[10]->transform()->SetParent(nullptr);  // back to a root: now last
  made[30]->transform()->SetSiblingIndex(0);
  engine::DestroyImmediate(made[999]);
  engine::DestroyImmediate(made[0]);
  // 1001 roots less the two destroyed leaves 999. r30 was moved to the front, the builder's object
  // follows, and r1 comes next because r0 is gone. r10 rejoined behind r999, whose removal leaves
  // r10 last.
  std::vector<std::string> names;
  for (GameObject* go : scene->GetRootGameObjects()) names.push_back(go->GetName());
  ASSERT_EQ(names.size(), 999u);
  EXPECT_EQ(names[0], "r30");
  EXPECT_EQ(names[1], "object of One");
  EXPECT_EQ(names[2], "r1");
  EXPECT_EQ(names.back(), "r10");
  EXPECT_EQ(std::count(names.begin(), names.end(), "r10"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "r30"), 1);
}

}  // namespace
