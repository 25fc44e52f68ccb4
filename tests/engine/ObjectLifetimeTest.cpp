#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"

// Objects created and destroyed from every corner of the frame: nothing the
// frame keeps across stages may read an object once it is destroyed. The
// faults these cases catch read freed memory, so they show fully under the
// sanitizer build; the plain build still checks the calls that run.
namespace {

using engine::FrameStage;
using engine::GameObject;
using engine::Routine;

// Teardown calls counted outside the behaviour, readable after its memory goes.
struct Tally {
  int disable = 0, destroy = 0;
};

// Counts its lifecycle calls; hooks can be given extra work.
class Counted : public engine::Behaviour {
 public:
  int awake = 0, start = 0, update = 0, disable = 0, destroy = 0;
  Tally* tally = nullptr;
  std::function<void(Counted*)> onAwake, onDisable, onDestroy;
  void Awake() override {
    ++awake;
    if (onAwake) onAwake(this);
  }
  void Start() override { ++start; }
  void Update() override { ++update; }
  void OnDisable() override {
    ++disable;
    if (tally) ++tally->disable;
    if (onDisable) onDisable(this);
  }
  void OnDestroy() override {
    ++destroy;
    if (tally) ++tally->destroy;
    if (onDestroy) onDestroy(this);
  }
};

// Awake runs inside AddComponent, before a test could set the hook.
class DestroysItselfInAwake : public engine::Behaviour {
 public:
  static inline int destroyed = 0;
  static inline bool immediate = false;
  void Awake() override { immediate ? engine::DestroyImmediate(this) : engine::Destroy(this); }
  void OnDestroy() override { ++destroyed; }
};

class ObjectLifetimeTest : public engine::testing::EngineTest {
 protected:
  engine::Runtime& runtime() { return engine::Runtime::Get(); }
};

// A behaviour made after the frame's Start pass waits for the next frame's
// pass; destroyed before it, it must simply be gone from that pass.
TEST_F(ObjectLifetimeTest, BehaviourMadeAfterTheStartPassAndDestroyedThatFrameIsSkipped) {
  struct Case {
    const char* name;
    FrameStage stage;
    bool immediate;
  };
  const Case cases[] = {
      {"late update, deferred destroy", FrameStage::LateUpdate, false},
      {"animation, immediate destroy", FrameStage::Animation, true},
      {"end of frame, immediate destroy", FrameStage::EndOfFrame, true},
      {"routines, deferred destroy", FrameStage::Routines, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* host = GameObject::Create("host");
    int spawned = 0;
    const auto token = runtime().AddStageHook(c.stage, "spawn", [&] {
      if (spawned++ > 0) return;
      GameObject* go = GameObject::Create("spawned");
      go->AddComponent<Counted>();
      if (c.immediate) engine::DestroyImmediate(go);
      else engine::Destroy(go);
    });
    StepFrames(3);
    runtime().RemoveStageHook(token);
    EXPECT_EQ(spawned, 3);
    EXPECT_EQ(GameObject::Find("spawned"), nullptr);
    engine::DestroyImmediate(host);
    StepFrame();
  }
}

// An asynchronous load builds its scene after the Start pass; a behaviour of
// it destroyed later in that frame must not reach the next frame's pass.
TEST_F(ObjectLifetimeTest, BehaviourOfAnAsyncLoadedSceneDestroyedInItsFirstFrameIsSkipped) {
  engine::SceneManager::SetBuildScenes({"First", "Loaded"});
  engine::SceneManager::SetSceneBuilder([](engine::Scene& scene, const std::string& name) {
    if (name == "Loaded") GameObject::Create("loaded", &scene)->AddComponent<Counted>();
    return true;
  });
  engine::SceneManager::LoadScene("First");
  auto load = engine::SceneManager::LoadSceneAsync("Loaded", engine::LoadSceneMode::Additive);
  int destroyed = 0;
  runtime().AddStageHook(FrameStage::LateUpdate, "destroy the new object", [&destroyed] {
    if (GameObject* go = GameObject::Find("loaded")) {
      engine::Destroy(go);
      ++destroyed;
    }
  });
  for (int i = 0; i < 20 && !load->IsDone(); ++i) StepFrame();
  StepFrames(2);
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ObjectLifetimeTest, ComponentSpawnedFromARoutineThatDestroysItselfInAwakeIsGone) {
  struct Spawner : engine::Behaviour {
    Routine Spawn() {
      co_await engine::NextFrame{};
      GameObject::Create("spawned")->AddComponent<DestroysItselfInAwake>();
    }
  };
  for (const bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "immediate" : "deferred");
    DestroysItselfInAwake::destroyed = 0;
    DestroysItselfInAwake::immediate = immediate;
    auto* spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
    spawner->StartRoutine(spawner->Spawn());
    StepFrames(3);
    EXPECT_EQ(DestroysItselfInAwake::destroyed, 1);
    GameObject* spawned = GameObject::Find("spawned");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetComponent<DestroysItselfInAwake>(), nullptr);
    engine::DestroyImmediate(spawned);
    engine::DestroyImmediate(spawner->gameObject());
    StepFrame();
  }
}

