/*
 * Checks scalar, vector, quaternion and bounding box helpers in two ways: worked values for limits
 * and special cases, and random inputs compared with GLM or with a search over all corners of a
 * box. The random inputs come from Samples, and most vector results go through ExpectNear. Tests
 * that create transforms, read the log or draw from the engine's random generator run on the
 * engine fixture, the others stand alone. The define has to come before the first GLM header,
 * because the gtx extensions ask for it.
 */
#define GLM_ENABLE_EXPERIMENTAL
#include "foundation/math/MathHelper.h"

#include <cmath>
#include <limits>
#include <random>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/vector_angle.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

constexpr float PI = 3.14159265358979f;

// The tolerance applies to each component by itself, not to the distance between the vectors. A
// NaN in either vector fails.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Random unit vectors and rotations from a fixed seed.
struct Samples {
  // A test that makes its own Samples starts the same sequence again, so tests do not influence
  // each other. Within a test each draw moves the generator on, so an added draw changes all later
  // samples.
  std::mt19937 rng{1234};
  std::uniform_real_distribution<float> u{-1.0f, 1.0f};
  // Components lie between -5 and 5. The braces fix the order of the draws as x, y, z.
  Vector3 Vector() { return {u(rng) * 5, u(rng) * 5, u(rng) * 5}; }
  Vector3 Unit() {
    Vector3 v;
    // Short vectors are drawn again, because normalizing one near zero would magnify rounding or
    // divide by zero.
    do v = Vector(); while (glm::length(v) < 0.1f);
    return glm::normalize(v);
  }
  Quaternion Rotation() { return glm::angleAxis(u(rng) * PI, Unit()); }
};

TEST(MathHelperTest, RoundToPrecisionInSinglePrecision) {
  struct Case {
    float n;
    int places;
    float expected;
  };
  // Expected values are written as step times integer because the comparison is exact, and a
  // literal such as 1.01f may differ in the last bit. 1.005f * 100 becomes 100.5 in single
  // precision, and halves move away from zero, so the integer is 101; likewise -2.5 gives -3.
  const Case cases[] = {{1.005f, 2, 0.01f * 101}, {2.345f, 2, 0.01f * 235}, {-2.5f, 0, -3.0f}, {0.5f, 0, 1.0f},
                        {-0.5f, 0, -1.0f},        {0.15f, 1, 0.1f * 2},    {0.0f, 3, 0.0f},   {1.45f, 1, 0.1f * 15}};
  for (const Case& c : cases) EXPECT_EQ(MathHelper::RoundToPrecision(c.n, c.places), c.expected) << c.n;
  // Outside the table and the integer range: no undefined behaviour.
  EXPECT_EQ(MathHelper::RoundToPrecision(1.26f, 12), MathHelper::RoundToPrecision(1.26f, 9));
  // Negative places count as 0. Rounding to thousands would have given 0 here, not 1.
  EXPECT_EQ(MathHelper::RoundToPrecision(1.26f, -3), 1.0f);
  // Scaled by 100 the value is 3e11, far outside a 32-bit integer, so it is returned unchanged.
  EXPECT_EQ(MathHelper::RoundToPrecision(3e9f, 2), 3e9f);
  EXPECT_TRUE(std::isnan(MathHelper::RoundToPrecision(std::numeric_limits<float>::quiet_NaN(), 2)));
  EXPECT_EQ(MathHelper::RoundToPrecision(std::numeric_limits<float>::infinity(), 2),
            std::numeric_limits<float>::infinity());
  const Vector3 v = MathHelper::RoundVector3ToPrecision({1.26f, -1.26f, 0.0f}, 1);
  EXPECT_EQ(v, Vector3(0.1f * 13, -0.1f * 13, 0.0f));
}

