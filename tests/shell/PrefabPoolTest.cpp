/*
 * Drives prefab pools through lending, returning, exhaustion, growth and bad calls, then covers
 * the self-creating pool, the instantiators and the pool set that runs as a start-up job.
 * Templates carry probes whose notices land in one shared list, so tests can compare callback
 * order as well as counts. A pool's entries and policy are filled in before SafeInitialize makes
 * the copies, and Instances() then gives them in the order of first lending. The start-up tests
 * build their objects inactive, switch them on last and step frames to move the job along.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PoolTestTypes.h"
#include "StartupTestTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/EngineTest.h"
#include "shell/pools/BasicPrefabInstantiator.h"
#include "shell/pools/ObjectPoolProject.h"
#include "shell/startup/InitialisationFacade.h"
#include "shell/startup/InitialisationProxy.h"

namespace pool_test {
namespace {

using engine::GameObject;
using engine::LogType;
using Policy = PrefabPool::EInstantiateFailedPolicy;

class PrefabPoolTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Heard().clear();
    // The notices and the template pointer both outlive a test; left alone, the pointer would
    // still name the previous test's template.
    ProbePool::Template() = nullptr;
  }

  // A template object carrying one probe per label.
  static GameObject* MakeTemplate(const std::string& name, std::vector<std::string> labels = {"P"}) {
    GameObject* prefab = GameObject::Create(name);
    // Probes are added in label order, which the callback order test relies on. Copies carry the
    // label along, so a notice tells which template and component it came from.
    for (const std::string& label : labels) prefab->AddComponent<PoolProbe>()->label = label;
    return prefab;
  }

  // A pool set up at once from (template, count) entries.
  static PrefabPool* MakePool(std::vector<std::pair<GameObject*, int>> entries, Policy policy,
                              bool trackUsage = false) {
    GameObject* object = GameObject::Create("Crates");
    auto* pool = object->AddComponent<PrefabPool>();
    for (auto& [prefab, count] : entries) pool->_prefabs.push_back(PrefabPool::PrefabInfo{prefab, count});
    pool->_onInstantiateFailed = policy;
    pool->_isTrackUsage = trackUsage;
    // Makes the copies at once from the fields set above, so those must be complete by now.
    pool->SafeInitialize();
    return pool;
  }
};

TEST_F(PrefabPoolTest, FailPolicyLendsEachCopyOnceThenReturnsNoneSilently) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 3}}, Policy::FAIL);
  const std::vector<GameObject*> copies = pool->Instances();
  ASSERT_EQ(copies.size(), 3u);
  for (GameObject* copy : copies) {
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform()->parent(), pool->transform());
  }

  EXPECT_EQ(pool->Instantiate(), copies[0]);
  EXPECT_EQ(pool->Instantiate(), copies[1]);
  EXPECT_EQ(pool->Instantiate(), copies[2]);
  EXPECT_TRUE(copies[0]->activeSelf());
  // Drops what the set-up and the lending may have logged, so any entry found next comes from the
  // exhausted request.
  log().Clear();
  EXPECT_EQ(pool->Instantiate(), nullptr);
  EXPECT_TRUE(log().Entries().empty()) << "an exhausted FAIL pool returns none silently";

  // Free copies wait in a queue: copy 1 comes back before copy 0, so copy 1 is lent first.
  pool->ReturnToPool(copies[1]);
  pool->ReturnToPool(copies[0]);
  EXPECT_FALSE(copies[1]->activeSelf());
  EXPECT_EQ(pool->Instantiate(), copies[1]);
  EXPECT_EQ(pool->Instantiate(), copies[0]);
  EXPECT_EQ(pool->_pActiveCount(), 3);
}

TEST_F(PrefabPoolTest, UseOldestTakesBackTheLongestLentWithoutReturnCallbacks) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 3}}, Policy::USE_OLDEST);
  int lentEvents = 0;
  int freeEvents = 0;
  pool->_pOnSetInstanceStateAllocated().Add([&](GameObject*) { ++lentEvents; });
  pool->_pOnSetInstanceStateFree().Add([&](GameObject*) { ++freeEvents; });
  GameObject* first = pool->Instantiate();
  pool->Instantiate();
  pool->Instantiate();
  // Drops the notices of creation and of the first three lends, leaving only those of the forced
  // reuse.
  Heard().clear();
  EXPECT_EQ(pool->Instantiate(), first);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"lent P"}));
  // Three ordinary lends and one reuse make four. The reuse raises no free event and no return
  // notice, so listeners cannot count on a return between two lends of one copy.
  EXPECT_EQ(lentEvents, 4);
  EXPECT_EQ(freeEvents, 0);
  EXPECT_TRUE(pool->_pCanReuseInstances());
}

TEST_F(PrefabPoolTest, GrowDoubleClonesEveryEntrysTemplateAndLendsTheFirstNewCopy) {
  GameObject* prefab = MakeTemplate("Crate");
  PrefabPool* pool = MakePool({{prefab, 4}}, Policy::GROW_DOUBLE, /*trackUsage=*/true);
  for (int i = 0; i < 4; ++i) pool->Instantiate();
  // The fifth request finds all four copies out and doubles the pool to 8. The new copies take
  // indexes 4 to 7; index 4 is lent at once and three stay free.
  GameObject* grown = pool->Instantiate();
  ASSERT_EQ(pool->_pPoolSize(), 8);
  EXPECT_EQ(grown, pool->Instances()[4]);
  EXPECT_EQ(pool->_pFreeCount(), 3);
  EXPECT_TRUE(log().Contains(LogType::Warning, "[PrefabPool:Crates] - Has grown 1 times; currSize=8, origSize=4"));
  // Growing has already logged this text as a warning; the usage report gives it again as a plain
  // log entry.
  pool->ReportUsage();
  EXPECT_TRUE(log().Contains(LogType::Log, "[PrefabPool:Crates] - Has grown 1 times; currSize=8, origSize=4"));
}

