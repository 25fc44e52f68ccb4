// Managed instances lent from a real template-copy pool, and spawners over a
// pool or a plain cloner, with the order in which everyone hears of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "InstanceTestTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/EngineTest.h"
#include "shell/pools/BasicPrefabInstantiator.h"
#include "shell/pools/PrefabPool.h"

namespace instance_test {
namespace {

using ::testing::ElementsAre;
using engine::GameObject;
using engine::LogType;
using engine::Vector3;
using Policy = PrefabPool::EInstantiateFailedPolicy;
using VeltoEngine::EInitializeType;
using VeltoEngine::ObjectSpawner;

// The pool is set up before a manager or spawner is pointed at it, so copies are ready to lend as
// soon as its user wakes.
class InstanceManagerTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The list is a static that outlives each test; without this, notices of an earlier test would
    // show up in the comparisons.
    Heard().clear();
  }

  // A pool of `count` crates named C0, C1...
  static PrefabPool* MakePool(int count, Policy policy) {
    GameObject* prefab = GameObject::Create("Crate");
    prefab->AddComponent<Crate>();
    auto* pool = GameObject::Create("Crates")->AddComponent<PrefabPool>();
    pool->_prefabs.push_back(PrefabPool::PrefabInfo{prefab, count});
    pool->_onInstantiateFailed = policy;
    // Comes after the entries and the policy are filled in, because the set-up makes the copies
    // from them at once. The loop below already finds them.
    pool->SafeInitialize();
    int i = 0;
    // Names follow the order of Instances(), which is also the order of first lending, so C0 in an
    // expected list is the crate that was lent first.
    for (GameObject* copy : pool->Instances()) copy->SetName("C" + std::to_string(i++));
    return pool;
  }

  template <typename ManagerT>
  static ManagerT* MakeManager(PrefabPool* pool, EInitializeType initType) {
    GameObject* go = GameObject::Create("Manager");
    // Kept inactive while the fields are filled in. Switching the object on is what wakes the
    // manager, so an AWAKE manager then finds its init type and pool in place.
    go->SetActive(false);
    auto* manager = go->AddComponent<ManagerT>();
    manager->_initType = initType;
    manager->_prefabPool = pool;
    go->SetActive(true);
    return manager;
  }

  // A spawner over `instantiator`, owned by a Yard, children under a container.
  static ObjectSpawner* MakeSpawner(GameObject* instantiator, bool failedSpawnError = true) {
    GameObject* go = GameObject::Create("Spawner");
    go->SetActive(false);
    GameObject* owner = GameObject::Create("Yard");
    owner->AddComponent<Yard>();
    auto* spawner = go->AddComponent<ObjectSpawner>();
    spawner->_owner = owner;
    spawner->_objectInstantiator = instantiator;
    spawner->_objectContainer = GameObject::Create("Container");
    spawner->_isFailedSpawnError = failedSpawnError;
    go->SetActive(true);
    return spawner;
  }
};

