// Rotations with cached axes, simple rigid transforms, the 2D transform and
// the smoothed follower, with glm's quaternion rotation as the reference.

#include <cmath>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/EngineTest.h"
#include "foundation/transforms/BrumeTransformRotationWrapper.h"
#include "foundation/transforms/Rotation3d.h"
#include "foundation/transforms/SimpleTransform.h"
#include "foundation/transforms/SimpleTransformBounds.h"
#include "foundation/transforms/SmoothedTransform.h"
#include "foundation/transforms/Transform2d.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using VeltoEngine::Rotation3d;

// Compares component by component with an absolute tolerance, so a failure shows which of x, y and
// z is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Four independent normal draws, once normalised, point evenly in four dimensions, which spreads
// the rotations evenly too. Uniform draws would crowd towards the corners of a cube.
Quaternion RandomRotation(std::mt19937& rng) {
  std::normal_distribution<float> n(0, 1);
  return glm::normalize(engine::MakeQuaternion(n(rng), n(rng), n(rng), n(rng)));
}

// A quaternion and its negation turn vectors alike, so the dot product may be near 1 or near -1.
// Both inputs must have unit length for this to hold.
bool SameRotation(const Quaternion& a, const Quaternion& b) { return std::fabs(std::fabs(glm::dot(a, b)) - 1) < 1e-5f; }

TEST(Rotation3dTest, IdentityAxesAndIndexers) {
  const Rotation3d r;
  EXPECT_EQ(r._pRight(), Vector3(1, 0, 0));
  EXPECT_EQ(r._pUp(), Vector3(0, 1, 0));
  EXPECT_EQ(r._pForward(), Vector3(0, 0, 1));
  // The indexer answers an axis number outside 0..2 with a zero vector, on both sides of the
  // range, whereas At throws for component 3.
  EXPECT_EQ(r[3], Vector3(0, 0, 0));
  EXPECT_EQ(r[-1], Vector3(0, 0, 0));
  EXPECT_EQ(r.At(2, 2), 1);
  EXPECT_THROW(r.At(0, 3), std::out_of_range);
  EXPECT_EQ(r.ToString(), "[(1, 0, 0),(0, 1, 0),(0, 0, 1)]");
}

TEST(Rotation3dTest, AxesAndRotationMatchGlm) {
  std::mt19937 rng(114);
  for (int i = 0; i < 200; ++i) {
    const Quaternion q = RandomRotation(rng);
    const Rotation3d r(q);
    ExpectNear(r._pRight(), q * Vector3(1, 0, 0));
    ExpectNear(r._pUp(), q * Vector3(0, 1, 0));
    ExpectNear(r._pForward(), q * Vector3(0, 0, 1));
    const Vector3 v{1.5f, -2, 0.25f};
    ExpectNear(r.RotateVector(v), q * v);
    ExpectNear(r.InverseRotateVector(r.RotateVector(v)), v);
    // The transposed right is the first row of the matrix whose columns are the axes, so it
    // gathers the x of right, up and forward.
    ExpectNear(r._pTransposedRight(), Vector3(r._pRight().x, r._pUp().x, r._pForward().x));
  }
}

TEST(Rotation3dTest, SettingAnAxis) {
  std::mt19937 rng(3);
  for (int i = 0; i < 100; ++i) {
    Rotation3d r(RandomRotation(rng));
    const Quaternion before = r._pQuaternion();
    // Giving forward its present value must keep the whole rotation, including the roll about that
    // axis, which the forward vector alone does not fix.
    r.Set_pForward(r._pForward());
    EXPECT_TRUE(SameRotation(r._pQuaternion(), before));

    // Each target is kept away from the reference axis of its setter.
    const Vector3 newRight = glm::normalize(r._pRight() + 0.5f * r._pForward());
    // Adding half of a perpendicular unit axis tilts right by about 27 degrees (the arctangent of
    // 0.5), a real change that is still far from degenerate.
    r.Set_pRight(newRight);
    ExpectNear(r._pRight(), newRight, 1e-4f);
    // The new up is built from the axes as Set_pRight left them, so these steps cannot be
    // reordered without changing the targets.
    const Vector3 newUp = glm::normalize(r._pUp() + 0.5f * r._pForward());
    r.Set_pUp(newUp);
    ExpectNear(r._pUp(), newUp, 1e-4f);
    const Vector3 newForward = glm::normalize(Vector3(0.3f, -0.5f, 0.8f));
    r.Set_pForward(newForward);
    ExpectNear(r._pForward(), newForward, 1e-4f);
    // Setting one axis must turn the other two with it, or the three would stop being
    // perpendicular.
    EXPECT_NEAR(glm::dot(r._pRight(), r._pUp()), 0, 1e-4);
    EXPECT_NEAR(glm::dot(r._pUp(), r._pForward()), 0, 1e-4);
  }
  // A degenerate request gives a finite unit rotation.
  Rotation3d r;
  // On the identity this asks up to become (1, 0, 0), the axis that right already occupies.
  r.Set_pUp(r._pRight());
  EXPECT_NEAR(glm::length(r._pQuaternion()), 1, 1e-5);
  // A zero vector has no direction and normalising it would divide by zero, hence the check that
  // no NaN or infinity gets into the quaternion.
  r.Set_pForward({0, 0, 0});
  EXPECT_TRUE(std::isfinite(r._pQuaternion().w));
}