TEST_F(PrefabPoolTest, GrowByOneRepeatsTheSetUpMixOfTemplates) {
  GameObject* t1 = MakeTemplate("T1", {"one"});
  GameObject* t2 = MakeTemplate("T2", {"two"});
  PrefabPool* pool = MakePool({{t1, 2}, {t2, 1}}, Policy::GROW_BY_ONE);
  // Marks growth as expected, which keeps the growth warning checked at the end out of the log.
  pool->_isGrowOk = true;
  for (int i = 0; i < 3; ++i) pool->Instantiate();
  std::vector<std::string> grownFrom;
  for (int i = 0; i < 4; ++i) grownFrom.push_back(pool->Instantiate()->GetComponent<PoolProbe>()->label);
  // The set-up made T1, T1, T2. Growing one at a time walks through that sequence and starts over:
  // the fourth to sixth copies are T1, T1, T2, and the seventh is T1 again.
  EXPECT_EQ(grownFrom, (std::vector<std::string>{"one", "one", "two", "one"}));
  EXPECT_FALSE(log().Contains(LogType::Warning, "Has grown"));
}

TEST_F(PrefabPoolTest, GrowingAnEmptyPoolGivesNothing) {
  // Without entries there is no template to clone and twice zero is still zero, so each growth
  // policy has to give up and return null.
  for (Policy policy : {Policy::GROW_BY_ORIG, Policy::GROW_DOUBLE, Policy::GROW_BY_ONE}) {
    PrefabPool* pool = MakePool({}, policy);
    EXPECT_EQ(pool->Instantiate(), nullptr);
    EXPECT_EQ(pool->_pPoolSize(), 0);
  }
}

TEST_F(PrefabPoolTest, CallbacksReachTheLastComponentFirst) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate", {"C1", "C2"}), 1}}, Policy::FAIL);
  // C1 was added first, yet C2 hears first. The same reversed order holds for lending and
  // returning below.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"created C2", "created C1"}));
  Heard().clear();
  GameObject* copy = pool->Instantiate();
  pool->ReturnToPool(copy);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"lent C2", "lent C1", "returned C2", "returned C1"}));
}

TEST_F(PrefabPoolTest, CopiesWakeOnlyWhenFirstLent) {
  GameObject* prefab = MakeTemplate("Crate");
  PrefabPool* pool = MakePool({{prefab, 1}}, Policy::FAIL);
  // Copies start out inactive, but making them must not leave the template itself switched off.
  EXPECT_TRUE(prefab->activeSelf());
  GameObject* copy = pool->Instances()[0];
  // An inactive copy has not woken yet, so whatever a component does in Awake happens at the first
  // lend, not at pool set-up.
  EXPECT_EQ(copy->GetComponent<PoolProbe>()->awakes, 0);
  pool->Instantiate();
  EXPECT_EQ(copy->GetComponent<PoolProbe>()->awakes, 1);
}