TEST(MathHelperTest, RoundToPrecisionOfDoublesGoesToEven) {
  // The double overload sends halves to the even neighbour, unlike the float one, so the suffix of
  // a literal decides the result. These inputs are exact in binary and therefore true ties: 0.125
  // * 100 = 12.5 goes to 12, and 0.375 * 100 = 37.5 goes to 38.
  EXPECT_EQ(MathHelper::RoundToPrecision(2.5, 0), 2.0);
  EXPECT_EQ(MathHelper::RoundToPrecision(3.5, 0), 4.0);
  EXPECT_EQ(MathHelper::RoundToPrecision(-2.5, 0), -2.0);
  EXPECT_EQ(MathHelper::RoundToPrecision(0.125, 2), 0.12);
  EXPECT_EQ(MathHelper::RoundToPrecision(0.375, 2), 0.38);
  // More than 15 places are treated as 15.
  EXPECT_EQ(MathHelper::RoundToPrecision(1.0 / 3.0, 40), MathHelper::RoundToPrecision(1.0 / 3.0, 15));
}

TEST(MathHelperTest, ComparisonsAndRanges) {
  // Zero lies on neither side, so both the same-side and the opposite-side test are false for it.
  EXPECT_FALSE(MathHelper::SameSideOfZero(0, 1));
  EXPECT_TRUE(MathHelper::SameSideOfZero(-1, -2));
  EXPECT_FALSE(MathHelper::OppositeSidesOfZero(0, -1));
  EXPECT_TRUE(MathHelper::OppositeSidesOfZero(2, -1));
  EXPECT_FALSE(MathHelper::IsBetween01(0.0f));
  EXPECT_FALSE(MathHelper::IsBetween01(1.0f));
  EXPECT_TRUE(MathHelper::IsInClosedRange(1, 1, 2));
  EXPECT_FALSE(MathHelper::IsInOpenRange(1, 1, 2));
  // The small addition allows for rounding, since 1.05f - 1.0f may come out slightly above 0.05f.
  EXPECT_TRUE(MathHelper::ApproxEquals(1.0f, 1.05f, 0.05f + 1e-6f));
  EXPECT_TRUE(MathHelper::ApproxEquals(Vector3(0, 0, 0), Vector3(0.3f, 0.4f, 0), 0.5f));
  EXPECT_EQ(MathHelper::Square(-3), 9);
  // The sign is never 0: both zeros count as positive, so multiplying by the result cannot wipe
  // out a value.
  EXPECT_EQ(MathHelper::Sign(0.0f), 1.0f);
  EXPECT_EQ(MathHelper::Sign(-0.0f), 1.0f);
  EXPECT_EQ(MathHelper::Sign(-2.0f), -1.0f);
}

TEST(MathHelperTest, WrappingStaysInsideItsRange) {
  // The range includes its lower end but not its upper one, so 10 becomes 0.
  EXPECT_EQ(MathHelper::Wrap(-1.0f, 0.0f, 10.0f), 9.0f);
  EXPECT_EQ(MathHelper::Wrap(10.0f, 0.0f, 10.0f), 0.0f);
  // The remainder of -11 by 10 is -1 in C++, so one range length has to be added to reach 9.
  EXPECT_EQ(MathHelper::Wrap(-11, 0, 10), 9);
  EXPECT_EQ(MathHelper::Wrap(25, 10, 20), 15);
  // Without special handling a range of zero length would mean an integer remainder by zero. The
  // lower end is returned instead.
  EXPECT_EQ(MathHelper::Wrap(5, 3, 3), 3);  // an empty range
  // The difference between these two values does not fit in 32 bits, so the subtraction needs a
  // wider type. The range holds a single integer, which must be the answer.
  EXPECT_EQ(MathHelper::Wrap(INT32_MIN, INT32_MAX - 1, INT32_MAX), INT32_MAX - 1);
  // A tiny negative remainder must not round up to the open end.
  EXPECT_LT(MathHelper::Wrap(-1e-8f, 0.0f, 10.0f), 10.0f);
  // Floats just below 1 are about 6e-8 apart, so -1e-9 + 1 rounds to exactly 1, which lies outside
  // the range.
  EXPECT_LT(MathHelper::Wrap01(-1e-9f), 1.0f);
  EXPECT_FLOAT_EQ(MathHelper::Wrap01(2.25f), 0.25f);
  // Each component goes to [-180, 180) separately: 180 and 540 both become -180, and -190 becomes
  // 170.
  EXPECT_EQ(MathHelper::WrapAngles({180, -190, 540}), Vector3(-180, 170, -180));
  EXPECT_EQ(MathHelper::WrapAngles({190, -190, 540}), Vector3(-170, 170, -180));
  EXPECT_EQ(MathHelper::WrapAngles({-540, 0, 359}), Vector3(-180, 0, -1));
}