TEST_F(InstanceManagerTest, InstancesAreLentLinkedAndReturnedOldestFirst) {
  PrefabPool* pool = MakePool(3, Policy::FAIL);
  auto* manager = MakeManager<CrateManager>(pool, EInitializeType::AWAKE);
  EXPECT_THAT(Heard(), ElementsAre("manager ready"));
  Heard().clear();

  Crate* a = manager->CreateInstance();
  Crate* b = manager->CreateInstance();
  Crate* c = manager->CreateInstance();
  ASSERT_NE(c, nullptr);
  // Three copies under the FAIL policy: the fourth request gets null, and the list of lent crates
  // stays at three.
  EXPECT_EQ(manager->CreateInstance(), nullptr);  // the pool is exhausted
  EXPECT_THAT(manager->_pInstances(), ElementsAre(a, b, c));
  // The crate holds its destroyer only while it is lent; the link is null again after
  // DestroyInstance below.
  EXPECT_EQ(a->destroyer_, manager);
  EXPECT_TRUE(a->gameObject()->activeSelf());
  // On creation the manager's hook runs before the crate's own. On destruction the order is
  // reversed: the crate hears first, then the manager.
  EXPECT_THAT(Heard(), ElementsAre("manager created C0", "created C0", "manager created C1", "created C1",
                                   "manager created C2", "created C2"));
  Heard().clear();

  manager->DestroyInstance(b);
  EXPECT_THAT(Heard(), ElementsAre("destroys C1", "manager destroys C1"));
  EXPECT_EQ(b->destroyer_, nullptr);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  // Taking one out of the middle keeps the order of the rest, on which the oldest-first order of
  // DestroyAllInstances depends.
  EXPECT_THAT(manager->_pInstances(), ElementsAre(a, c));
  EXPECT_EQ(pool->_pFreeCount(), 1);

  // Destroying it again is refused: it is no longer in this manager's list.
  manager->DestroyInstance(b);
  EXPECT_EQ(pool->_pFreeCount(), 1);
  // The count runs from the start of the test, so the refused destruction and the earlier request
  // to the exhausted pool raised one warning between them.
  EXPECT_EQ(log().Count(LogType::Warning), 1u);

  Heard().clear();
  manager->DestroyAllInstances();
  // Both notices for one crate are given before the next crate's turn.
  EXPECT_THAT(Heard(), ElementsAre("destroys C0", "manager destroys C0", "destroys C2", "manager destroys C2"));
  EXPECT_TRUE(manager->_pInstances().empty());
  EXPECT_EQ(pool->_pFreeCount(), 3);
}

TEST_F(InstanceManagerTest, InitTypesSetUpAtTheirMomentOnly) {
  // The expected state of one manager at three moments in turn: right after it is switched on,
  // after one frame, and after it is started as a start-up job.
  struct Case {
    EInitializeType initType;
    bool readyAtCreation;
    bool readyAfterFrame;
    bool readyAsJob;
  };
  const Case cases[] = {
      {EInitializeType::AWAKE, true, true, true},
      {EInitializeType::START, false, true, true},
      {EInitializeType::MANUAL, false, false, false},
      {EInitializeType::INIT_FACADE, false, false, true},
  };
  // The readings build on each other, since one manager goes through all three moments. START
  // reads false, true, true; INIT_FACADE turns true only at the job call; MANUAL stays false
  // throughout because nothing here calls Initialize.
  for (const Case& c : cases) {
    SCOPED_TRACE(VeltoEngine::InitializeTypeName(c.initType));
    auto* manager = MakeManager<CrateManager>(MakePool(1, Policy::FAIL), c.initType);
    EXPECT_EQ(manager->_pIsInitialized(), c.readyAtCreation);
    StepFrame();
    EXPECT_EQ(manager->_pIsInitialized(), c.readyAfterFrame);
    // Called by hand in place of the start-up facade. AWAKE and START managers are ready by now
    // and must not be set up again: that would log a warning, and the count after the loop allows
    // none.
    manager->OnStartInitialising();
    EXPECT_EQ(manager->_pIsInitialized(), c.readyAsJob);
    // The job reports that it is finished even for a MANUAL manager that is not ready, so such a
    // manager does not hold up a start-up run.
    EXPECT_EQ(manager->OnUpdateInitialising(), InitialisationState::FINISHED);
  }
  EXPECT_EQ(log().Count(LogType::Warning), 0u);
}

TEST_F(InstanceManagerTest, InitializeIsForManualManagersAndWarnsOnASecondSetUp) {
  auto* manual = MakeManager<CrateManager>(MakePool(1, Policy::FAIL), EInitializeType::MANUAL);
  EXPECT_EQ(manual->CreateInstance() != nullptr, true);  // lending does not need the set-up
  Heard().clear();
  manual->Initialize();
  EXPECT_THAT(Heard(), ElementsAre("manager ready"));
  EXPECT_FALSE(log().Contains("Reinitializing"));
  // The repeated set-up is reported as a warning, whereas a wrong init type, tested below, is an
  // error.
  manual->Initialize();
  EXPECT_TRUE(log().Contains(LogType::Warning, "[InstanceManager] _Initialize: Reinitializing"));

  Heard().clear();
  auto* awake = MakeManager<CrateManager>(MakePool(1, Policy::FAIL), EInitializeType::AWAKE);
  awake->Initialize();
  EXPECT_TRUE(log().Contains(LogType::Error, "[InstanceManager] Initialize: Unexpected init type: AWAKE"));
  // One entry only: the refused call did not run the set-up hook a second time.
  EXPECT_THAT(Heard(), ElementsAre("manager ready"));  // once, at creation
}