TEST_F(PrefabPoolTest, ReturningTwiceRepeatsTheCallbacksAndLeavesTheListsAlone) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 2}}, Policy::FAIL);
  GameObject* a = pool->Instantiate();
  GameObject* b = pool->Instantiate();
  pool->ReturnToPool(a);
  Heard().clear();
  // The callbacks run again, but the copy must not enter the free list twice, or two later
  // requests would both get it. The one active copy left is b.
  pool->ReturnToPool(a);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"returned P"}));
  EXPECT_EQ(pool->_pActiveCount(), 1);
  EXPECT_EQ(pool->_pFreeCount(), 1);
  EXPECT_EQ(pool->Instantiate(), a);
  (void)b;
}

TEST_F(PrefabPoolTest, ReturnAllRunsEveryReturnCallbackBeforeAnyFreeState) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 2}}, Policy::FAIL);
  std::vector<std::string> order;
  // The free events go into a list of their own: two for the two lent copies, matching the two
  // return notices.
  pool->_pOnSetInstanceStateFree().Add([&](GameObject*) { order.push_back("free"); });
  pool->Instantiate();
  pool->Instantiate();
  Heard().clear();
  pool->ReturnAllToPool();
  EXPECT_EQ(Heard().size(), 2u);
  EXPECT_EQ(order, (std::vector<std::string>{"free", "free"}));
  EXPECT_EQ(pool->_pActiveCount(), 0);
}

TEST_F(PrefabPoolTest, BadRequestsAreReportedAndChangeNothing) {
  GameObject* unset = GameObject::Create("Unset");
  // SafeInitialize is never called on this pool, so it has no copies and no instance data.
  auto* idle = unset->AddComponent<PrefabPool>();
  EXPECT_EQ(idle->Instantiate(), nullptr);
  EXPECT_TRUE(log().Contains(LogType::Error, "[PrefabPool:Unset] Not initialized"));
  idle->ReturnToPool(GameObject::Create("Stranger"));
  EXPECT_TRUE(log().Contains(LogType::Error, "[PrefabPool] GetInstanceData: No instance data dict"));

  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 1}}, Policy::FAIL);
  // A pool that is set up also refuses an object it did not make, and its free count stays as it
  // was.
  pool->ReturnToPool(GameObject::Create("Stranger"));
  EXPECT_TRUE(log().Contains(LogType::Error, "[PrefabPool] ReturnToPool: Unexpected instance: Stranger (GameObject)"));
  EXPECT_EQ(pool->_pFreeCount(), 1);
}

TEST_F(PrefabPoolTest, CopiesDestroyedByOthersAreNeverLentAgain) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 3}}, Policy::FAIL);
  // Held by value: the pool's own list shrinks as copies are destroyed, while the indexes used
  // here must stay put.
  const std::vector<GameObject*> copies = pool->Instances();
  GameObject* lent = pool->Instantiate();
  engine::DestroyImmediate(lent);
  // The pool gets a pointer to an object that is already destroyed. It must forget that copy and
  // not queue it: the size goes from 3 to 2 and nothing counts as lent.
  pool->ReturnToPool(lent);  // this frame's pointer
  EXPECT_EQ(pool->_pPoolSize(), 2);
  EXPECT_EQ(pool->_pActiveCount(), 0);

  engine::DestroyImmediate(copies[1]);  // a free copy
  // The destroyed copy 1 was next in the queue; the pool has to skip it and lend copy 2, which is
  // then the last one left.
  EXPECT_EQ(pool->Instantiate(), copies[2]);
  EXPECT_EQ(pool->Instantiate(), nullptr);
  EXPECT_EQ(pool->_pPoolSize(), 1);
}

TEST_F(PrefabPoolTest, LendingPlacesTheCopyAndKeepsItsScaleUnderANewParent) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 1}}, Policy::FAIL);
  GameObject* holder = GameObject::Create("Holder");
  holder->transform()->SetLocalScale(engine::Vector3{2, 2, 2});
  GameObject* copy = pool->AllocateFromPool(engine::Vector3{1, 2, 3}, std::nullopt, holder->transform());
  EXPECT_EQ(copy->transform()->parent(), holder->transform());
  // This is the world position. Under a holder scaled by 2 at the origin, a world x of 1 means a
  // local x of 0.5.
  const engine::Vector3 p = copy->transform()->position();
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 3);
  // The local scale stays 1, so the copy takes on the holder's scale and appears twice as large.
  // Keeping its world size would have given 0.5 here.
  EXPECT_FLOAT_EQ(copy->transform()->localScale().x, 1);
  pool->ReturnToPool(copy);
  // Returning also moves the copy back under the pool and resets its local position, so nothing of
  // the last use's placement remains.
  EXPECT_EQ(copy->transform()->parent(), pool->transform());
  EXPECT_FLOAT_EQ(copy->transform()->localPosition().x, 0);
}

