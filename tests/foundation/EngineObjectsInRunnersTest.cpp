#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/jobs/JobManager.h"
#include "foundation/pools/ObjectPool.h"
#include "foundation/pools/ObjectPoolFF.h"

// The job runner and the pools hold engine objects (start-up jobs are
// components; pools lend scene objects) that the engine may destroy under
// them, e.g. with a scene load. Memory of a destroyed object goes at the end
// of the frame, so each case steps a frame before the runner or pool is used
// again: a read of the object shows under the sanitizer build.
namespace {

using engine::GameObject;
using VeltoEngine::IObjectPoolFFItem;
using VeltoEngine::ObjectPool;
using VeltoEngine::ObjectPoolFF;
using VeltoEngine::ObjectPoolListNode;

// A start-up job that is a component, finishing after its first update.
class ComponentJob : public engine::Component, public JobManager::IJob {
 public:
  std::string name = "job";
  int updates = 0;
  std::string _pName() const override { return name; }
  bool Start() override { return true; }
  void Update() override { ++updates; }
  bool _pIsFinished() const override { return updates > 0; }
};

class ComponentOwner : public engine::Component, public JobManager::IOwner {
 public:
  std::string _pName() const override { return "Loader"; }
  bool _pCanStartJobs() const override { return true; }
};

struct PlainJob : JobManager::IJob {
  explicit PlainJob(std::string n) : name(std::move(n)) {}
  std::string name;
  int starts = 0;
  std::string _pName() const override { return name; }
  bool Start() override {
    ++starts;
    return true;
  }
  void Update() override {}
  bool _pIsFinished() const override { return true; }
};

class EngineObjectsInRunnersTest : public engine::testing::EngineTest {};

TEST_F(EngineObjectsInRunnersTest, DestroyedJobIsDroppedAndWhatWaitedForItGoesOn) {
  JobManager runner(nullptr);
  auto* doomed = GameObject::Create("start-up")->AddComponent<ComponentJob>();
  PlainJob after("after");
  runner.RegisterJob(doomed, true);
  runner.RegisterJob(&after, true);
  runner.AddDependency(&after, doomed);
  runner._pOnJobStarting().Add([](JobManager::IJob*) {});
  engine::DestroyImmediate(doomed->gameObject());
  StepFrame();  // the job's memory is gone now
  runner.Update();
  EXPECT_FALSE(runner.IsRegistered(doomed));
  EXPECT_EQ(runner.Jobs().size(), 1u);
  EXPECT_EQ(after.starts, 1);
  EXPECT_TRUE(runner._pHasAllJobsFinished());
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "a registered job was destroyed"));
}

TEST_F(EngineObjectsInRunnersTest, JobDestroyedByAnotherJobDuringAPassIsNotSteppedAgain) {
  JobManager runner(nullptr);
  auto* first = GameObject::Create("first")->AddComponent<ComponentJob>();
  auto* second = GameObject::Create("second")->AddComponent<ComponentJob>();
  second->name = "second";
  runner.RegisterJob(first, true);
  runner.RegisterJob(second, true);
  runner._pOnJobFinished().Add([second](JobManager::IJob* job) {
    if (job->_pName() == "job") engine::DestroyImmediate(second->gameObject());
  });
  runner.Update();
  EXPECT_EQ(first->updates, 1);
  EXPECT_FALSE(runner.IsRegistered(second));
  StepFrame();
  runner.Update();
  EXPECT_TRUE(runner._pHasAllJobsFinished());
}

TEST_F(EngineObjectsInRunnersTest, DestroyedOwnerStartsNoJobAndIsNotAskedItsName) {
  auto* owner = GameObject::Create("loader")->AddComponent<ComponentOwner>();
  JobManager runner(owner);
  EXPECT_EQ(runner.LogTag(), "[JobManager:Loader] ");
  PlainJob job("job");
  runner.RegisterJob(&job, true);
  engine::DestroyImmediate(owner->gameObject());
  StepFrame();
  runner.Update();
  EXPECT_EQ(job.starts, 0);
  EXPECT_EQ(runner.LogTag(), "[JobManager:[destroyed owner]] ");
}

// A pool of scene objects: ones the engine destroyed are never lent, walked
// or given to the release function again.
TEST_F(EngineObjectsInRunnersTest, PoolOfSceneObjectsSkipsDestroyedOnes) {
  int released = 0;
  int made = 0;
  ObjectPool<GameObject*> pool(
      4, [&made] { return GameObject::Create("pooled" + std::to_string(made++)); },
      [&released](GameObject* go) {
        ++released;
        engine::DestroyImmediate(go);
      });
  GameObject* lent = pool.Allocate();
  GameObject* lentToo = pool.Allocate();
  // A scene load takes one lent and one free object with it.
  engine::DestroyImmediate(lent);
  engine::DestroyImmediate(GameObject::Find("pooled2"));
  StepFrame();

  std::vector<GameObject*> walked;
  for (GameObject* go : pool.ActiveObjects()) walked.push_back(go);
  EXPECT_EQ(walked, std::vector<GameObject*>{lentToo});
  GameObject* next = pool.Allocate();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetName(), "pooled3");
  EXPECT_EQ(pool.Allocate(), nullptr);  // nothing free is left alive
  EXPECT_EQ(pool.Size(), 2);
  pool.Size(0);
  EXPECT_EQ(released, 2);
}

// An item carrying its own node that the engine destroys while it is lent.
class PooledMarker : public engine::Behaviour, public IObjectPoolFFItem<PooledMarker> {
 public:
  ObjectPoolListNode<PooledMarker*>& _pObjectPoolListNode() override { return _node; }

 private:
  ObjectPoolListNode<PooledMarker*> _node{this};
};

TEST_F(EngineObjectsInRunnersTest, PoolOfSelfCarriedComponentsSkipsDestroyedOnes) {
  ObjectPoolFF<PooledMarker> pool(3, [] { return GameObject::Create("marker")->AddComponent<PooledMarker>(); });
  PooledMarker* a = pool.Allocate();
  PooledMarker* b = pool.Allocate();
  engine::DestroyImmediate(a->gameObject());
  int visited = 0;
  for (PooledMarker* m : pool.ActiveObjects()) {
    EXPECT_EQ(m, b);
    ++visited;
  }
  EXPECT_EQ(visited, 1);
  EXPECT_EQ(pool.ActiveCount(), 1);
  StepFrame();  // a's memory, node included, is released
  EXPECT_NE(pool.Allocate(), nullptr);
  EXPECT_EQ(pool.Allocate(), nullptr);
}

}  // namespace