TEST_F(InstanceManagerTest, ChangingThePoolMovesTheStateEventsToTheNewPool) {
  PrefabPool* first = MakePool(1, Policy::FAIL);
  PrefabPool* second = MakePool(1, Policy::FAIL);
  // The pool no longer switches its copies on and off, so the active states checked below can
  // change only through the manager's handlers for the pool's events. Had those stayed with the
  // first pool, the crate would be lent inactive.
  second->_isEnableDefaultInstanceStateSetting = false;  // only the manager switches objects now
  auto* manager = MakeManager<CrateManager>(first, EInitializeType::AWAKE);
  manager->SetPrefabPool(first);  // the same pool: nothing
  EXPECT_EQ(log().Count(LogType::Warning), 0u);
  manager->SetPrefabPool(second);
  EXPECT_TRUE(log().Contains(LogType::Warning, "[InstanceManager] SetPrefabPool: Reinitializing prefab pool"));

  Crate* crate = manager->CreateInstance();
  ASSERT_NE(crate, nullptr);
  // The parent shows which pool the crate came from.
  EXPECT_EQ(crate->transform()->parent(), second->transform());
  EXPECT_TRUE(crate->gameObject()->activeSelf());
  manager->DestroyInstance(crate);
  EXPECT_FALSE(crate->gameObject()->activeSelf());

  // Without a pool nothing is lent.
  manager->SetPrefabPool(nullptr);
  EXPECT_EQ(manager->CreateInstance(), nullptr);
}

TEST_F(InstanceManagerTest, ADestroyedInstanceLeavesTheActiveList) {
  auto* manager = MakeManager<CrateManager>(MakePool(2, Policy::FAIL), EInitializeType::AWAKE);
  Crate* a = manager->CreateInstance();
  Crate* b = manager->CreateInstance();
  // Destroyed behind the manager's back, without DestroyInstance. The list node is a member of the
  // crate and dies with it, so the crate must be out of the list before DestroyAllInstances walks
  // it.
  engine::DestroyImmediate(a->gameObject());
  EXPECT_THAT(manager->_pInstances(), ElementsAre(b));
  manager->DestroyAllInstances();
  EXPECT_TRUE(manager->_pInstances().empty());
}

TEST_F(InstanceManagerTest, ASecondSingletonManagerDestroysItsOwnObject) {
  auto* first = MakeManager<SoleCrateManager>(MakePool(1, Policy::FAIL), EInitializeType::AWAKE);
  EXPECT_EQ(SoleCrateManager::_pInstance(), first);
  auto* second = MakeManager<SoleCrateManager>(MakePool(1, Policy::FAIL), EInitializeType::AWAKE);
  // Taken while the object still exists: the raw pointer says nothing about destruction, but the
  // Ref tests false once its object is gone.
  engine::Ref<GameObject> secondObject = second->gameObject();
  EXPECT_FALSE(second->_pIsInitialized());
  // The surplus manager is not set up, and its object is gone once this frame has run.
  StepFrame();
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(SoleCrateManager::_pInstance(), first);
  // Destroying the holder must also clear the static instance, or later callers would get a dead
  // pointer.
  engine::DestroyImmediate(first->gameObject());
  EXPECT_EQ(SoleCrateManager::_pInstance(), nullptr);
}

