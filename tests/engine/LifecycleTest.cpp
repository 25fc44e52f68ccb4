/*
 * Steps small object trees through creation, activation, frames and destruction, and compares the
 * exact sequence of hooks that ran. Recorder hooks append "id.Hook" strings to one shared list,
 * which the fixture empties before a test and the tests empty again between phases, so that a
 * comparison covers only the phase just run. Simulated time moves only through StepFrame and
 * StepFrames, whose argument decides whether a fixed step falls inside a frame. Later tests use
 * the same list, or plain counters, to check lifetime of references, component lookup and the
 * order of the update list.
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

// A function-local static gives the recorders, the other test behaviours and the test bodies one
// list without passing it around. It outlives a single test, so stale entries stay until someone
// clears it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Records every lifecycle hook it receives.
class Recorder : public engine::Behaviour {
 public:
  // On an active object AddComponent runs Awake and OnEnable before it returns, so an id assigned
  // afterwards shows up only in later hooks; those first two entries still read "r".
  std::string id = "r";
  void Awake() override { Calls().push_back(id + ".Awake"); }
  void OnEnable() override { Calls().push_back(id + ".OnEnable"); }
  void Start() override { Calls().push_back(id + ".Start"); }
  void Update() override { Calls().push_back(id + ".Update"); }
  void FixedUpdate() override { Calls().push_back(id + ".FixedUpdate"); }
  void LateUpdate() override { Calls().push_back(id + ".LateUpdate"); }
  void OnDisable() override { Calls().push_back(id + ".OnDisable"); }
  void OnDestroy() override { Calls().push_back(id + ".OnDestroy"); }
};

class LifecycleTest : public engine::testing::EngineTest {
 protected:
  // The list is cleared after the base set-up, so the test starts empty whatever an earlier test
  // or the set-up itself recorded.
  void SetUp() override {
    EngineTest::SetUp();
    Calls().clear();
  }
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunInsideAddComponentStartBeforeFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>();
  // No frame has been stepped yet, so both entries can only come from inside AddComponent.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Calls().clear();
  StepFrame(0.01);  // no fixed step yet
  // The comparison is exact, so it also shows that Awake and OnEnable are not repeated by the
  // first frame.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, AwakeWaitsForFirstActivationOfAnInactiveObject) {
  GameObject* parent = GameObject::Create("parent");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("child");
  // The child is never deactivated itself; it becomes inactive only through its parent, and that
  // alone must hold Awake back.
  child->transform()->SetParent(parent->transform());
  auto* r = child->AddComponent<Recorder>();
  EXPECT_TRUE(Calls().empty());
  EXPECT_FALSE(r->isActiveAndEnabled());
  // A whole frame passes to show that stepping does not wake the recorder; only activation does.
  StepFrame();
  EXPECT_TRUE(Calls().empty());
  parent->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Calls().clear();
  // Deactivating a parent disables the behaviour but does not destroy it, so OnDisable stands
  // alone.
  parent->SetActive(false);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.OnDisable"}));
}

// In each case the recorder is already inactive when it is destroyed. OnDisable therefore never
// appears in the expected lists, and the sole question is whether OnDestroy runs.
TEST_F(LifecycleTest, OnlyBehavioursThatWokeGetOnDestroy) {
  enum class Doomed { OBJECT, PARENT, COMPONENT };
  struct Case {
    const char* name;
    bool wokeFirst;  // active once, then deactivated
    bool immediate;  // else destroyed at the end of a frame
    // Which object is handed to the destroy call: the recorder's own object, the parent above it,
    // or just the recorder.
    Doomed doomed;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"never woke, immediate", false, true, Doomed::OBJECT, {}},
      {"never woke, deferred", false, false, Doomed::OBJECT, {}},
      {"never woke, with its parent", false, true, Doomed::PARENT, {}},
      {"never woke, the component alone", false, true, Doomed::COMPONENT, {}},
      {"never woke, the component alone, deferred", false, false, Doomed::COMPONENT, {}},
      {"woke, then deactivated", true, true, Doomed::OBJECT, {"r.OnDestroy"}},
      {"woke, then deactivated, the component alone", true, true, Doomed::COMPONENT, {"r.OnDestroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = GameObject::Create("parent");
    GameObject* go = GameObject::Create("inactive");
    go->transform()->SetParent(parent->transform());
    // The order around AddComponent makes the difference: deactivating before it means the
    // recorder never wakes, deactivating after it means Awake has already run.
    if (!c.wokeFirst) go->SetActive(false);
    auto* recorder = go->AddComponent<Recorder>();
    if (c.wokeFirst) go->SetActive(false);
    StepFrame();
    // Drops the Awake, OnEnable and OnDisable entries of the cases that woke, leaving only what
    // destruction records.
    Calls().clear();
    // The casts give the branches of the conditional a common pointer type, which the distinct
    // pointer types would not have by themselves.
    engine::Object* doomed = c.doomed == Doomed::PARENT      ? static_cast<engine::Object*>(parent)
                             : c.doomed == Doomed::COMPONENT ? static_cast<engine::Object*>(recorder)
                                                             : static_cast<engine::Object*>(go);
    if (c.immediate) {
      engine::DestroyImmediate(doomed);
    } else {
      engine::Destroy(doomed);
      // Destroy only marks the object, so a frame has to end before OnDestroy can be expected.
      StepFrame();
    }
    EXPECT_EQ(Calls(), c.expected);
    // Removes what the case left behind, after the comparison so that it cannot affect it. When
    // the parent was the doomed object it is already gone and must not be destroyed twice.
    if (c.doomed != Doomed::PARENT) engine::DestroyImmediate(parent);
  }
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdateAndStartsOnlyWhenEnabled) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  // Disabled before its first frame, so Start is still pending when the list is cleared.
  r->SetEnabled(false);
  Calls().clear();
  StepFrame(0.01);
  EXPECT_TRUE(Calls().empty());
  r->SetEnabled(true);
  StepFrame(0.01);
  // OnEnable comes a second time, but Start for the first: the frame spent disabled did not use it
  // up.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedUpdateRunsOncePerFixedStepOfGameTime) {
  GameObject::Create("a")->AddComponent<Recorder>();
  // Gets Start out of the way and leaves 0.01 s of unspent time. Without that remainder the next
  // 0.05 s would hold only two whole steps.
  StepFrame(0.01);
  Calls().clear();
  StepFrame(0.05);  // 0.06 s in total: three 0.02 s steps
  int fixed = 0;
  // Each comparison yields 0 or 1, so the sum counts the matching entries.
  for (auto& c : Calls()) fixed += c == "r.FixedUpdate";
  EXPECT_EQ(fixed, 3);
}

// Destroys its own object from inside its Update.
class SelfDestroyer : public engine::Behaviour {
 public:
  bool immediate = false;
  // Raised on both sides of the destroy call, so the second increment writes to the object after
  // its destruction. The memory therefore has to last until the callback returns, even with
  // DestroyImmediate.
  int updates = 0;
  void Update() override {
    ++updates;
    if (immediate)
      engine::DestroyImmediate(gameObject());
    else
      engine::Destroy(gameObject());
    // Touching members after destroying must still be safe.
    ++updates;
  }
  void OnDestroy() override { Calls().push_back("self.OnDestroy"); }
};

TEST_F(LifecycleTest, DestroyFromInsideOwnCallbackIsSafeAndReferencesReadAbsent) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
    Calls().clear();
    GameObject* go = GameObject::Create("doomed");
    auto* s = go->AddComponent<SelfDestroyer>();
    s->immediate = immediate;
    engine::Ref<SelfDestroyer> ref(s);
    engine::Ref<GameObject> goRef(go);
    // Both modes must look the same once this frame is over, although one destroys during Update
    // and the other at the end of the frame.
    StepFrame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    EXPECT_EQ(ref.Get(), nullptr);
    // Exactly one entry: destroying from inside the callback must not run OnDestroy twice.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"self.OnDestroy"}));
    StepFrame();  // no second update, no crash
  }
}

TEST_F(LifecycleTest, AHandleWhoseSlotWasReusedReadsAbsent) {
  GameObject* go = GameObject::Create("first");
  auto* r = go->AddComponent<Recorder>();
  const engine::Ref<Recorder> ref(r);
  const engine::Ref<GameObject> goRef(go);
  // Taken while the component is alive, because r must not be dereferenced after the destroy. Its
  // index is later matched against new objects.
  const engine::ObjectHandle handle = r->Handle();
  engine::DestroyImmediate(go);
  StepFrame();  // the memory goes and the slots are free again
  // New objects until one takes the old component's slot.
  engine::Object* reuser = nullptr;
  // A round makes three engine objects, namely the game object, its transform and the recorder,
  // and any of them may land in the old slot. The limit of 64 rounds keeps the loop finite if
  // slots are never reused.
  for (int i = 0; i < 64 && !reuser; ++i) {
    GameObject* next = GameObject::Create("next");
    auto* component = next->AddComponent<Recorder>();
    for (engine::Object* o : {static_cast<engine::Object*>(next), static_cast<engine::Object*>(next->transform()),
                              static_cast<engine::Object*>(component)})
      if (o->Handle().index == handle.index) reuser = o;
  }
  // Stops the test here, since the checks below dereference reuser and would say nothing about
  // reuse without a match.
  ASSERT_NE(reuser, nullptr) << "no slot was reused";
  EXPECT_TRUE(reuser->Handle().IsAlive());
  // The old and the new handle share an index, yet only the new one is alive, so the index alone
  // does not identify an object.
  EXPECT_FALSE(handle.IsAlive());
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_FALSE(goRef);
  EXPECT_EQ(goRef.Get(), nullptr);
  EXPECT_FALSE(ref == engine::Ref<Recorder>(dynamic_cast<Recorder*>(reuser)));
}

TEST_F(LifecycleTest, DeferredDestroyKeepsObjectUntilEndOfFrame) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  engine::Ref<Recorder> ref(r);
  engine::Destroy(go);
  // The request has been made, but the component still exists until the frame ends.
  EXPECT_TRUE(ref);
  StepFrame(0.01);
  EXPECT_FALSE(ref);
  // Only the last entry is checked, because the list still holds the earlier hooks from creation
  // onwards.
  EXPECT_EQ(Calls().back(), "r.OnDestroy");
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenAndTheirComponents) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  auto* r = child->AddComponent<Recorder>();
  r->id = "child";
  engine::Ref<Recorder> ref(r);
  engine::DestroyImmediate(parent);
  EXPECT_FALSE(ref);
  // No root remains, so the child was destroyed with its parent and not moved up to the top of the
  // scene.
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->rootCount(), 0);
  EXPECT_EQ(Calls().back(), "child.OnDestroy");
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  class Spawner : public engine::Behaviour {
   public:
    void Update() override {
      // The flag limits this to one recorder; otherwise each frame would add another.
      if (!spawned) {
        spawned = true;
        gameObject()->AddComponent<Recorder>();
      }
    }
    bool spawned = false;
  };
  GameObject::Create("a")->AddComponent<Spawner>();
  StepFrame(0.01);
  // Awake, but neither started nor updated in the frame it was added.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Calls().clear();
  StepFrame(0.01);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
}

// The update list is compacted at the end of a frame, so a behaviour may
// start in a different place of it from the one it was enabled in; it
// updates from its first frame either way, and so does one disabled and
// enabled again after it started.
TEST_F(LifecycleTest, BehavioursUpdateFromTheirStartWhereverTheUpdateListMovedThem) {
  class Spawner : public engine::Behaviour {
   public:
    // Stays null in the case that keeps the object ahead, so nothing is destroyed there.
    GameObject* doomed = nullptr;
    void Update() override {
      if (spawned) return;
      spawned = true;
      if (doomed) engine::DestroyImmediate(doomed);  // empties a slot ahead of the new one
      gameObject()->AddComponent<Recorder>()->id = "b";
    }
    bool spawned = false;
  };
  // The enabling order is x, spawner, b. If x survives, b stays third and updates after it; if x
  // is destroyed, b moves up to second. In both cases b.Start precedes every Update of the frame.
  // The spawner records nothing.
  struct Case {
    bool destroyAhead;
    std::vector<std::string> secondFrame;
  } cases[] = {
      {false, {"b.Start", "x.Update", "b.Update", "x.LateUpdate", "b.LateUpdate"}},
      {true, {"b.Start", "b.Update", "b.LateUpdate"}},
  };
  for (const Case& c : cases) {
    const bool destroyAhead = c.destroyAhead;
    GameObject* ahead = GameObject::Create("ahead");
    ahead->AddComponent<Recorder>()->id = "x";
    GameObject* host = GameObject::Create("host");
    auto* spawner = host->AddComponent<Spawner>();
    if (destroyAhead) spawner->doomed = ahead;
    // In this frame the spawner adds b, whose Awake and OnEnable are then cleared away.
    StepFrame(0.001);  // below a fixed step
    Calls().clear();
    StepFrame(0.001);  // below a fixed step
    EXPECT_EQ(Calls(), c.secondFrame) << "destroy ahead: " << destroyAhead;

    auto* b = host->GetComponent<Recorder>();
    ASSERT_NE(b, nullptr);
    // Takes the behaviour out and puts it back between two frames: it must update again but not
    // start again.
    b->SetEnabled(false);
    b->SetEnabled(true);
    Calls().clear();
    StepFrame(0.001);  // below a fixed step
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "b.Update"), Calls().end()) << destroyAhead;
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "b.Start"), 0) << "started once only";
    // Empties the scene for the next case; the object ahead is already gone if the spawner
    // destroyed it.
    engine::DestroyImmediate(host);
    if (!destroyAhead) engine::DestroyImmediate(ahead);
  }
}

TEST_F(LifecycleTest, FindingComponentsByTypeAndInterface) {
  struct IMarker {
    virtual ~IMarker() = default;
  };
  class Marked : public engine::Behaviour, public IMarker {};
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform());
  auto* m = child->AddComponent<Marked>();
  child->SetActive(false);
  // Inactive objects are skipped unless true is passed, which is why the same search succeeds on
  // the next line.
  EXPECT_EQ(root->GetComponentInChildren<IMarker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<IMarker>(true), m);
  EXPECT_EQ(root->GetComponentsInChildren<Marked>(true).size(), 1u);
  // The search begins at the component's own object, so it finds the child's transform before the
  // root's.
  EXPECT_EQ(m->GetComponentInParent<engine::Transform>(), child->transform());
  EXPECT_EQ(GameObject::Find("child"), nullptr);  // inactive objects are not found
  EXPECT_EQ(GameObject::Find("root"), root);
  EXPECT_EQ(engine::FindObjectOfType<IMarker>(), nullptr);
  EXPECT_EQ(engine::FindObjectOfType<IMarker>(true), m);
  GameObject* kept = GameObject::Create("kept");
  auto* keptMarker = kept->AddComponent<Marked>();
  engine::DontDestroyOnLoad(kept);
  child->SetActive(true);
  // The keep scene is searched last.
  EXPECT_EQ(engine::FindObjectsOfType<Marked>(), (std::vector<Marked*>{m, keptMarker}));
}

// Final component types are found by their exact type; a base type still
// finds every component derived from it, and a destroyed one is not found.
TEST_F(LifecycleTest, FindingFinalComponentTypesAmongOthers) {
  class Base : public engine::Behaviour {};
  class Leaf final : public Base {};
  class OtherLeaf final : public Base {};
  GameObject* go = GameObject::Create("go");
  auto* other = go->AddComponent<OtherLeaf>();
  auto* leaf = go->AddComponent<Leaf>();
  auto* second = go->AddComponent<Leaf>();
  EXPECT_EQ(go->GetComponent<Leaf>(), leaf);
  EXPECT_EQ(go->GetComponent<OtherLeaf>(), other);
  // The base type matches all three components, and the one added first is returned.
  EXPECT_EQ(go->GetComponent<Base>(), other);
  EXPECT_EQ(go->GetComponents<Leaf>(), (std::vector<Leaf*>{leaf, second}));
  EXPECT_EQ(go->GetComponents<Base>().size(), 3u);
  EXPECT_EQ(go->transform()->GetComponent<engine::Transform>(), go->transform());
  EXPECT_EQ(engine::FindObjectsOfType<Leaf>(), (std::vector<Leaf*>{leaf, second}));
  // With the first Leaf gone, the lookup moves on to the second, and the count of Base components
  // drops from three to two.
  engine::DestroyImmediate(leaf);
  EXPECT_EQ(go->GetComponent<Leaf>(), second);
  EXPECT_EQ(go->GetComponents<Base>().size(), 2u);
}

// The update list keeps its order while behaviours leave it and come back
// across frames: disabled, destroyed, enabled again, added.
TEST_F(LifecycleTest, UpdateOrderHoldsAsBehavioursLeaveAndReturn) {
  GameObject* go = GameObject::Create("go");
  std::vector<Recorder*> r;
  for (const char* id : {"a", "b", "c", "d"}) {
    r.push_back(go->AddComponent<Recorder>());
    r.back()->id = id;
  }
  // Returns the ids that updated since the last call, in order, and clears the list. The dot in
  // ".Update" excludes "a.LateUpdate" and "a.FixedUpdate", whose last seven characters are
  // "eUpdate" and "dUpdate". Taking one character is enough because the ids are single letters.
  const auto updates = [] {
    std::vector<std::string> out;
    for (const std::string& call : Calls())
      if (call.size() > 7 && call.compare(call.size() - 7, 7, ".Update") == 0) out.push_back(call.substr(0, 1));
    Calls().clear();
    return out;
  };
  StepFrame(0.01);
  EXPECT_EQ(updates(), (std::vector<std::string>{"a", "b", "c", "d"}));
  StepFrame(0.01);  // a frame with nothing leaving
  EXPECT_EQ(updates(), (std::vector<std::string>{"a", "b", "c", "d"}));
  r[1]->SetEnabled(false);
  StepFrame(0.01);
  EXPECT_EQ(updates(), (std::vector<std::string>{"a", "c", "d"}));
  // After the list closed its gap, the later entries still answer for their own behaviours.
  r[3]->SetEnabled(false);
  engine::DestroyImmediate(r[0]);
  StepFrame(0.01);
  EXPECT_EQ(updates(), (std::vector<std::string>{"c"}));
  // Returning behaviours join at the end in the order they were enabled, so b and d follow c and
  // do not regain their old places.
  r[1]->SetEnabled(true);
  r[3]->SetEnabled(true);
  StepFrame(0.01);
  EXPECT_EQ(updates(), (std::vector<std::string>{"c", "b", "d"}));
  // Leaving and returning between two frames also costs the place: c, b, d becomes b, d, c, and
  // the new e goes last.
  r[2]->SetEnabled(false);
  r[2]->SetEnabled(true);
  auto* e = go->AddComponent<Recorder>();
  e->id = "e";
  StepFrame(0.01);
  EXPECT_EQ(updates(), (std::vector<std::string>{"b", "d", "c", "e"}));
  engine::DestroyImmediate(go);
  StepFrame(0.01);
  EXPECT_TRUE(updates().empty());
}

// Behaviours whose class has no body for an update hook are not called for
// it; every class with one is called each frame, inherited or forwarding to
// its parent's, and again after being disabled and enabled.
TEST_F(LifecycleTest, EveryUpdateHookWithABodyRunsEachFrame) {
  struct Counts {
    int update = 0, late = 0, fixed = 0, own = 0;
  };
  // Static because member functions of a local class cannot use the enclosing function's automatic
  // variables. Being static it would keep its totals if the test ran again, hence the reset below.
  static Counts counts[5];
  for (Counts& c : counts) c = {};
  class Counting : public engine::Behaviour {
   public:
    // Row of counts to write to. It tells apart the classes that share this Update body.
    int slot = 0;
    void Update() override { ++counts[slot].update; }
  };
  class Inheriting : public Counting {};
  class Forwarding final : public Counting {
   public:
    void Update() override {
      Counting::Update();
      ++counts[slot].own;
    }
  };
  class OnlyLate final : public engine::Behaviour {
   public:
    void LateUpdate() override { ++counts[3].late; }
  };
  class OnlyFixed final : public engine::Behaviour {
   public:
    void FixedUpdate() override { ++counts[4].fixed; }
  };
  GameObject* go = GameObject::Create("go");
  go->AddComponent<Counting>()->slot = 0;
  go->AddComponent<Inheriting>()->slot = 1;
  auto* forwarding = go->AddComponent<Forwarding>();
  forwarding->slot = 2;
  go->AddComponent<OnlyLate>();
  go->AddComponent<OnlyFixed>();
  StepFrames(10, 0.02);  // one fixed step a frame
  // Out for two frames of the 10 + 2 + 10, so this behaviour reaches 20 updates where the others
  // reach 22.
  forwarding->SetEnabled(false);
  StepFrames(2, 0.02);
  forwarding->SetEnabled(true);
  StepFrames(10, 0.02);
  EXPECT_EQ(counts[0].update, 22);
  EXPECT_EQ(counts[1].update, 22);
  EXPECT_EQ(counts[2].update, 20);
  EXPECT_EQ(counts[2].own, 20);
  EXPECT_EQ(counts[3].late, 22);
  EXPECT_GE(counts[4].fixed, 20);  // a step a frame, give or take one from rounding
}

}  // namespace
