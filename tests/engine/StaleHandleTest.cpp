#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::GameObject;

uint64_t& FrameOfDeath() {
  static uint64_t frame = 0;
  return frame;
}

// Notes the frame in which it is destroyed, as the engine sees it.
class Lamp : public engine::Behaviour {
 public:
  void OnDestroy() override { FrameOfDeath() = engine::Time::frameCount(); }
  int brightness = 3;
};

class StaleHandleTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FrameOfDeath() = 0;
    StepFrames(4);  // so that the frame of death is not the first one
  }
};

// A dead handle tested for presence or read with Get() stays quiet in
// every build: only a dereference is a fault.
TEST_F(StaleHandleTest, PresenceTestsOnADeadHandleStayQuiet) {
  GameObject* go = GameObject::Create("quiet");
  const engine::Ref<Lamp> lamp(go->AddComponent<Lamp>());
  engine::DestroyImmediate(go);
  StepFrame();
  EXPECT_FALSE(lamp);
  EXPECT_EQ(lamp.Get(), nullptr);
  EXPECT_TRUE(lamp == nullptr);
  EXPECT_FALSE(lamp.As<engine::Behaviour>());
  const engine::Ref<Lamp> never;
  EXPECT_EQ(never.Get(), nullptr);
}

#if WAREHOUSE_CHECKED_HANDLES

class StaleHandleDeathTest : public StaleHandleTest {
 protected:
  void SetUp() override {
    // The engine may run worker threads; a fresh process per death test is safe with them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StaleHandleTest::SetUp();
  }
};

TEST_F(StaleHandleDeathTest, ArrowOnADestroyedSceneObjectNamesItsTypeAndFrame) {
  GameObject* go = GameObject::Create("crate 7");
  const engine::Ref<GameObject> ref(go);
  const uint64_t frame = engine::Time::frameCount();
  engine::DestroyImmediate(go);
  StepFrame();
  const std::string expected = "Stale handle dereferenced: Ref<engine::GameObject> points at object \"crate 7\" " +
                               std::string("\\(type engine::GameObject, instance [0-9]+\\), destroyed in frame ") +
                               std::to_string(frame) + "; this is frame " + std::to_string(frame + 1);
  EXPECT_DEATH(ref->SetName("again"), expected);
}

TEST_F(StaleHandleDeathTest, StarOnAComponentDestroyedAtTheEndOfAFrameNamesTheComponentType) {
  GameObject* go = GameObject::Create("desk lamp");
  const engine::Ref<Lamp> lamp(go->AddComponent<Lamp>());
  engine::Destroy(go);
  StepFrames(3);
  ASSERT_NE(FrameOfDeath(), 0u);
  const std::string expected = "Ref<[^>]*anonymous[^>]*::Lamp> points at object \"desk lamp\" \\(type "
                               "\\(anonymous namespace\\)::Lamp, instance [0-9]+\\), destroyed in frame " +
                               std::to_string(FrameOfDeath()) + ";";
  EXPECT_DEATH((void)(*lamp).brightness, expected);
}

// The slot of a dead object is handed to a new one; the old handle still
// names the object it pointed at, not the newcomer.
TEST_F(StaleHandleDeathTest, AReusedSlotStillNamesTheOriginalObject) {
  GameObject* go = GameObject::Create("first");
  const engine::Ref<GameObject> ref(go);
  const engine::ObjectHandle handle = go->Handle();
  engine::DestroyImmediate(go);
  StepFrame();
  bool reused = false;
  for (int i = 0; i < 64 && !reused; ++i) {
    GameObject* next = GameObject::Create("newcomer");
    reused = next->Handle().index == handle.index || next->transform()->Handle().index == handle.index;
  }
  ASSERT_TRUE(reused) << "no slot was reused";
  EXPECT_DEATH(ref->SetName("x"), "Ref<engine::GameObject> points at object \"first\"");
}

#endif

}  // namespace