TEST(MathHelperTest, InterpolationThroughTwoPoints) {
  // Arguments run x1, y1, x2, y2, x. The line through (1, 10) and (3, 20) rises 5 per unit, so x =
  // 2 gives 15 and x = 5 gives 30.
  EXPECT_FLOAT_EQ(MathHelper::Lerp(1.0f, 10.0f, 3.0f, 20.0f, 2.0f), 15.0f);
  EXPECT_FLOAT_EQ(MathHelper::Lerp(1.0f, 10.0f, 3.0f, 20.0f, 5.0f), 30.0f);  // not clamped
  EXPECT_DOUBLE_EQ(MathHelper::Lerp(0.0, 0.0, 2.0, 1.0, 1.0), 0.5);
  EXPECT_TRUE(std::isinf(MathHelper::Lerp(1.0f, 1.0f, 1.0f, 2.0f, 3.0f)));  // x1 == x2: the division's result
  ExpectNear(MathHelper::LerpVector3(0, {0, 0, 0}, 2, {2, 4, 6}, 1), {1, 2, 3});
  const Vector2 v2 = MathHelper::LerpVector2(0, {0, 0}, 2, {2, 4}, 3);
  EXPECT_FLOAT_EQ(v2.y, 6.0f);
}

TEST(MathHelperTest, DampingByHalfLife) {
  // The half-life comes before the elapsed time. One half-life covers half of the distance; half
  // of one covers 1 - 2^-0.5 = 0.2929 of it.
  EXPECT_FLOAT_EQ(MathHelper::LambdaApproach(0.0f, 1.0f, 0.5f, 0.5f), 0.5f);
  EXPECT_NEAR(MathHelper::LambdaApproach(0.0f, 1.0f, 1.0f, 0.5f), 0.29289322f, 1e-7f);
  // A half-life of zero lands exactly on the target, with no division by zero and no rounding
  // error.
  EXPECT_EQ(MathHelper::LambdaApproach(0.1f, 0.3f, 0.0f, 0.5f), 0.3f);
  // With -1 as the first argument the factor is exactly 1, so nothing decays.
  EXPECT_EQ(MathHelper::LambdaDecay(-1.0f, 0.1f), 1.0f);
  EXPECT_FLOAT_EQ(MathHelper::LambdaDecay(4.0f, 1.0f, 1.0f), 2.0f);
  EXPECT_NEAR(MathHelper::EaseTowards(0.0f, 1.0f, 1.0f, 1.0f / 30.0f), 0.02284002f, 1e-7f);
  float value = 0.0f;
  // The pointer overload writes the result back into the value and must agree with the one that
  // returns it.
  MathHelper::EaseTowards(&value, 1.0f, 1.0f, 1.0f / 30.0f);
  EXPECT_NEAR(value, 0.02284002f, 1e-7f);
  // This pins the approximation's own value, about 0.315, not the exact 0.5. Its constant divided
  // by 30 is 0.02284002, the same step as expected above for 1/30.
  EXPECT_FLOAT_EQ(MathHelper::HalfToPowerApprox(1.0f), 1.0f - 0.68520063f);

  // Halving twice over two half-lives, in one step or many.
  float stepped = 0.0f;
  for (int i = 0; i < 100; ++i) stepped = MathHelper::LambdaApproach(stepped, 1.0f, 1.0f, 0.02f);
  EXPECT_NEAR(stepped, 0.75f, 1e-4f);

  const Quaternion from = engine::IdentityRotation();
  const Quaternion to = glm::angleAxis(PI / 2, Vector3(0, 1, 0));
  // One half-life turns half of the 90 degrees, so 45 remain to the target. The result must still
  // have unit length to be a rotation.
  const Quaternion half = MathHelper::LambdaApproach(from, to, 1.0f, 1.0f);
  EXPECT_NEAR(glm::length(half), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::angle(half), PI / 4, 1e-3f);
  // The shorter arc: -to is the same rotation.
  EXPECT_NEAR(glm::angle(MathHelper::LambdaApproach(from, -to, 1.0f, 1.0f)), PI / 4, 1e-3f);
  EXPECT_EQ(MathHelper::LambdaApproach(from, to, 0.0f, 1.0f), to);
}