TEST_F(InstanceManagerTest, SpawnerOverAUseOldestPoolRespawnsTheOldestWithOneEntry) {
  PrefabPool* pool = MakePool(2, Policy::USE_OLDEST);
  // The spawner is given the pool's game object and uses the instantiator component it finds
  // there.
  ObjectSpawner* spawner = MakeSpawner(pool->gameObject());
  ASSERT_TRUE(spawner->_pIsValid());
  GameObject* first = spawner->SpawnObject(Vector3{1, 2, 3});
  GameObject* second = spawner->SpawnObject(Vector3{4, 5, 6});
  EXPECT_EQ(first->transform()->parent(), spawner->_objectContainer->transform());
  EXPECT_EQ(first->transform()->position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(first->GetComponent<Crate>()->spawner_, spawner);
  EXPECT_THAT(Heard(), ElementsAre("yard spawned C0", "spawned C0", "yard spawned C1", "spawned C1"));
  Heard().clear();

  // Both copies are out, so the pool takes back the longest lent, C0. The spawner first gives the
  // despawn notices for its old use, then the spawn notices for the new one, and reuses its entry:
  // the list stays at two, not three.
  EXPECT_EQ(spawner->SpawnObject(Vector3{7, 8, 9}), first);
  EXPECT_THAT(Heard(), ElementsAre("despawn C0", "yard despawn C0", "yard spawned C0", "spawned C0"));
  ASSERT_EQ(spawner->_pObjects().size(), 2u);
  EXPECT_EQ(spawner->_pObjects()[0]._gameObject.Get(), first);  // kept in its place
  EXPECT_EQ(first->transform()->position(), (Vector3{7, 8, 9}));

  Heard().clear();
  // Only the crate is passed in, so its own spawner link has to lead back to the spawner. The link
  // is cleared afterwards.
  VeltoEngine::SpawnObjectUtils::Despawn(second->GetComponent<Crate>());
  EXPECT_THAT(Heard(), ElementsAre("despawn C1", "yard despawn C1"));
  EXPECT_FALSE(second->activeSelf());
  EXPECT_EQ(second->GetComponent<Crate>()->spawner_, nullptr);
  EXPECT_EQ(spawner->_pObjects().size(), 1u);
}

TEST_F(InstanceManagerTest, AnOwnerThatSpawnsMoreFromItsNoticeLeavesEveryEntryWhole) {
  // The owner's notice grows the spawner's list while the first spawn is
  // still being told about, so the list moves under it.
  GameObject* cloner = GameObject::Create("Cloner");
  GameObject* prefab = GameObject::Create("Crate");
  prefab->AddComponent<Crate>();
  cloner->AddComponent<VeltoEngine::BasicPrefabInstantiator>()->_prefab = prefab;
  ObjectSpawner* spawner = MakeSpawner(cloner);
  Yard* yard = spawner->_owner->GetComponent<Yard>();
  int followers = 6;
  // Each nested spawn runs this notice again, so the calls are nested and not a flat loop. The
  // counter is tested before it drops: six notices see 6 down to 1 and spawn another crate, the
  // seventh sees 0 and stops, giving 1 + 6 = 7 crates.
  yard->onSpawned = [&](engine::Object*) {
    if (followers-- > 0) spawner->SpawnObject(Vector3{});
  };

  GameObject* first = spawner->SpawnObject(Vector3{1, 0, 0});
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(spawner->_pObjects().size(), 7u);
  for (const ObjectSpawner::ObjectData& data : spawner->_pObjects()) {
    ASSERT_TRUE(data._gameObject);
    EXPECT_EQ(data._gameObject->GetComponent<Crate>()->spawner_, spawner);
  }
  // The owner is told before the crate, so the outer crates get their notices only as the nested
  // calls return; seven entries show that none was lost on the way.
  EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "spawned Crate(Clone)"), 7);
  // The followers were placed at the origin, so an x of 1 shows that they did not overwrite the
  // first spawn's data.
  EXPECT_EQ(first->transform()->position().x, 1.0f);
}

TEST_F(InstanceManagerTest, DespawningAStrangerOnlyWarns) {
  PrefabPool* pool = MakePool(2, Policy::FAIL);
  ObjectSpawner* spawner = MakeSpawner(pool->gameObject());
  spawner->SpawnObject(Vector3{});
  Heard().clear();
  // Lent by the same pool but not through the spawner, so the spawner has no entry for it.
  GameObject* stranger = pool->AllocateFromPool();
  spawner->DespawnObject(stranger);
  EXPECT_TRUE(log().Contains(LogType::Warning, "[ObjectSpawner] Cannot despawn object"));
  EXPECT_TRUE(Heard().empty());
  // Still active, so the refused call did not hand the stranger back to the pool either.
  EXPECT_TRUE(stranger->activeSelf());
  EXPECT_EQ(spawner->_pObjects().size(), 1u);
}