TEST_F(ObjectLifetimeTest, AddComponentOnAnObjectBeingDestroyedIsRefusedWithAnError) {
  GameObject* go = GameObject::Create("doomed");
  auto* owner = go->AddComponent<Counted>();
  Counted* added = owner;  // overwritten by the refused call
  owner->onDestroy = [&](Counted* self) { added = self->gameObject()->AddComponent<Counted>(); };
  engine::Destroy(go);
  StepFrames(3);
  EXPECT_EQ(added, nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "AddComponent: 'doomed' is being destroyed"));
  EXPECT_EQ(engine::Lifecycle::Get().ActiveBehaviourCount(), 0u);
}

// The parent's teardown has already walked its children when its own
// OnDisable and OnDestroy run; a child put there then would keep a dangling parent.
TEST_F(ObjectLifetimeTest, ParentingUnderAnObjectBeingDestroyedIsRefusedWithAnError) {
  for (const bool fromOnDestroy : {true, false}) {
    SCOPED_TRACE(fromOnDestroy ? "OnDestroy" : "OnDisable");
    GameObject* parent = GameObject::Create("parent");
    GameObject* orphan = GameObject::Create("orphan");
    auto* hooks = parent->AddComponent<Counted>();
    auto adopt = [orphan](Counted* self) { orphan->transform()->SetParent(self->transform()); };
    (fromOnDestroy ? hooks->onDestroy : hooks->onDisable) = adopt;
    engine::DestroyImmediate(parent);
    EXPECT_TRUE(engine::IsPresent(orphan));
    EXPECT_EQ(orphan->transform()->parent(), nullptr);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "SetParent: the parent 'parent' is being destroyed"));
    StepFrame();
    orphan->transform()->SetPosition({1, 2, 3});  // reads the parent chain
    EXPECT_EQ(orphan->transform()->position().y, 2.0f);
    engine::DestroyImmediate(orphan);
    log().Clear();
  }
}

TEST_F(ObjectLifetimeTest, OnDestroyRunsOnceWhenTheBehavioursOwnHooksDestroyItsObject) {
  struct Case {
    const char* name;
    bool fromOnDestroy;
    bool immediate;
  };
  const Case cases[] = {
      {"OnDestroy, immediate", true, true},
      {"OnDestroy, deferred", true, false},
      {"OnDisable, immediate", false, true},
      {"OnDisable, deferred", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = GameObject::Create("go");
    const engine::Ref<GameObject> ref(go);
    Tally own, sibling;
    auto* b = go->AddComponent<Counted>();
    b->tally = &own;
    go->AddComponent<Counted>()->tally = &sibling;
    auto destroyObject = [](Counted* self) { engine::DestroyImmediate(self->gameObject()); };
    (c.fromOnDestroy ? b->onDestroy : b->onDisable) = destroyObject;
    if (c.immediate) engine::DestroyImmediate(b);
    else engine::Destroy(b);
    StepFrame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(own.destroy, 1);
    EXPECT_EQ(own.disable, 1);
    EXPECT_EQ(sibling.destroy, 1);
    EXPECT_EQ(sibling.disable, 1);
  }
}

TEST_F(ObjectLifetimeTest, ChildMovedIntoAnotherChildDuringTeardownIsDestroyedOnce) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* first = GameObject::Create("first");
  GameObject* second = GameObject::Create("second");
  first->transform()->SetParent(parent->transform());
  second->transform()->SetParent(parent->transform());
  Tally firstTally, secondTally;
  auto* a = first->AddComponent<Counted>();
  a->tally = &firstTally;
  second->AddComponent<Counted>()->tally = &secondTally;
  // Moving the later sibling under the one being torn down is refused; the
  // sibling still goes with the parent, exactly once.
  a->onDestroy = [second](Counted* self) { second->transform()->SetParent(self->transform()); };
  const engine::Ref<GameObject> secondRef(second);
  engine::DestroyImmediate(parent);
  StepFrame();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(firstTally.destroy, 1);
  EXPECT_EQ(secondTally.destroy, 1);
}