TEST(MathHelperTest, SpringStepAndEnergy) {
  float pos = 1.0f, vel = 0.0f;
  // Position and velocity are updated in place. The acceleration is -1, so the velocity becomes
  // -0.1 and the position 1 - 0.5 * 0.1² = 0.995. The return value is the change in energy over
  // the step, here 0.5000125 - 0.5, not the total.
  const float energy = MathHelper::StepSpring(pos, vel, 1.0f, 0.0f, 0.0f, 1.0f, 0.1f);
  EXPECT_FLOAT_EQ(pos, 0.995f);
  EXPECT_FLOAT_EQ(vel, -0.1f);
  EXPECT_NEAR(energy, 0.5f * (0.995f * 0.995f + 0.01f) - 0.5f, 1e-7f);
}

TEST(MathHelperTest, VectorRotationsAgreeWithGlm) {
  Samples s;
  for (int i = 0; i < 50; ++i) {
    const Vector3 v = s.Vector(), axis = s.Unit();
    const float angle = s.u(s.rng) * 3.0f;
    ExpectNear(MathHelper::RotateVector3(v, axis, angle), glm::angleAxis(angle, axis) * v, 2e-5f);
  }
  // A positive angle about +y takes +x to -z. In two dimensions, below, it takes +x to +y, the
  // same direction in which Vector2Perp makes its quarter turn.
  ExpectNear(MathHelper::RotateVector3({1, 0, 0}, {0, 1, 0}, PI / 2), {0, 0, -1});
  const Vector2 r = MathHelper::RotateVector2({1, 0}, PI / 2);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(MathHelper::Vector2Cross({1, 0}, {0, 1}), 1.0f);
  EXPECT_EQ(MathHelper::Vector2Perp({1, 2}), Vector2(-2, 1));
  for (int i = 0; i < 20; ++i) {
    const Vector3 a = s.Vector(), b = s.Vector(), c = s.Vector();
    // The length of this product can reach about 650 for these samples, so the tolerance is wider
    // than elsewhere.
    ExpectNear(MathHelper::TripleProduct(a, b, c), glm::cross(a, glm::cross(b, c)), 1e-3f);
    const Vector3 axis = s.Unit();
    // The part along the unit axis and the part across it must add up to the original vector, and
    // the second must have nothing left along the axis.
    ExpectNear(MathHelper::ProjectVector3(a, axis) + MathHelper::ClipVector3(a, axis), a, 1e-5f);
    EXPECT_NEAR(glm::dot(MathHelper::ClipVector3(a, axis), axis), 0.0f, 1e-4f);
  }
}