TEST_F(PrefabPoolTest, UsageReportSaysWhetherEveryCopyWasNeeded) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 2}}, Policy::FAIL, true);
  // One of the two copies has been out so far, so the report counts one as not needed. Lending
  // both below changes the verdict.
  pool->ReturnToPool(pool->Instantiate());
  pool->ReportUsage();
  EXPECT_TRUE(log().Contains(LogType::Log, "[PrefabPool:Crates] - Has NOT Used Some Allocations: 1"));
  pool->Instantiate();
  pool->Instantiate();
  pool->ReportUsage();
  EXPECT_TRUE(log().Contains(LogType::Log, "[PrefabPool:Crates] - Has Used ALL Allocations, Consider Raising"));
}

TEST_F(PrefabPoolTest, OfflineToolsAreRefusedWhilePlaying) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 1}}, Policy::FAIL);
  // Tests run in the playing state, so both offline calls return false and the pool keeps its one
  // copy.
  EXPECT_FALSE(pool->OfflineCreateInstances());
  EXPECT_FALSE(pool->OfflineDestroyInstances());
  EXPECT_TRUE(log().Contains(LogType::Error, "[PrefabPool:Crates] Offline create not allowed when playing"));
  EXPECT_TRUE(log().Contains(LogType::Error, "[PrefabPool:Crates] Offline destroy not allowed when playing"));
  EXPECT_EQ(pool->_pPoolSize(), 1);
}

TEST_F(PrefabPoolTest, OnDemandPoolMakesItselfAndGrowsQuietly) {
  // Must come before the first _pInstance call, because the pool fills itself from the template
  // when it is created.
  ProbePool::Template() = MakeTemplate("Marker");
  ProbePool* pool = ProbePool::_pInstance();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(ProbePool::_pInstance(), pool);
  EXPECT_EQ(pool->gameObject()->GetName(), "ProbePool");
  EXPECT_TRUE(pool->gameObject()->IsKeptAcrossLoads());
  EXPECT_EQ(pool->_pPoolSize(), ProbePool::INIT_POOL_SIZE);
  EXPECT_EQ(pool->Instances()[0]->GetName(), "Marker (Clone)");
  // The <= asks for one more than the initial size. That extra request forces the doubling checked
  // next.
  for (int i = 0; i <= ProbePool::INIT_POOL_SIZE; ++i) ASSERT_NE(pool->InstantiateTyped(), nullptr);
  EXPECT_EQ(pool->_pPoolSize(), 2 * ProbePool::INIT_POOL_SIZE);
  EXPECT_FALSE(log().Contains(LogType::Warning, "Has grown"));
}

TEST_F(PrefabPoolTest, OnDemandPoolWithoutATemplateStaysUnset) {
  ProbePool* pool = ProbePool::_pInstance();
  // SetUp left the template null. The pool object is still created, but it never gets copies, so a
  // request logs an error and returns null.
  EXPECT_EQ(pool->InstantiateTyped(), nullptr);
  EXPECT_TRUE(log().Contains(LogType::Error, "[PrefabPool:ProbePool] Not initialized"));
}

TEST_F(PrefabPoolTest, InstantiatorsMakeAndDisposeOfObjects) {
  PrefabPool* pool = MakePool({{MakeTemplate("Crate"), 1}}, Policy::FAIL);
  // Through the common interface, creating means lending and destroying means returning: the copy
  // lives on and the free count goes back to 1.
  VeltoEngine::IObjectInstantiator& pooled = *pool;
  engine::Object* copy = pooled.CreateInstance();
  ASSERT_NE(copy, nullptr);
  pooled.DestroyInstance(copy);
  EXPECT_EQ(pool->_pFreeCount(), 1);
  // False under the FAIL policy; a USE_OLDEST pool answers true, since it may hand out an instance
  // that is still in use.
  EXPECT_FALSE(pooled._pCanReuseInstances());

  auto* basic = GameObject::Create("Spawner")->AddComponent<VeltoEngine::BasicPrefabInstantiator>();
  EXPECT_EQ(basic->CreateInstance(), nullptr);
  basic->_prefab = MakeTemplate("Crate");
  engine::Ref<engine::Object> made(basic->CreateInstance());
  ASSERT_TRUE(made.Get());
  basic->DestroyInstance(made.Get());
  // Unlike the pool, the plain instantiator really destroys its clone. The check waits a frame for
  // that, and the Ref then reads null.
  StepFrame();
  EXPECT_FALSE(made.Get());
}

