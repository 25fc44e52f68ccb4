#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::FrameStage;

class FrameOrderTest : public engine::testing::EngineTest {};

TEST_F(FrameOrderTest, StagesRunInTheDocumentedOrderWithOneFixedPairPerStep) {
  StepFrame(0.045);  // two fixed steps of 0.02 s
  const std::vector<FrameStage> expected = {
      FrameStage::Input,  FrameStage::FixedUpdate, FrameStage::Physics,  FrameStage::FixedUpdate,
      FrameStage::Physics, FrameStage::Update,     FrameStage::Routines, FrameStage::Animation,
      FrameStage::LateUpdate, FrameStage::Render,  FrameStage::EndOfFrame, FrameStage::Destroy};
  EXPECT_EQ(engine::Runtime::Get().LastFrameStages(), expected);
}

TEST_F(FrameOrderTest, BehaviourHooksRoutinesAndStageHooksInterleaveInFrameOrder) {
  static std::vector<std::string> order;
  order.clear();
  struct Probe : engine::Behaviour {
    void Update() override { order.push_back("Update"); }
    void LateUpdate() override { order.push_back("LateUpdate"); }
    engine::Routine Loop() {
      for (;;) {
        co_await engine::NextFrame{};
        order.push_back("Routine");
        co_await engine::EndOfFrame{};
        order.push_back("EndOfFrame");
      }
    }
  };
  auto& rt = engine::Runtime::Get();
  rt.AddStageHook(FrameStage::Animation, "anim", [] { order.push_back("Animation"); });
  rt.AddStageHook(FrameStage::Render, "render", [] { order.push_back("Render"); });
  rt.AddStageHook(FrameStage::Input, "input", [] { order.push_back("Input"); });
  auto* p = engine::GameObject::Create("p")->AddComponent<Probe>();
  p->StartRoutine(p->Loop());
  StepFrame(0.01);
  order.clear();
  StepFrame(0.01);
  EXPECT_EQ(order, (std::vector<std::string>{"Input", "Update", "Routine", "Animation", "LateUpdate", "Render",
                                             "EndOfFrame"}));
}

TEST_F(FrameOrderTest, TimeAdvancesScaledUnscaledAndClampsLongFrames) {
  engine::Time::SetTimeScale(2.0f);
  StepFrame(0.1);
  EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.2f);
  EXPECT_NEAR(engine::Time::time(), 0.2, 1e-9);
  engine::Time::SetTimeScale(1.0f);
  StepFrame(5.0);  // a stall: game time moves by at most the maximum delta
  EXPECT_NEAR(engine::Time::time(), 0.2 + 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(engine::Time::unscaledTime(), 5.1, 1e-9);
  EXPECT_EQ(engine::Time::frameCount(), 2u);
  engine::Time::SetTimeScale(-1.0f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "SetTimeScale"));
}

}  // namespace
