/*
 * Steps jump, punch and shake tweens through short frames and checks both the path they take and
 * the value they come to rest on. A punch or shake swings around its start, so one sample says
 * little; those tests collect the extremes or all samples over the whole duration. Shakes also
 * depend on the random seed, which is set before each run.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenShapes.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::Transform;
using engine::Tweens;
using engine::Vector3;

class TweenShapeTest : public engine::testing::EngineTest {
 protected:
  Transform* NewTransform() { return GameObject::Create("Tweened")->transform(); }
};

TEST_F(TweenShapeTest, JumpArcsOverTheStraightPathAndLandsOnTheEnd) {
  Transform* box = NewTransform();
  // Half way, x is 1 and the straight path is at y = 0.6; the top of the single arc adds the full
  // jump height of 2.
  DOLocalJump(box, Vector3(2, 1.2f, 0), 2.0f, 1, 1.0f)->SetEase(Ease::Linear);
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(box->localPosition().x, 1.0f, 1e-5f);
  EXPECT_NEAR(box->localPosition().y, 0.6f + 2.0f, 1e-5f);  // the straight path plus the jump height
  StepSeconds(0.5, 0.25);
  EXPECT_EQ(box->localPosition(), Vector3(2, 1.2f, 0));

  Transform* twice = NewTransform();
  DOJump(twice, Vector3(0, 0, 0), 1.0f, 2, 1.0f)->SetEase(Ease::Linear);
  // Two jumps in 1 s take 0.5 s each, so this moment is the landing of the first.
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(twice->position().y, 0.0f, 1e-5f);  // between the two jumps
}

TEST_F(TweenShapeTest, PunchesSwingAndSettleOnTheStartValue) {
  Transform* t = NewTransform();
  t->SetLocalScale(Vector3(2, 2, 2));
  // The starting extremes lie outside the expected range of 1 to 3, so the first sample replaces
  // both.
  float largest = 0, smallest = 10;
  bool completed = false;
  DOPunchScale(t, Vector3(1, 1, 1), 1.0f, 10, 1.0f)->SetEase(Ease::Linear)->OnComplete([&] { completed = true; });
  // One frame more than the 1 s duration needs, so rounding in the summed 0.01 s steps cannot
  // leave the punch unfinished.
  for (int i = 0; i < 101; ++i) {
    StepFrame(0.01);
    largest = std::max(largest, t->localScale().x);
    smallest = std::min(smallest, t->localScale().x);
  }
  EXPECT_TRUE(completed);
  EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
  EXPECT_GT(largest, 2.7f);   // swings toward the punch...
  EXPECT_LT(smallest, 1.4f);  // ...and back past the start with full elasticity
  EXPECT_LE(largest, 3.0f);

  // No elasticity: never goes past the start the other way.
  EXPECT_GE(engine::PunchOffset(Vector3(1, 0, 0), 1.0f, 10, 0.0f, 0.15f).x, 0.0f);
  // The same punch at the same moment, but with full elasticity, lies on the other side of the
  // start.
  EXPECT_LT(engine::PunchOffset(Vector3(1, 0, 0), 1.0f, 10, 1.0f, 0.15f).x, 0.0f);
}

TEST_F(TweenShapeTest, ShakesStayWithinTheirStrengthEndOnTheStartAndRepeatWithTheSeed) {
  auto run = [&](uint32_t seed, std::vector<float>& samples) {
    // Seeding before the tween is made means its random numbers come from this seed, whenever they
    // are drawn. Each run also uses a new transform, so nothing carries over from the run before.
    Tweens::SetRandomSeed(seed);
    Transform* t = NewTransform();
    t->SetLocalScale(Vector3(1, 1, 1));
    bool completed = false;
    engine::DOShakeScale(t, 0.5f, 0.15f, 10, 90, true)->OnComplete([&] { completed = true; });
    for (int i = 0; i < 25; ++i) {
      StepFrame(0.02);
      samples.push_back(t->localScale().x);
      EXPECT_LE(std::fabs(t->localScale().x - 1), 0.15f + 1e-5f);
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(t->localScale(), Vector3(1, 1, 1));
  };
  std::vector<float> first, second, other;
  run(7, first);
  run(7, second);
  run(8, other);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
  // The samples must spread over more than 0.05 of the possible 0.3, so a shake that barely moves
  // does not pass.
  EXPECT_GT(*std::max_element(first.begin(), first.end()) - *std::min_element(first.begin(), first.end()), 0.05f);
}

TEST_F(TweenShapeTest, PunchRotationReturnsToTheStartAngles) {
  Transform* t = NewTransform();
  // Starting at 30 keeps a swing of about 10 degrees away from 0, where angles wrap round to 360
  // and the plain difference below would jump.
  t->SetLocalEulerAngles(Vector3(0, 30, 0));
  DOPunchRotation(t, Vector3(10, 10, 10), 1.0f, 50, 1.0f);
  float largest = 0;
  for (int i = 0; i < 50; ++i) {
    StepFrame(0.02);
    largest = std::max(largest, std::fabs(t->localEulerAngles().y - 30));
  }
  EXPECT_GT(largest, 1.0f);
  EXPECT_NEAR(t->localEulerAngles().y, 30.0f, 1e-3f);
  EXPECT_NEAR(t->localEulerAngles().x, 0.0f, 1e-3f);
}

}  // namespace