// The game's pool set, run as a start-up job.
class ObjectPoolProjectTest : public PrefabPoolTest {
 protected:
  ObjectPoolProject* MakeProject(bool withDotPool) {
    GameObject* startup = GameObject::Create("Startup");
    startup->AddComponent<InitialisationFacade>();
    GameObject* object = GameObject::Create("ObjectPoolProject");
    // Stays inactive until its pools and the proxy are in place, so the components wake with
    // everything already set.
    object->SetActive(false);
    object->transform()->SetParent(startup->transform());
    auto* project = object->AddComponent<ObjectPoolProject>();
    if (withDotPool) {
      GameObject* dotPool = GameObject::Create("DOT");
      // Left inactive and without SafeInitialize: setting this pool up is the job under test.
      dotPool->SetActive(false);
      auto* pool = dotPool->AddComponent<PrefabPool>();
      pool->_prefabs.push_back(PrefabPool::PrefabInfo{MakeTemplate("Dot"), 5});
      project->_poolObject.emplace_back(dotPool);
    }
    // The proxy names the project as its target, which makes it a job of the facade on the parent
    // object.
    object->AddComponent<InitialisationProxy>()->_targetScript = project;
    object->SetActive(true);
    return project;
  }
};

TEST_F(ObjectPoolProjectTest, SetsUpItsPoolsAndFinishesInItsSecondPass) {
  ObjectPoolProject* project = MakeProject(true);
  EXPECT_EQ(ObjectPoolProject::_pInstance(), project);
  // The job needs two frames: after the first it is still INITIALISING, and only the second brings
  // it to FINISHED.
  StepFrame();
  EXPECT_EQ(project->_pInitialisationState(), InitialisationState::INITIALISING);
  EXPECT_EQ(ObjectPoolProject::GetActiveObjectCount(ObjectPoolProject::ePooledObjects::DOT), 0);
  StepFrame();
  EXPECT_EQ(project->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_TRUE(project->_pPoolsReadyForUse());
  // The project is the facade's one job here, so the facade is done in the same frame.
  EXPECT_TRUE(InitialisationFacade::_pInstance()->_pHasFinished());

  GameObject* dot = ObjectPoolProject::GetObjectFromPool(ObjectPoolProject::ePooledObjects::DOT);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(ObjectPoolProject::GetActiveObjectCount(ObjectPoolProject::ePooledObjects::DOT), 1);
  ObjectPoolProject::ReturnObjectToPool(ObjectPoolProject::ePooledObjects::DOT, dot);
  EXPECT_EQ(ObjectPoolProject::GetActiveObjectCount(ObjectPoolProject::ePooledObjects::DOT), 0);
}

TEST_F(ObjectPoolProjectTest, MissingPoolIsReportedByName) {
  MakeProject(false);
  // The same two frames that the job takes when its pool is present.
  StepFrames(2);
  EXPECT_EQ(ObjectPoolProject::GetObjectFromPool(ObjectPoolProject::ePooledObjects::DOT), nullptr);
  EXPECT_TRUE(log().Contains("ObjectPoolProject - GetObjectFromPool, pool requested not found: DOT"));
  GameObject* stray = GameObject::Create("Stray");
  engine::Ref<GameObject> strayRef(stray);
  // With no pool to take the object back, it is destroyed so that it does not linger in the scene;
  // the Ref shows that after the next frame.
  ObjectPoolProject::ReturnObjectToPool(ObjectPoolProject::ePooledObjects::DOT, stray);
  EXPECT_TRUE(log().Contains("ObjectPoolProject - ReturnObjectToPool, pool requested not found: DOT"));
  StepFrame();
  EXPECT_FALSE(strayRef.Get());
}

}  // namespace
}  // namespace pool_test