TEST(SimpleTransformTest, PointsAndDirectionsRoundTrip) {
  std::mt19937 rng(11);
  for (int i = 0; i < 100; ++i) {
    const Quaternion q = RandomRotation(rng);
    const SimpleTransform t({1, 2, 3}, q);
    const Vector3 p{-4, 0.5f, 2};
    // A point is turned first and then moved by the position. The direction calls below are tested
    // as a pair, each undoing the other.
    ExpectNear(t.TransformPoint(p), Vector3(1, 2, 3) + q * p, 1e-4f);
    ExpectNear(t.InverseTransformPoint(t.TransformPoint(p)), p, 1e-4f);
    ExpectNear(t.InverseTransformDirection(t.TransformDirection(p)), p, 1e-4f);
  }
  // The position starts away from the origin to show that SetIdentity clears it as well as the
  // rotation. ToString lists the three axes and then the position.
  SimpleTransform t({5, 0, 0}, engine::IdentityRotation());
  t.SetIdentity();
  EXPECT_EQ(t.position(), Vector3(0, 0, 0));
  EXPECT_EQ(t.ToString(), "[(1, 0, 0),(0, 1, 0),(0, 0, 1),(0, 0, 0)]");
}

TEST(SimpleTransformTest, BoundsEncloseTheTurnedBox) {
  std::mt19937 rng(21);
  for (int i = 0; i < 50; ++i) {
    const SimpleTransform t({1, -2, 3}, RandomRotation(rng));
    engine::Bounds box;
    box.center = {0.5f, 1, -1};
    box.extents = {1, 2, 0.5f};
    const engine::Bounds mapped = MathHelper::TransformBounds(t, box);
    // The brute-force box of the eight mapped corners.
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (int c = 0; c < 8; ++c) {
      // The low three bits of c pick the sign on x, y and z. For c = 5 the signs are (1, -1, 1),
      // giving the corner (1.5, -1, -0.5).
      const Vector3 corner = box.center + Vector3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1) * box.extents;
      lo = glm::min(lo, t.TransformPoint(corner));
      hi = glm::max(hi, t.TransformPoint(corner));
    }
    ExpectNear(mapped.center - mapped.extents, lo, 1e-4f);
    ExpectNear(mapped.center + mapped.extents, hi, 1e-4f);
    // Mapping back boxes an already enlarged box, so the extents may grow. The centre returns to
    // its place because the box is symmetric about it.
    const engine::Bounds back = MathHelper::InverseTransformBounds(t, mapped);
    ExpectNear(back.center, box.center, 1e-4f);
  }
}

TEST(Transform2dTest, AxesMirroringAndShortPaths) {
  Transform2d t({0, 0}, 3.14159265f / 2);
  const Vector2 d = t.TransformDirection({1, 0});
  EXPECT_NEAR(d.x, 0, 1e-6);
  EXPECT_NEAR(d.y, 1, 1e-6);

  Transform2d mirrored({5, 5}, 0);
  mirrored.SetIsRightHanded(true);
  // Mirroring flips x before the position is added: (1, 0) becomes (-1, 0), then (4, 5). Right and
  // Left below ignore the mirroring.
  EXPECT_EQ(mirrored.TransformPoint({1, 0}), Vector2(4, 5));
  EXPECT_EQ(mirrored.Right(), Vector2(1, 0));
  EXPECT_EQ(mirrored.Left(), Vector2(-1, 0));

  for (const bool rightHanded : {false, true}) {
    Transform2d r({1, 2}, 0.7f);
    r.SetIsRightHanded(rightHanded);
    EXPECT_NEAR(r[0].x, rightHanded ? -std::cos(0.7f) : std::cos(0.7f), 1e-6);
    EXPECT_NEAR(r[1].x, rightHanded ? std::sin(0.7f) : -std::sin(0.7f), 1e-6);
    const Vector2 p{3, -1};
    const Vector2 back = r.InverseTransformPoint(r.TransformPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-5);
    EXPECT_NEAR(back.y, p.y, 1e-5);
    // Dropping the rotation keeps the mirroring, so the first axis becomes exactly (-1, 0) or (1,
    // 0).
    r.SetIsRotated(false);
    EXPECT_FALSE(r.IsRotated());
    EXPECT_EQ(r[0], rightHanded ? Vector2(-1, 0) : Vector2(1, 0));
  }
  const Transform2d identity = Transform2d::Identity();
  // Comparison treats -0 and 0 as equal, so the sign bit has to be read to pin it.
  EXPECT_TRUE(std::signbit(identity[1].x));  // (-0, 1)
  EXPECT_EQ(identity[2], Vector2(0, 0));
  EXPECT_THROW(identity.At(0, 2), std::out_of_range);
  EXPECT_EQ(identity.ToString(), "[(0, 0),0]");
}