TEST(MathHelperTest, PerpendicularAndUphillVectors) {
  EXPECT_EQ(MathHelper::GeneratePerpVector3({0, 0, 0}), Vector3(0, 0, 0));
  // Many perpendicular vectors exist, so these cases fix which one is chosen. All three are (0, 1,
  // 0) × a, normalized: for (1, 1, 1) that is (1, 0, -1) / sqrt(2).
  ExpectNear(MathHelper::GeneratePerpVector3({1, 1, 1}), {0.7071068f, 0, -0.7071068f});
  ExpectNear(MathHelper::GeneratePerpVector3({1, 1, 0}), {0, 0, -1});
  ExpectNear(MathHelper::GeneratePerpVector3({0, 1, 1}), {1, 0, 0});
  Samples s;
  for (int i = 0; i < 50; ++i) {
    const Vector3 a = s.Vector();
    const Vector3 p = MathHelper::GeneratePerpVector3(a);
    EXPECT_NEAR(glm::length(p), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(p, a), 0.0f, 1e-4f);
  }
  // Level ground has no uphill direction, so the result is zero and callers cannot count on a unit
  // vector.
  EXPECT_EQ(MathHelper::GetUphillVector({0, 1, 0}), Vector3(0, 0, 0));
  const Vector3 slope = glm::normalize(Vector3(1, 1, 0));
  // A surface with this normal falls towards +x, so uphill points towards -x and +y, within the
  // surface.
  const Vector3 uphill = MathHelper::GetUphillVector(slope);
  EXPECT_NEAR(glm::dot(uphill, slope), 0.0f, 1e-6f);
  EXPECT_GT(uphill.y, 0.0f);
}