TEST_F(ObjectLifetimeTest, StageHookRemovedDuringItsStageDoesNotRunAfterwards) {
  std::vector<std::string> ran;
  engine::StageHookToken second;
  runtime().AddStageHook(FrameStage::Animation, "first", [&] {
    ran.push_back("first");
    runtime().RemoveStageHook(second);
  }, 0);
  second = runtime().AddStageHook(FrameStage::Animation, "second", [&] { ran.push_back("second"); }, 1);
  engine::StageHookToken self;
  auto payload = std::make_shared<std::string>("captured");
  self = runtime().AddStageHook(FrameStage::Animation, "removes itself", [&, payload] {
    runtime().RemoveStageHook(self);
    ran.push_back(*payload);  // still readable after its own removal
  }, 2);
  payload.reset();
  StepFrames(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "captured", "first"}));
}

TEST_F(ObjectLifetimeTest, OwnerBoundHandlerIsSkippedAndDroppedWhenItsOwnerIsDestroyed) {
  engine::Event<int> event;
  GameObject* owner = GameObject::Create("owner");
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  int plain = 0;
  EXPECT_TRUE(event.Add(owner, [captured](int v) { *captured += v; }));
  event.Add([&plain](int v) { plain += v; });
  captured.reset();
  event.Raise(2);
  EXPECT_EQ(*watch.lock(), 2);
  engine::DestroyImmediate(owner);
  event.Raise(3);
  EXPECT_EQ(plain, 5);
  EXPECT_EQ(event.Count(), 1u);
  EXPECT_TRUE(watch.expired());  // the captures went with the handler
  EXPECT_FALSE(event.Add(owner, [](int) {}));
  EXPECT_FALSE(event.Add(static_cast<const engine::Object*>(nullptr), [](int) {}));
  EXPECT_EQ(event.Count(), 1u);
}

TEST_F(ObjectLifetimeTest, RoutineFromACapturingLambdaKeepsItsCapturesUntilItEnds) {
  auto* host = GameObject::Create("host")->AddComponent<Counted>();
  std::vector<std::string> seen;
  auto text = std::make_shared<std::string>("kept");
  std::weak_ptr<std::string> watch = text;
  auto handle = host->StartRoutine([text, &seen]() -> Routine {
    co_await engine::NextFrame{};
    seen.push_back(*text);
    co_await engine::NextFrame{};
    seen.push_back(*text + " again");
  });
  text.reset();
  EXPECT_FALSE(watch.expired());
  StepFrames(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"kept", "kept again"}));
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(watch.expired());

  // Stopped with its host: the captures go with it.
  text = std::make_shared<std::string>("stopped");
  watch = text;
  host->StartRoutine([text]() -> Routine {
    for (;;) co_await engine::NextFrame{};
  });
  text.reset();
  engine::DestroyImmediate(host->gameObject());
  StepFrame();
  EXPECT_TRUE(watch.expired());
}

TEST_F(ObjectLifetimeTest, FixedStepCapDropsTheRestSoFixedTimeStaysWithGameTime) {
  engine::Time::SetMaximumDeltaTime(1000.0f);
  engine::Time::SetTimeScale(100.0f);
  StepFrame(1.0);  // 100 s of game time: far more fixed steps than a frame may run
  EXPECT_NEAR(engine::Time::time(), 100.0, 1e-6);
  EXPECT_NEAR(engine::Time::fixedTime(), engine::Time::time(), engine::Time::fixedDeltaTime() + 1e-6);
  engine::Time::SetTimeScale(1.0f);
  StepFrame(0.05);  // an ordinary frame runs its ordinary steps, no backlog
  const std::vector<FrameStage>& stages = runtime().LastFrameStages();
  EXPECT_EQ(std::count(stages.begin(), stages.end(), FrameStage::FixedUpdate), 2);
  EXPECT_NEAR(engine::Time::fixedTime(), engine::Time::time(), engine::Time::fixedDeltaTime() + 1e-6);
}

}  // namespace
