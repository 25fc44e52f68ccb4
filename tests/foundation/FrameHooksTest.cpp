/*
 * Drives the frame hub, the update forwarder, the coroutine host and the delayed-call helpers by
 * stepping simulated frames and seconds, then checks what ran and in what order. The hub tests
 * call Init before they subscribe, and their callbacks write into the fixture's calls list, so the
 * order of its entries is the order of execution. The later tests count calls instead and compare
 * the count just before and just after a due time or frame.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"
#include "foundation/extensions/InvokeExtensions.h"
#include "foundation/frame/CorountineHelper.h"
#include "foundation/frame/StaticBehaviourMessages.h"
#include "foundation/frame/UpdateForwarder.h"

namespace frame_test {

using engine::GameObject;
using VeltoEngine::StaticBehaviourMessages;

class FrameHooksTest : public engine::testing::EngineTest {
 protected:
  std::vector<std::string> calls;
};

TEST_F(FrameHooksTest, HubIsMadeByItsLoadTimeInitialiser) {
  const std::vector<std::string> names = engine::Initialisers::Names(engine::InitPhase::BeforeSceneLoad);
  EXPECT_NE(std::find(names.begin(), names.end(), "VeltoEngine::StaticBehaviourMessages"), names.end());
  StaticBehaviourMessages::Init();
  GameObject* hub = GameObject::Find(StaticBehaviourMessages::OBJECT_NAME);
  ASSERT_NE(hub, nullptr);
  EXPECT_TRUE(hub->IsKeptAcrossLoads());
}

// The first frame gives "once" then "every", the second only "every", although the persistent
// callback was subscribed first.
TEST_F(FrameHooksTest, NextUpdateCallbacksRunOnceBeforeThePersistentOnes) {
  StaticBehaviourMessages::Init();
  StaticBehaviourMessages::_OnUpdate().Add([&] { calls.push_back("every"); });
  StaticBehaviourMessages::_OnNextUpdate().Add([&] { calls.push_back("once"); });
  StepFrame();
  StepFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "every", "every"}));
}

TEST_F(FrameHooksTest, OneShotThatAddsItselfAgainRunsOncePerFrame) {
  StaticBehaviourMessages::Init();
  std::function<void()> again;
  // The variable is declared before it is assigned so that the lambda can capture it by reference
  // and subscribe itself again. An addition made while one-shots run has to wait for the next
  // frame, or this callback would keep the first frame from ending.
  again = [&] {
    calls.push_back("frame " + std::to_string(engine::Time::frameCount()));
    StaticBehaviourMessages::_OnNextUpdate().Add(again);
    // A persistent callback added by a one-shot one runs in the same frame.
    if (calls.size() == 1) StaticBehaviourMessages::_OnUpdate().Add([&] { calls.push_back("persistent"); });
  };
  StaticBehaviourMessages::_OnNextUpdate().Add(again);
  StepFrames(3);
  // Each of the three frames adds one "frame N" entry and one "persistent" entry, so 3 * 2 = 6.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[1], "persistent");
  EXPECT_NE(calls[0], calls[2]);
  StepFrame();  // with no subscribers the step does nothing
  StaticBehaviourMessages::_OnNextUpdate().Clear();
  StaticBehaviourMessages::_OnUpdate().Clear();
  StepFrame();
  // The fourth step brought the count from 6 to 8. The step after both lists were cleared adds
  // nothing, even though the one-shot had subscribed itself again.
  EXPECT_EQ(calls.size(), 8u);
}

TEST_F(FrameHooksTest, ForwarderCallsItsFunctionEveryFrame) {
  GameObject* go = GameObject::Create("Download [file.bin]");
  auto* forwarder = go->AddComponent<UpdateForwarder>();
  EXPECT_TRUE(go->IsKeptAcrossLoads());
  StepFrame();  // no function: nothing
  int steps = 0;
  forwarder->OnUpdateFunction = [&] { ++steps; };
  StepFrames(3);
  EXPECT_EQ(steps, 3);
  // The function clears the member it was called through, so the forwarder must cope with a change
  // during the call. The second frame then finds no function.
  forwarder->OnUpdateFunction = [&] { forwarder->OnUpdateFunction = nullptr; };  // replaces itself
  StepFrames(2);
  EXPECT_EQ(steps, 3);
}

TEST_F(FrameHooksTest, FirstRoutineHostIsRegistered) {
  EXPECT_FALSE(CorountineHelper::_pExists());
  EXPECT_EQ(CorountineHelper::_pInstance(), nullptr);
  auto* first = GameObject::Create("Host1")->AddComponent<CorountineHelper>();
  auto* second = GameObject::Create("Host2")->AddComponent<CorountineHelper>();
  EXPECT_EQ(CorountineHelper::_pInstance(), first);
  // Destroying a host that is not the registered one must leave the registration alone. Only the
  // loss of the first host clears it.
  engine::DestroyImmediate(second->gameObject());
  EXPECT_TRUE(CorountineHelper::_pExists());
  EXPECT_EQ(CorountineHelper::_pInstance(), first);
  EXPECT_FALSE(first->gameObject()->IsKeptAcrossLoads());
  engine::DestroyImmediate(first->gameObject());
  EXPECT_FALSE(CorountineHelper::_pExists());
}

// Never finishes by itself: it adds an entry, then suspends until the next frame. After n frames
// it has added n + 1 entries, and the vector must outlive the routine.
engine::Routine Count(std::vector<std::string>* calls) {
  for (int i = 0;; ++i) {
    calls->push_back("step " + std::to_string(i));
    co_await engine::NextFrame{};
  }
}

TEST_F(FrameHooksTest, RoutinesRunOnTheHostUntilStoppedOrTheHostGoes) {
  auto* host = GameObject::Create("Host")->AddComponent<CorountineHelper>();
  engine::RoutineHandle handle = host->BeginCoroutine(Count(&calls));
  EXPECT_EQ(calls, (std::vector<std::string>{"step 0"}));  // ran to its first wait at once
  StepFrames(2);
  EXPECT_EQ(calls.size(), 3u);
  host->EndCoroutine(handle);
  StepFrame();
  EXPECT_EQ(calls.size(), 3u);
  host->BeginCoroutine(Count(&calls));
  engine::DestroyImmediate(host->gameObject());
  StepFrames(2);
  // The second routine added its "step 0" as it began, taking 3 to 4. Destroying its host before
  // the next frame stops it there.
  EXPECT_EQ(calls.size(), 4u);
}

class Invoked : public engine::Behaviour {
  ENGINE_TYPE(Invoked, engine::Behaviour)

 public:
  void Ping() { ++pings; }
  int pings = 0;
};

}  // namespace frame_test

// Ties the string "Ping" to the member function, which is how the delayed calls below can name it.
ENGINE_REGISTER_TYPE(frame_test::Invoked) { t.Method("Ping", &frame_test::Invoked::Ping); }

namespace frame_test {

TEST_F(FrameHooksTest, DelayedCallsByNameRunInGameTime) {
  auto* mb = GameObject::Create("Invoked")->AddComponent<Invoked>();
  Extensions::Invoke(mb, "Ping", 0.5f);
  StepSeconds(0.4);
  EXPECT_EQ(mb->pings, 0);
  StepSeconds(0.2);
  EXPECT_EQ(mb->pings, 1);
  Extensions::InvokeRepeating(mb, "Ping", 0.25f);
  // Calls fall due at 0.25, 0.5, 0.75 and 1.0 seconds, so 1 + 4 = 5. The first comes after a full
  // interval, and the extra 0.01 keeps the fourth clear of rounding.
  StepSeconds(1.01);
  EXPECT_EQ(mb->pings, 5);
  Extensions::CancelInvoke(mb, "Ping");
  StepSeconds(1.0);
  EXPECT_EQ(mb->pings, 5);
}

TEST_F(FrameHooksTest, TimeScaleIndependentCallUsesRealTime) {
  auto* mb = GameObject::Create("Host")->AddComponent<Invoked>();
  // Game time stands still at scale 0, so a call that arrives after 0.4 + 0.2 seconds can only
  // have been timed by the real clock.
  engine::Time::SetTimeScale(0.0f);
  int calls = 0;
  Extensions::Invoke_TimeScaleIndependent(mb, [&] { ++calls; }, 0.5f);
  StepSeconds(0.4);
  EXPECT_EQ(calls, 0);
  StepSeconds(0.2);
  EXPECT_EQ(calls, 1);
  Extensions::Invoke_TimeScaleIndependent(mb, [&] { ++calls; }, 0.0f);  // at once
  EXPECT_EQ(calls, 2);
  // NaN compares false with every number, so it must not end up as a wait that never completes.
  // The callback is expected before the call returns, as with a delay of zero.
  Extensions::Invoke_TimeScaleIndependent(mb, [&] { ++calls; }, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(calls, 3);
  // CancelInvoke does not reach the routine; destroying its component does.
  Extensions::Invoke_TimeScaleIndependent(mb, [&] { ++calls; }, 0.2f);
  Extensions::CancelInvoke(mb, "Ping");
  engine::DestroyImmediate(mb);
  StepSeconds(0.5);
  EXPECT_EQ(calls, 3);
}

TEST_F(FrameHooksTest, AfterFramesCallCountsFrames) {
  auto* mb = GameObject::Create("Host")->AddComponent<Invoked>();
  int calls = 0;
  Extensions::Invoke_AfterFrames(mb, [&] { ++calls; }, 0);
  EXPECT_EQ(calls, 1);  // before the call returns
  Extensions::Invoke_AfterFrames(mb, [&] { ++calls; }, 1);
  EXPECT_EQ(calls, 1);
  StepFrame();
  EXPECT_EQ(calls, 2);
  // With a count of 3 the call is still pending after two frames and runs in the third.
  Extensions::Invoke_AfterFrames(mb, [&] { ++calls; }, 3);
  StepFrames(2);
  EXPECT_EQ(calls, 2);
  StepFrame();
  EXPECT_EQ(calls, 3);
  // A negative count behaves like zero and runs at once.
  Extensions::Invoke_AfterFrames(mb, [&] { ++calls; }, -5);
  EXPECT_EQ(calls, 4);
}

}  // namespace frame_test
