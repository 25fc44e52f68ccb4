/*
 * Holds the float curves of EasingFunction against double references, and their derivatives
 * against slopes measured on the curves themselves. Curve and derivative are looked up with the
 * same Ease number, 0 to 31, and the numbers tried beyond that give an empty function. The
 * reference structs have to stand before the include of the data file, which supplies the table
 * the first test walks. The other tests pin exact values at the ends, outside the unit range and
 * for the elastic period.
 */
#include "foundation/easing/EasingFunction.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

struct EaseTypeReference {
  int type;
  float time;
  float duration;
  double fraction;
};
struct EaseFunctionReference {
  int ease;
  float start;
  float end;
  float value;
  double result;
};
#include "data/easing_reference.inc"

using Ease = EasingFunction::Ease;

// Elastic curves turn fast and lose more float precision, so their tolerance is four times wider
// for values and five times wider for slopes.
bool IsElastic(int ease) { return ease >= 29; }

TEST(EasingFunctionTest, EveryCurveMatchesThePublishedEquations) {
  for (const EaseFunctionReference& r : kEaseFunctionReference) {
    const EasingFunction::Function f = EasingFunction::GetEasingFunction(static_cast<Ease>(r.ease));
    ASSERT_TRUE(f);
    // Makes the tolerance relative to the size of the numbers: for a curve from 0 to 100 it is
    // 1e-4 plus the fixed 1e-6, which keeps it above zero when range and result are both zero.
    const double scale = std::fmax(std::fabs(r.end - r.start), std::fabs(r.result));
    const double tolerance = (IsElastic(r.ease) ? 4e-6 : 1e-6) * scale + 1e-6;
    EXPECT_NEAR(f(r.start, r.end, r.value), r.result, tolerance)
        << "ease " << r.ease << " from " << r.start << " to " << r.end << " at " << r.value;
  }
}

// Central difference in double over the float curve, away from the kinks
// of the bounce pieces and the elastic end guards.
double NumericalSlope(const EasingFunction::Function& f, float start, float end, float v) {
  const float h = 1e-3f;
  // The cast makes the subtraction run in double. A much smaller step would let the float rounding
  // of the two samples dominate once divided by 2h.
  return (static_cast<double>(f(start, end, v + h)) - f(start, end, v - h)) / (2.0 * h);
}

TEST(EasingFunctionTest, EveryDerivativeIsTheTrueSlopeOfItsCurve) {
  const float values[] = {0.13f, 0.22f, 0.37f, 0.41f, 0.58f, 0.63f, 0.77f, 0.86f};
  for (int ease = 0; ease <= 31; ++ease) {
    const EasingFunction::Function curve = EasingFunction::GetEasingFunction(static_cast<Ease>(ease));
    const EasingFunction::Function slope = EasingFunction::GetEasingFunctionDerivative(static_cast<Ease>(ease));
    ASSERT_TRUE(slope);
    for (float start : {0.0f, 2.0f}) {
      for (float v : values) {
        // The second range falls from 2 to -3, which exposes a derivative that mishandles a
        // nonzero start or a negative span.
        const float end = start == 0.0f ? 1.0f : -3.0f;
        const double expected = NumericalSlope(curve, start, end, v);
        const double tolerance = 2e-3 * std::fmax(1.0, std::fabs(expected)) * (IsElastic(ease) ? 5.0 : 1.0);
        EXPECT_NEAR(slope(start, end, v), expected, tolerance) << "ease " << ease << " at " << v;
      }
    }
  }
}

TEST(EasingFunctionTest, LimitedCurvesAreFlatOutsideTheUnitRange) {
  EXPECT_EQ(EasingFunction::Linear(0, 10, 1.5f), 10.0f);
  // 10 * 1.5 * 1.5 = 22.5, while Linear above stops at 10 for the same input.
  EXPECT_EQ(EasingFunction::EaseInQuad(0, 10, 1.5f), 22.5f);  // not limited
  EXPECT_EQ(EasingFunction::LinearD(0, 10, 1.5f), 0.0f);
  EXPECT_EQ(EasingFunction::LinearD(0, 10, 0.5f), 10.0f);
  EXPECT_EQ(EasingFunction::SpringD(0, 10, -0.5f), 0.0f);
  EXPECT_NEAR(EasingFunction::Spring(0, 1, 0.5f), 1.0510158f, 1e-6f);
  EXPECT_EQ(EasingFunction::Spring(0, 1, 1.0f), 1.0f);
  EXPECT_EQ(EasingFunction::Spring(0, 1, 0.0f), 0.0f);
}

TEST(EasingFunctionTest, ExponentialCurvesHaveNoEndGuards) {
  // At 0 the curve is 2^(10 * (0 - 1)) = 2^-10 = 0.0009765625 and not 0; the out curve misses 1 by
  // the same amount.
  EXPECT_EQ(EasingFunction::EaseInExpo(0, 1, 0), 0.0009765625f);
  EXPECT_NEAR(EasingFunction::EaseOutExpo(0, 1, 1), 1.0f - 0.0009765625f, 1e-7f);
}

TEST(EasingFunctionTest, CurvesTheGameCallsDirectly) {
  for (float v : {0.0f, 0.3f, 0.7f, 1.0f}) {
    EXPECT_FLOAT_EQ(EasingFunction::EaseOutQuad(2, 6, v), 2 - 4 * v * (v - 2));
    EXPECT_NEAR(EasingFunction::EaseInBounce(2, 6, v), 4 - EasingFunction::EaseOutBounce(0, 4, 1 - v) + 2, 1e-6f);
  }
  EXPECT_EQ(EasingFunction::EaseInElastic(2, 6, 0), 2.0f);
  EXPECT_EQ(EasingFunction::EaseInElastic(2, 6, 1), 6.0f);
  const float v = 0.6f;
  // The 0.075 is a quarter of the period 0.3, the phase shift of the sine.
  EXPECT_NEAR(EasingFunction::EaseInElastic(2, 6, v),
              2 - 4 * std::pow(2.0f, 10 * (v - 1)) * std::sin((v - 1 - 0.075f) * 6.2831855f / 0.3f), 1e-5f);
}

TEST(EasingFunctionTest, InOutElasticUsesTheShorterPeriodOfThisSet) {
  // Period 0.3 at a quarter of the way: -0.5 * 2^-5 * sin(-0.575 * 2 pi / 0.3)
  // = -0.0078125 (the period 0.45 of Easing would give 0.0119694).
  EXPECT_NEAR(EasingFunction::EaseInOutElastic(0, 1, 0.25f), -0.0078125f, 1e-6f);
}

TEST(EasingFunctionTest, SelectionOutsideTheMembersGivesNothing) {
  EXPECT_FALSE(EasingFunction::GetEasingFunction(static_cast<Ease>(32)));
  EXPECT_FALSE(EasingFunction::GetEasingFunction(static_cast<Ease>(-1)));
  EXPECT_FALSE(EasingFunction::GetEasingFunctionDerivative(static_cast<Ease>(32)));
  EXPECT_EQ(EasingFunction::GetEasingFunction(Ease::EaseInQuad)(0, 2, 0.5f), 0.5f);
}

}  // namespace
