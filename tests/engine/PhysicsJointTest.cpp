/*
 * Checks the limits, projection and late setup of CharacterJoint by hanging a limb from a fixed
 * pivot or a moving parent. The fixture builds the limb and measures its swing, twist and anchor
 * error from its transform alone, so the results do not rely on what the joint reports. Tests push
 * or spin the limb and track the extremes frame by frame.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/CharacterJoint.h"
#include "engine/testing/EngineTest.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;
using engine::CharacterJoint;
using engine::Rigidbody;

constexpr double kStep = 0.02;
const Vector3 kPivot{0, 5, 0};

class PhysicsJointTest : public engine::testing::EngineTest {
 protected:
  // A 2-unit limb hanging from the world at kPivot, twisting around its length.
  CharacterJoint* HangLimb(float swingLimit, float lowTwist = -10, float highTwist = 10) {
    // The limb's centre lies one unit below the pivot, so its top end, local (0, 1, 0), starts
    // exactly at kPivot. The anchor below is that same point.
    limb_ = DynamicBox("limb", kPivot - Vector3(0, 1, 0), {0.2f, 2, 0.2f});
    CharacterJoint* joint = limb_->gameObject()->AddComponent<CharacterJoint>();
    joint->SetAnchor({0, 1, 0});
    joint->SetAxis({0, -1, 0});
    joint->SetSwingAxis({1, 0, 0});
    joint->SetSwingLimits(swingLimit, swingLimit);
    joint->SetTwistLimits(lowTwist, highTwist);
    return joint;
  }
  float SwingDegrees() const {
    // Needs the limb's centre to be away from the pivot, as a zero vector cannot be normalized. An
    // offset of (0.5, -0.866, 0) gives 30 degrees.
    const Vector3 down = glm::normalize(limb_->transform()->position() - kPivot);
    // Rounding can push the dot product just past 1, where acos would return NaN, hence the clamp.
    return glm::degrees(std::acos(std::clamp(glm::dot(down, Vector3(0, -1, 0)), -1.0f, 1.0f)));
  }
  float AnchorError() const { return glm::length(limb_->transform()->TransformPoint({0, 1, 0}) - kPivot); }
  // Turn about the joint's twist axis (world -y while the limb hangs), in degrees.
  float TwistDegrees() const {
    const Vector3 side = limb_->transform()->rotation() * Vector3(1, 0, 0);
    // A quarter turn about -y takes the side vector to (0, 0, 1); atan2(-1, 0) is -90 degrees, and
    // the minus sign makes it +90. Tilting the limb distorts the reading.
    return -glm::degrees(std::atan2(-side.z, side.x));
  }
  Rigidbody* limb_ = nullptr;
};

TEST_F(PhysicsJointTest, TheSwingLimitHoldsAgainstAHardPush) {
  struct Case {
    float limit;
    // The lower bound proves that the limb got close to its limit; the upper one allows a small
    // overshoot.
    float minPeak, maxPeak;
  };
  // A push that would swing a free limb far past 60 degrees.
  for (const Case& c : {Case{20, 15, 24}, Case{60, 50, 65}}) {
    HangLimb(c.limit);
    StepFrame(kStep);
    limb_->SetVelocity({6, 0, 0});
    float peak = 0, worstAnchor = 0;
    for (int i = 0; i < 100; ++i) {
      StepFrame(kStep);
      // The limb swings back after the push, so its final angle would say nothing about the limit.
      peak = std::max(peak, SwingDegrees());
      worstAnchor = std::max(worstAnchor, AnchorError());
    }
    EXPECT_GE(peak, c.minPeak) << "limit " << c.limit;
    EXPECT_LE(peak, c.maxPeak) << "limit " << c.limit;
    EXPECT_LT(worstAnchor, 0.1f) << "limit " << c.limit;
    engine::DestroyImmediate(limb_->gameObject());
  }
}

TEST_F(PhysicsJointTest, TheTwistStaysBetweenItsLowAndHighLimits) {
  for (const float spin : {8.0f, -8.0f}) {
    // Uneven limits reveal swapped ends or a wrong sign, which -60 and 60 would hide.
    HangLimb(30, -5, 60);
    StepFrame(kStep);
    // A spin of 8 radians per second is about 9 degrees per frame, so the limb can overshoot the
    // narrow -5 limit within one frame.
    limb_->SetAngularVelocity(Vector3(0, -1, 0) * spin);  // about the twist axis
    float lowest = 0, highest = 0;
    for (int i = 0; i < 60; ++i) {
      StepFrame(kStep);
      lowest = std::min(lowest, TwistDegrees());
      highest = std::max(highest, TwistDegrees());
    }
    if (spin > 0) {
      EXPECT_GT(highest, 50.0f);
      EXPECT_LT(highest, 66.0f);
    } else {
      EXPECT_LT(lowest, -2.0f);
      EXPECT_GT(lowest, -11.0f);
    }
    engine::DestroyImmediate(limb_->gameObject());
  }
}

TEST_F(PhysicsJointTest, AConnectedLimbFollowsItsParentAndProjectionPullsItBack) {
  // The parent's bottom face is at kPivot, where the limb's anchor sits.
  Rigidbody* parent = DynamicBox("parent", kPivot + Vector3(0, 0.5f, 0));
  parent->SetIsKinematic(true);
  CharacterJoint* joint = HangLimb(40);
  joint->SetConnectedBody(parent);
  joint->SetEnableProjection(true);
  joint->SetProjectionDistance(0.05f);
  StepFrames(10, kStep);
  for (int i = 0; i < 50; ++i) {
    parent->MovePosition(parent->position() + Vector3(0.04f, 0, 0));
    StepFrame(kStep);
  }
  const Vector3 parentBottom = parent->transform()->position() - Vector3(0, 0.5f, 0);
  // 50 moves of 0.04 add up to 2 units.
  EXPECT_NEAR(parentBottom.x, 2.0f, 1e-3);
  EXPECT_LT(glm::length(limb_->transform()->TransformPoint({0, 1, 0}) - parentBottom), 0.1f);

  limb_->transform()->SetPosition(limb_->transform()->position() + Vector3(0, -3, 0));  // yanked away
  StepFrame(kStep);
  // After a 3-unit jump, a single step must bring the anchor back to about the projection distance
  // of 0.05.
  EXPECT_LT(glm::length(limb_->transform()->TransformPoint({0, 1, 0}) - parentBottom), 0.06f);
}

TEST_F(PhysicsJointTest, AJointWithoutABodyWarnsAndWaits) {
  GameObject* go = GameObject::Create("loose");
  go->AddComponent<CharacterJoint>();
  StepFrame(kStep);
  StepFrame(kStep);
  // Two steps without a body, yet one warning: it is not repeated each frame.
  EXPECT_EQ(log().Count(engine::LogType::Warning), 1u);
  go->AddComponent<engine::BoxCollider>();
  go->AddComponent<Rigidbody>();
  StepFrames(30, kStep);
  // Held at its anchor; a free body would have fallen almost 2 units by now.
  EXPECT_NEAR(go->transform()->position().y, 0.0f, 0.1f);
}

}  // namespace