TEST(SmoothedTransformTest, AnglesTakeTheShorterArc) {
  using T = SmoothedTransform::ESmoothingType;
  EXPECT_EQ(SmoothedTransform::SmoothAngular(350, 10, T::NO_SMOOTH, 0, 0), 10);
  // The current angle is moved by a full turn to lie within half a turn of the target: 350 becomes
  // -10, and halfway from there to 10 is 0.
  EXPECT_EQ(SmoothedTransform::SmoothAngular(350, 10, T::EXP, 0.5f, 0), 0);
  // Here 10 becomes 370, and halfway to 350 is 360. The result is not wrapped back into 0..360.
  EXPECT_EQ(SmoothedTransform::SmoothAngular(10, 350, T::EXP, 0.5f, 0), 360);
  EXPECT_EQ(SmoothedTransform::SmoothAngular(350, 10, T::IGNORE, 0.5f, 0), -10);  // the same angle as 350
  EXPECT_EQ(SmoothedTransform::SmoothLinear(0, 10, T::LAMBDA, 0.5f, 0.5f), 5);
  // A value outside the enumeration leaves the current number as it was.
  EXPECT_EQ(SmoothedTransform::SmoothLinear(0, 10, static_cast<T>(9), 0.5f, 0.5f), 0);
  // An infinite angle ends (as NaN) instead of looping.
  EXPECT_EQ(SmoothedTransform::SmoothAngular(INFINITY, 0, T::NO_SMOOTH, 0, 0), 0);
  EXPECT_TRUE(std::isnan(SmoothedTransform::SmoothAngular(INFINITY, 0, T::IGNORE, 0, 0)));
  // At this size neighbouring floats lie far more than 360 apart, so taking off one turn at a time
  // would change nothing and never finish.
  const float huge = SmoothedTransform::SmoothAngular(1e30f, 0, T::IGNORE, 0, 0);
  EXPECT_GE(huge, -180);
  EXPECT_LE(huge, 180);
}

class SmoothedTransformSceneTest : public engine::testing::EngineTest {};

TEST_F(SmoothedTransformSceneTest, FollowsInItsPhaseAndNeverWhenManual) {
  engine::GameObject* target = engine::GameObject::Create("target");
  target->transform()->SetPosition({10, 0, 0});
  engine::GameObject* follower = engine::GameObject::Create("follower");
  auto* smooth = follower->AddComponent<SmoothedTransform>();
  smooth->SetTarget(target->transform());
  // With a factor of 0.5 the follower covers half of the remaining distance on x per frame: 0, 5,
  // then 7.5.
  smooth->_smoothingSpecPosX = {SmoothedTransform::ESmoothingType::EXP, 0.5f};
  smooth->_updateType = VeltoEngine::EUpdateType::MANUAL;
  StepFrames(3);
  EXPECT_EQ(follower->transform()->position(), Vector3(0, 0, 0));
  smooth->_updateType = VeltoEngine::EUpdateType::UPDATE;
  StepFrame();
  EXPECT_NEAR(follower->transform()->position().x, 5, 1e-5);
  StepFrame();
  EXPECT_NEAR(follower->transform()->position().x, 7.5f, 1e-5);
  // Without a target the follower stays put; one more step towards 10 would have given 8.75.
  smooth->SetTarget(nullptr);
  StepFrame();
  EXPECT_NEAR(follower->transform()->position().x, 7.5f, 1e-5);
}

class RotationWrapperTest : public engine::testing::EngineTest {};

TEST_F(RotationWrapperTest, SetsTheTransformsWorldRotationByAxes) {
  engine::GameObject* go = engine::GameObject::Create("r");
  VeltoEngine::BrumeTransformRotationWrapper wrapper(go->transform());
  const Vector3 target = glm::normalize(Vector3(1, 0, 1));
  wrapper.Set_pForward(target);
  ExpectNear(go->transform()->forward(), target, 1e-5f);
  ExpectNear(wrapper._pForward(), target, 1e-5f);
  // This up is not perpendicular to the forward set above, so forward has to give way.
  wrapper.Set_pUp({0, 0, -1});
  ExpectNear(go->transform()->up(), {0, 0, -1}, 1e-5f);
  // The reference copies the rotation before either setter runs, so both start from the same
  // state.
  Rotation3d reference(go->transform()->rotation());
  reference.Set_pRight({0, 1, 0});
  wrapper.Set_pRight({0, 1, 0});
  EXPECT_TRUE(SameRotation(go->transform()->rotation(), reference._pQuaternion()));

  // Without a transform the setter has no effect, and reading gives the identity's forward instead
  // of the requested (1, 0, 0).
  VeltoEngine::BrumeTransformRotationWrapper absent(nullptr);
  absent.Set_pForward({1, 0, 0});
  EXPECT_EQ(absent._pForward(), Vector3(0, 0, 1));
}

}  // namespace
