/*
 * Drives the pop, fade and bounce components frame by frame and checks scale, position, alpha and
 * callbacks at chosen moments. Each test builds its own object, steps a frame before its first
 * timed check, then advances in fixed steps so that expected values follow from elapsed time.
 * Linear easing in the pop tests makes the midpoints easy to work out by hand.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/device/SystemInfo.h"
#include "engine/device/Vibrator.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Image.h"
#include "shell/haptics/HapticManager.h"
#include "shell/screens/FadeInUpandOut.h"
#include "shell/screens/ReactBounce.h"
#include "shell/screens/ScalePopper.h"

namespace {

using engine::GameObject;
using Ease = Easing::EaseType;

class UiAnimationTest : public engine::testing::EngineTest {
 protected:
  // Frames of exactly `dt` until `seconds` have passed.
  void Run(double seconds, double dt = 0.01) {
    // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number doesn't lose
    // one.
    const int frames = static_cast<int>(seconds / dt + 0.5);
    StepFrames(frames, dt);
  }
};

TEST_F(UiAnimationTest, PopGrowsThenEasesBackAndRunsItsCallbacksOnce) {
  GameObject* object = GameObject::Create("Star");
  // The object stays inactive while the fields are set, so the popper first becomes active with
  // these timings in place.
  object->SetActive(false);
  auto* popper = object->AddComponent<ScalePopper>();
  popper->_popScale = 2;
  popper->_popTime = 0.1f;
  popper->_unpopTime = 0.2f;
  popper->_popEasing = Ease::Linear;
  popper->_unpopEasing = Ease::Linear;
  object->SetActive(true);
  int ended = 0;
  StepFrame(0.01);  // the first frame starts the popper
  popper->TriggerPop([&] { ++ended; });

  // Halfway through the 0.1 s pop: 1 + (2 - 1) * 0.5 = 1.5.
  Run(0.05);
  EXPECT_NEAR(object->transform()->localScale().x, 1.5f, 1e-4);
  // Now 0.2 s in, so 0.1 s into the 0.2 s return: 2 - 1 * 0.5 = 1.5 again, this time shrinking.
  Run(0.15);
  EXPECT_NEAR(object->transform()->localScale().x, 1.5f, 1e-4);
  EXPECT_TRUE(popper->_pIsPopping());
  EXPECT_EQ(ended, 0);
  Run(0.1);
  EXPECT_FALSE(popper->_pIsPopping());
  EXPECT_EQ(ended, 1);
  EXPECT_FLOAT_EQ(object->transform()->localScale().x, 1.0f);
  // Extra frames past the end would expose a callback that runs twice.
  Run(0.1);
  EXPECT_EQ(ended, 1);
}

TEST_F(UiAnimationTest, OneOffPopScalesFromTheObjectsScaleAndRemovesItsPopper) {
  GameObject* object = GameObject::Create("Logo");
  object->transform()->SetLocalScale(engine::Vector3{2, 2, 2});
  float largest = 0;
  bool gone = false;
  // The Ref is what lets the test ask, after the pop, whether the component still exists.
  engine::Ref<ScalePopper> added;
  ScalePopper::Pop(object, 2, 0.1f, 0.2f, Ease::Linear, Ease::Linear, [&] { gone = true; });
  added = object->GetComponent<ScalePopper>();
  ASSERT_TRUE(added.Get());
  for (int i = 0; i < 40; ++i) {
    StepFrame(0.01);
    largest = std::max(largest, object->transform()->localScale().x);
  }
  // The peak is 2 * 2 = 4. Growth is 2 units in 0.1 s, or 0.2 per frame, so sampling once a frame
  // can miss the peak by nearly that much.
  EXPECT_NEAR(largest, 4.0f, 0.25f);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(added.Get());
  EXPECT_FLOAT_EQ(object->transform()->localScale().x, 2.0f);
}

TEST_F(UiAnimationTest, ZeroUnpopTimeEndsThePopWithoutDividingByZero) {
  GameObject* object = GameObject::Create("Star");
  object->SetActive(false);
  auto* popper = object->AddComponent<ScalePopper>();
  popper->_unpopTime = 0;
  object->SetActive(true);
  StepFrame();
  popper->TriggerPop();
  StepFrame();
  EXPECT_FALSE(popper->_pIsPopping());
  // A NaN scale from 0 / 0 would fail this comparison too.
  EXPECT_FLOAT_EQ(object->transform()->localScale().x, 1.0f);
}

TEST_F(UiAnimationTest, FadeRisesInHoldsAndRisesOutWhileFading) {
  GameObject* object = GameObject::Create("Praise");
  object->transform()->SetPosition(engine::Vector3{5, 10, 0});
  auto* image = object->AddComponent<engine::ui::Image>();
  auto* fade = object->AddComponent<FadeInUpandOut>();
  StepFrame(0.01);
  const float startY = object->transform()->position().y;
  // The first frame moves the object from y 10 to 2 below its placed position.
  EXPECT_FLOAT_EQ(startY, 8.0f);
  Run(0.2);
  EXPECT_FLOAT_EQ(object->transform()->position().y, startY);  // nothing moves before a reset

  fade->Reset();
  Run(0.5);
  EXPECT_NEAR(image->color().a, 1.0f, 1e-4);
  EXPECT_NEAR(object->transform()->position().y, startY + 2, 1e-3);
  // Stops 1.49 s after the reset, with the image still opaque; the next 0.51 s completes 2 s,
  // ending at y 8 + 4 = 12.
  Run(0.99);
  EXPECT_NEAR(image->color().a, 1.0f, 1e-4);
  Run(0.51);
  EXPECT_NEAR(image->color().a, 0.0f, 1e-3);
  EXPECT_NEAR(object->transform()->position().y, startY + 4, 1e-2);
  EXPECT_FLOAT_EQ(object->transform()->position().x, 5.0f);
}

TEST_F(UiAnimationTest, BounceSquashesThenSettlesAndPulsesByStrength) {
  auto vibrator = std::make_shared<engine::RecordingVibrator>();
  engine::Vibrator::Set(vibrator);
  engine::SystemInfo::Overrides os;
  os.operatingSystem = "Android OS 10 / API-29 (QKQ1)";  // a device that vibrates
  engine::SystemInfo::SetOverrides(os);
  // Reset only after the vibrator and system string are set, so the manager starts afresh with
  // both in place.
  VeltoEngine::HapticManager::ResetForTests();
  GameObject* object = GameObject::Create("Logo");
  object->transform()->SetLocalScale(engine::Vector3{2, 2, 2});
  auto* bounce = object->AddComponent<ReactBounce>();
  StepFrame(0.01);

  bounce->Bounce(0.5f);
  bounce->Bounce();
  // No frame runs between the bounces and this check, so each pulse must be sent within the call
  // itself. The assertion also guards the indexing below.
  ASSERT_EQ(vibrator->calls().size(), 2u);
  ASSERT_FALSE(vibrator->calls()[0].timings.empty());
  EXPECT_EQ(vibrator->calls()[0].amplitudes, std::vector<int>{VeltoEngine::HapticManager::_mediumAmplitude});
  EXPECT_EQ(vibrator->calls()[1].amplitudes, std::vector<int>{VeltoEngine::HapticManager::_heavyAmplitude});
  StepFrame(0.01);
  // The squash is relative to the object's own scale of 2, giving 1.236 rather than 0.618.
  EXPECT_NEAR(object->transform()->localScale().x, 2 * 0.618f, 1e-4);
  Run(1.2);
  EXPECT_FLOAT_EQ(bounce->_pReactAnimTime(), 0.0f);
  EXPECT_NEAR(object->transform()->localScale().x, 2.0f, 0.02f);
}

}  // namespace