TEST_F(InstanceManagerTest, SpawnPointsChooseUntilTheyRefuse) {
  // A plain cloner as the instantiator: every spawn is a new object.
  GameObject* cloner = GameObject::Create("Cloner");
  GameObject* prefab = GameObject::Create("Crate");
  prefab->AddComponent<Crate>();
  cloner->AddComponent<VeltoEngine::BasicPrefabInstantiator>()->_prefab = prefab;
  ObjectSpawner* spawner = MakeSpawner(cloner);

  // Gives x = 2, then x = 1, then refuses: left-- yields the old value before it counts down.
  struct TwoPoints : ObjectSpawner::ISpawnPoints {
    int left = 2;
    bool ChooseSpawnPoint(Vector3& position) override {
      if (left == 0) return false;
      position = Vector3{static_cast<float>(left--), 0, 0};
      return true;
    }
  } points;
  std::vector<GameObject*> spawned;
  // Five are asked for, but the third choice is refused. That ends the whole run with a single
  // warning, not one for each of the three crates still owed.
  spawner->SpawnObjects(5, &points, [&](GameObject* go) { spawned.push_back(go); });
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[0]->transform()->position().x, 2.0f);
  EXPECT_EQ(spawned[1]->transform()->position().x, 1.0f);
  EXPECT_EQ(log().Count(LogType::Warning), 1u);
  EXPECT_TRUE(log().Contains(LogType::Warning, "[ObjectSpawner] Failed to choose spawn point"));

  // Without spawn points, the spawner's own position.
  spawner->transform()->SetPosition(Vector3{0, 9, 0});
  // The cast says which kind of pointer the null stands for.
  spawner->SpawnObjects(1, static_cast<ObjectSpawner::ISpawnPoints*>(nullptr));
  EXPECT_EQ(spawner->_pObjects().back()._gameObject->transform()->position().y, 9.0f);

  // An object destroyed by others is dropped in the next frame; DespawnAll destroys the clones.
  engine::DestroyImmediate(spawned[0]);
  // Three entries stood before this frame, two from the points and one from the spawner's own
  // position; dropping the destroyed one leaves two.
  StepFrame();
  EXPECT_EQ(spawner->_pObjects().size(), 2u);
  Heard().clear();
  spawner->DespawnAll();
  EXPECT_TRUE(spawner->_pObjects().empty());
  EXPECT_THAT(Heard(), ElementsAre("despawn Crate(Clone)", "yard despawn Crate(Clone)", "despawn Crate(Clone)",
                                   "yard despawn Crate(Clone)"));
}

TEST_F(InstanceManagerTest, ASpawnerWithoutAnInstantiatorRefusesWithClearErrors) {
  GameObject* empty = GameObject::Create("NotAnInstantiator");
  // The bad instantiator is reported during set-up, before anything is spawned; later spawns give
  // null and a warning.
  ObjectSpawner* bad = MakeSpawner(empty);
  EXPECT_TRUE(log().Contains(LogType::Error, "[ObjectSpawner] Bad object instantiator"));
  EXPECT_FALSE(bad->_pIsValid());
  EXPECT_EQ(bad->SpawnObject(Vector3{}), nullptr);
  EXPECT_TRUE(log().Contains(LogType::Warning, "[ObjectSpawner] Cannot spawn objects"));

  ObjectSpawner* none = MakeSpawner(nullptr);
  EXPECT_TRUE(log().Contains(LogType::Error, "[ObjectSpawner] No object instantiator"));
  // With no instantiator there is nothing to despawn, and the call has to cope with that.
  none->DespawnAll();

  // An exhausted pool: the warning only when asked for.
  PrefabPool* pool = MakePool(1, Policy::FAIL);
  ObjectSpawner* quiet = MakeSpawner(pool->gameObject(), false);
  quiet->SpawnObject(Vector3{});
  // Earlier errors in this test carry the same [ObjectSpawner] tag and would make the last check
  // fail.
  log().Clear();
  // The pool's one copy is still out, so this spawn fails; with the failure flag off, null is the
  // only sign of it.
  EXPECT_EQ(quiet->SpawnObject(Vector3{}), nullptr);
  EXPECT_FALSE(log().Contains("[ObjectSpawner]"));
}

}  // namespace
}  // namespace instance_test