TEST(MathHelperTest, SignedAngleAgreesWithGlm) {
  // The sign follows the cross product of the first two arguments: x × z = -y, opposite to the
  // given axis, so the angle is -90 degrees.
  EXPECT_NEAR(MathHelper::GetAngle({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90.0f, 1e-4f);
  EXPECT_NEAR(MathHelper::GetAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90.0f, 1e-4f);
  Samples s;
  for (int i = 0; i < 50; ++i) {
    const Vector3 n = s.Unit();
    // Both vectors are flattened into the plane across n, because GLM measures the angle between
    // them directly and takes only the sign from n. One nearly parallel to n leaves almost nothing
    // to measure and is skipped below.
    const Vector3 a = MathHelper::ClipVector3(s.Unit(), n), b = MathHelper::ClipVector3(s.Unit(), n);
    if (glm::length(a) < 0.1f || glm::length(b) < 0.1f) continue;
    const float reference = glm::degrees(glm::orientedAngle(glm::normalize(a), glm::normalize(b), n));
    EXPECT_NEAR(MathHelper::GetAngle(a, b, n), reference, 1e-2f);
  }
}

TEST(MathHelperTest, AxisAndAngleBetweenVectors) {
  Samples s;
  for (int i = 0; i < 50; ++i) {
    const Vector3 a = s.Vector(), b = s.Vector();
    Vector3 axis;
    const float angle = MathHelper::GetAxisAndAngle(a, b, axis);
    // Turning a by the answer points it along b.
    ExpectNear(glm::normalize(glm::angleAxis(angle, axis) * a), glm::normalize(b), 1e-4f);
  }
  Vector3 axis;
  // Parallel vectors have a zero cross product and so define no axis. The x axis is returned, so
  // that callers still get a unit vector.
  EXPECT_EQ(MathHelper::GetAxisAndAngle({2, 0, 0}, {5, 0, 0}, axis), 0.0f);
  EXPECT_EQ(axis, Vector3(1, 0, 0));
  // Opposite vectors: half a turn about an axis perpendicular to both.
  EXPECT_NEAR(MathHelper::GetAxisAndAngle({0, 0, 1}, {0, 0, -3}, axis), PI, 1e-6f);
  EXPECT_NEAR(glm::dot(axis, Vector3(0, 0, 1)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::length(axis), 1.0f, 1e-6f);
  // A zero vector: no rotation, and no NaN.
  EXPECT_EQ(MathHelper::GetAxisAndAngle({0, 0, 0}, {1, 0, 0}, axis), 0.0f);
  EXPECT_EQ(axis, Vector3(1, 0, 0));
}

TEST(MathHelperTest, QuaternionHelpersAgreeWithGlm) {
  Samples s;
  for (int i = 0; i < 50; ++i) {
    const Quaternion q = s.Rotation();
    Vector3 right, up, forward;
    MathHelper::GetAxesFromQuaternion(q, right, up, forward);
    // The columns of a rotation matrix are the rotated x, y and z axes.
    const glm::mat3 m = glm::mat3_cast(q);
    ExpectNear(right, m[0]);
    ExpectNear(up, m[1]);
    ExpectNear(forward, m[2]);

    Vector3 axis;
    float angle;
    MathHelper::QuaternionToAxisAngleRad(q, axis, angle);
    EXPECT_NEAR(angle, glm::angle(q), 1e-4f);
    // Three different components are used so that a wrong axis or a wrong sign shows up in the
    // turned vector.
    ExpectNear(glm::angleAxis(angle, axis) * Vector3(1, 2, 3), q * Vector3(1, 2, 3), 1e-4f);

    const Quaternion other = s.Rotation();
    // The relative rotation is applied on the right, in the frame of q: q * rel = other.
    const Quaternion rel = MathHelper::GetRelativeQuaternion(q, other);
    ExpectNear((q * rel) * Vector3(1, 0, 0), other * Vector3(1, 0, 0));

    Vector3 posR, invPos;
    Quaternion rotR, invRot;
    const Vector3 pos = s.Vector();
    MathHelper::InvertTransform(pos, q, invPos, invRot);
    // A transform followed by its own inverse gives the identity. Only the size of w is checked,
    // since a quaternion and its negative are the same rotation.
    MathHelper::CombineTransforms(pos, q, invPos, invRot, posR, rotR);
    ExpectNear(posR, {0, 0, 0}, 1e-4f);
    EXPECT_NEAR(std::fabs(rotR.w), 1.0f, 1e-5f);

    const Vector3 dir = s.Unit();
    // The answer is a set of signs in the box's own frame, such as (1, -1, 1), so each candidate
    // is turned by q before its reach along dir is measured.
    const Vector3 corner = MathHelper::GetBoxMaxCorner(q, dir);
    // The corner furthest along dir, found by trying all eight.
    float best = -1e9f;
    Vector3 bestCorner;
    for (int c = 0; c < 8; ++c) {
      // The three bits of c choose the signs: 5 is binary 101 and gives (1, -1, 1).
      const Vector3 signs((c & 1) ? 1.f : -1.f, (c & 2) ? 1.f : -1.f, (c & 4) ? 1.f : -1.f);
      const float reach = glm::dot(q * signs, dir);
      if (reach > best) best = reach, bestCorner = signs;
    }
    EXPECT_EQ(corner, bestCorner);
  }
  Vector3 axis;
  float angle;
  // Without any rotation the vector part is zero and cannot be normalized, so the x axis is
  // returned.
  MathHelper::QuaternionToAxisAngleRad(engine::IdentityRotation(), axis, angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, Vector3(1, 0, 0));
  // Rounding can push w slightly above 1, where the arc cosine is NaN, so the value has to be
  // limited first.
  MathHelper::QuaternionToAxisAngleRad(engine::MakeQuaternion(0, 0, 0, 1.0000001f), axis, angle);
  EXPECT_FALSE(std::isnan(angle));
}

// The half-size of the box around the 8 transformed corners.
Vector3 BruteForceExtents(const glm::mat3& m, const Vector3& e) {
  // The starting limits must lie beyond every corner, so that the first corner replaces both.
  Vector3 lo(1e9f), hi(-1e9f);
  for (int c = 0; c < 8; ++c) {
    const Vector3 corner((c & 1) ? e.x : -e.x, (c & 2) ? e.y : -e.y, (c & 4) ? e.z : -e.z);
    const Vector3 p = m * corner;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return (hi - lo) * 0.5f;
}

TEST(MathHelperTest, ExtentsAgreeWithTransformedCorners) {
  Samples s;
  for (int i = 0; i < 50; ++i) {
    const engine::Matrix4x4 m = engine::TRS(s.Vector(), s.Rotation(), glm::abs(s.Vector()) + 0.1f);
    const Vector3 e = glm::abs(s.Vector());
    // Only the upper 3 by 3 part goes into the reference, because moving a box does not change its
    // size.
    ExpectNear(MathHelper::TransformExtents(m, e), BruteForceExtents(glm::mat3(m), e), 1e-3f);
    // Bounds takes the full size, hence twice the half-size. The centre is checked as a point,
    // with w = 1, so it does pick up the translation.
    const engine::Bounds b = MathHelper::TransformBounds(m, engine::Bounds(Vector3(1, 2, 3), e * 2.0f));
    ExpectNear(b.center, Vector3(m * engine::Vector4(1, 2, 3, 1)), 1e-4f);
  }
  // At 45 degrees each axis receives (1 + 0.5) * 0.7071 = 1.0607.
  ExpectNear(MathHelper::TransformExtents(glm::mat4_cast(glm::angleAxis(PI / 4, Vector3(0, 0, 1))), {1, 0.5f, 0}),
             {1.0606602f, 1.0606602f, 0});
  // Row comes first, then column, whereas GLM indexes by column: row 1 of column 3 is the y
  // translation.
  EXPECT_EQ(MathHelper::MatrixElement(engine::TRS({4, 5, 6}, engine::IdentityRotation(), {1, 1, 1}), 1, 3), 5.0f);
  const Vector2 e2 = MathHelper::RotateExtents2({2, 1}, PI / 2);
  EXPECT_NEAR(e2.x, 1.0f, 1e-6f);
  EXPECT_NEAR(e2.y, 2.0f, 1e-6f);
  // Extents are multiplied by the absolute direction components and added up, so pointing down
  // gives 2, not -2.
  EXPECT_FLOAT_EQ(MathHelper::ExtentInDirection(Vector3(1, 2, 3), Vector3(0, -1, 0)), 2.0f);
  EXPECT_FLOAT_EQ(MathHelper::ExtentInDirection(Vector2(1, 2), Vector2(0.6f, 0.8f)), 0.6f + 1.6f);
}

// These tests also read the captured log through log().
class MathHelperTransformTest : public engine::testing::EngineTest {};

TEST_F(MathHelperTransformTest, InverseExtentsUndoScaledTransforms) {
  engine::GameObject* go = engine::GameObject::Create("Box");
  engine::Transform* t = go->transform();
  t->SetLocalPosition({1, 2, 3});
  t->SetLocalRotation(glm::angleAxis(0.7f, glm::normalize(Vector3(1, 2, 3))));
  t->SetLocalScale({2, 3, 0.5f});
  const engine::Bounds local(Vector3(0.5f, 0, 0), Vector3(2, 2, 2));
  const engine::Bounds world = MathHelper::TransformBounds(*t, local);
  ExpectNear(world.center, t->TransformPoint(local.center));
  ExpectNear(world.extents, BruteForceExtents(glm::mat3(t->localToWorldMatrix()), local.extents), 1e-4f);
  // Back again: the box around the world box holds the local box.
  const engine::Bounds back = MathHelper::InverseTransformBounds(*t, world);
  ExpectNear(back.center, local.center, 1e-4f);
  // Boxing a turned box twice can only enlarge it, so the result is bounded from below by the
  // original, with a loose upper limit of 20 against a runaway inverse.
  EXPECT_GE(back.extents.x, local.extents.x - 1e-4f);
  EXPECT_LE(back.extents.x, 20.0f);
  // Without scale the inverse map is the transpose.
  t->SetLocalScale({1, 1, 1});
  ExpectNear(MathHelper::InverseTransformExtents(*t, {1, 2, 3}),
             BruteForceExtents(glm::transpose(glm::mat3(t->localToWorldMatrix())), {1, 2, 3}), 1e-4f);
}

TEST_F(MathHelperTransformTest, InverseExtentsOfATransformScaledToZeroAreFinite) {
  // A pop-in animation starts from scale 0 on one or all axes: the box has no
  // size there, and the inverse keeps the axes that still have one.
  struct Case {
    Vector3 scale;
    Vector3 extents;  // of the world box (1, 2, 3) taken back
  };
  // Each half-size is divided by its scale, and a scale of 0 gives 0: (1, 2, 3) under (0, 2, 4)
  // becomes (0, 2 / 2, 3 / 4).
  const std::vector<Case> cases = {
      {{0, 2, 4}, {0, 1, 0.75f}},
      {{2, 0, 1}, {0.5f, 0, 3}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale.x << "," << c.scale.y << "," << c.scale.z);
    engine::GameObject* go = engine::GameObject::Create("Popper");
    engine::Transform* t = go->transform();
    t->SetLocalPosition({1, 2, 3});
    t->SetLocalScale(c.scale);
    ExpectNear(MathHelper::InverseTransformExtents(*t, {1, 2, 3}), c.extents, 1e-5f);
    // The size (2, 4, 6) has the half-size (1, 2, 3), so the same extents are expected as from the
    // direct call. The centre only has to be finite.
    const engine::Bounds back = MathHelper::InverseTransformBounds(*t, engine::Bounds({1, 4, 3}, {2, 4, 6}));
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(std::isfinite(back.center[i])) << i;
      EXPECT_TRUE(std::isfinite(back.extents[i])) << i;
    }
    ExpectNear(back.extents, c.extents, 1e-5f);
  }
  // Turned as well: the reciprocal scale follows the inverse rotation.
  engine::GameObject* go = engine::GameObject::Create("Turned");
  engine::Transform* t = go->transform();
  t->SetLocalRotation(glm::angleAxis(PI / 2, Vector3(0, 0, 1)));
  // The 4 becomes 4 / 2 = 2 on local y and the 6 becomes 0 on local x. Dividing by the scale
  // before turning would give (3, 0, 1) instead.
  t->SetLocalScale({0, 2, 1});
  // World x lies along local y (scale 2), world y along local x (scale 0).
  ExpectNear(MathHelper::InverseTransformExtents(*t, {4, 6, 1}), {0, 2, 1}, 1e-5f);
}

TEST_F(MathHelperTransformTest, CheckNanLogsBadComponents) {
  MathHelper::CheckNan(1.0f, "fine");
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
  // Infinity is reported under the same text as NaN.
  MathHelper::CheckNan(std::numeric_limits<float>::infinity(), "x");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "NaN: x"));
  MathHelper::CheckNan(Vector3(0, std::numeric_limits<float>::quiet_NaN(), 0), "pos");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "NaN: vec.y: pos"));
  // Two errors in total means that the two good components of the vector logged nothing.
  EXPECT_EQ(log().Count(engine::LogType::Error), 2u);
}

TEST_F(MathHelperTransformTest, RandomOnUnitCircleIsOnTheCircle) {
  // A fixed seed makes the twenty points the same on every run.
  engine::Random::InitState(7);
  for (int i = 0; i < 20; ++i) {
    const Vector3 p = MathHelper::RandomOnUnitCircle();
    EXPECT_NEAR(glm::length(p), 1.0f, 1e-6f);
    // The circle lies in the xy plane, so z is exactly zero.
    EXPECT_EQ(p.z, 0.0f);
  }
}

}  // namespace
