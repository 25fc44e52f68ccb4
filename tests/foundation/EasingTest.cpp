/*
 * Pins down Easing, where CalculateTime maps a time and a duration to a fraction of the way, Ease
 * blends floats, vectors, colours or rotations by it, and Wave first folds the time into a cycle
 * and applies a fade envelope. The curves are compared with reference data first. The rest covers
 * the edges: durations of zero or less, numbers outside the types, times outside the duration, and
 * waves without a usable cycle.
 */
#include "foundation/easing/Easing.h"

#include <cmath>
#include <limits>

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

using EaseType = Easing::EaseType;
using FadeType = Easing::FadeType;

// Float arithmetic against double references: a few units in the last
// place of the curve's scale, more for the fast-turning elastic curves.
double Tolerance(int type) { return (type >= 13 && type <= 15) ? 3e-6 : 5e-7; }

TEST(EasingTest, EveryCurveMatchesThePublishedEquations) {
  int checked = 0;
  for (const EaseTypeReference& r : kEaseTypeReference) {
    const float f = Easing::CalculateTime(static_cast<EaseType>(r.type), r.time, r.duration);
    EXPECT_NEAR(f, r.fraction, Tolerance(r.type)) << "type " << r.type << " time " << r.time << " duration "
                                                  << r.duration;
    ++checked;
  }
  // Guards against a table that came out short or empty, with which the loop would pass without
  // checking anything: 22 * 4 * 17 is 1496 rows.
  EXPECT_EQ(checked, 22 * 4 * 17);
}

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
  for (int type = 0; type <= 21; ++type) {
    for (float d : {1.0f, 3.0f, 0.3f, 7.25f}) {
      EXPECT_EQ(Easing::CalculateTime(static_cast<EaseType>(type), 0.0f, d), 0.0f) << "type " << type;
      EXPECT_FLOAT_EQ(Easing::CalculateTime(static_cast<EaseType>(type), d, d), 1.0f) << "type " << type;
    }
  }
  // The plain exponential formula stops 2^-10 short of its ends, so exact equality here depends on
  // both ends being handled separately.
  EXPECT_EQ(Easing::CalculateTime(EaseType::EaseOutExpo, 2.0f, 2.0f), 1.0f);
  EXPECT_EQ(Easing::CalculateTime(EaseType::EaseInExpo, 0.0f, 2.0f), 0.0f);
}

TEST(EasingTest, NumbersOutsideTheTypesEaseAsLinear) {
  // 0.3 / 1.2 = 0.25, the plain linear fraction.
  for (int type : {22, 100, -1}) EXPECT_FLOAT_EQ(Easing::CalculateTime(static_cast<EaseType>(type), 0.3f, 1.2f), 0.25f);
}

TEST(EasingTest, ZeroOrNegativeDurationNeverGivesNaN) {
  for (int type = -1; type <= 22; ++type) {
    for (float d : {0.0f, -0.0f, -1.0f}) {
      const auto e = static_cast<EaseType>(type);
      // Without a positive duration the curve counts as finished: times from 0 on give 1 and
      // earlier ones 0, where a division would give 0 / 0. The type numbers -1 and 22 follow the
      // same rule.
      EXPECT_EQ(Easing::CalculateTime(e, 0.0f, d), 1.0f) << "type " << type;
      EXPECT_EQ(Easing::CalculateTime(e, 0.5f, d), 1.0f);
      EXPECT_EQ(Easing::CalculateTime(e, -0.5f, d), 0.0f);
      EXPECT_EQ(Easing::Ease(e, 0.0f, d, 2.0f, 5.0f), 5.0f);
      EXPECT_FALSE(std::isnan(Easing::Wave(e, 0.5f, d, 0.0f, 1.0f, 2, FadeType::InOut)));
    }
  }
  // The helpers take time and duration directly, so they need the zero-duration rule as well.
  EXPECT_EQ(Easing::EaseInBounce(0.0f, 0.0f), 1.0f);
  EXPECT_EQ(Easing::EaseOutBounce(0.0f, 0.0f), 1.0f);
  for (FadeType fade : {FadeType::None, FadeType::In, FadeType::Out, FadeType::InOut})
    EXPECT_FALSE(std::isnan(Easing::FadeMultiplier(fade, 1.0f, 0.0f)));
}

TEST(EasingTest, ValueFormsOvershootButColoursAndRotationsStopAtTheEnd) {
  // Halfway, t - 1 is -0.5, so the curve gives 1 + 0.25 * (2.70158 * -0.5 + 1.70158) = 1.0876975,
  // past the end value.
  EXPECT_NEAR(Easing::Ease(EaseType::EaseOutBack, 0.5f, 1.0f, 0.0f, 1.0f), 1.0876975f, 1e-6f);
  const engine::Vector3 v = Easing::Ease(EaseType::EaseOutBack, 0.5f, 1.0f, engine::Vector3(0), engine::Vector3(1));
  EXPECT_NEAR(v.y, 1.0876975f, 1e-6f);
  const engine::Color c =
      Easing::Ease(EaseType::EaseOutBack, 0.5f, 1.0f, engine::Color(0, 0, 0, 0), engine::Color(1, 0.5f, 0.25f, 1));
  EXPECT_EQ(c, engine::Color(1, 0.5f, 0.25f, 1));
  const engine::Quaternion a = engine::IdentityRotation();
  const engine::Quaternion b = engine::AngleAxisDegrees(90.0f, engine::Vec3::Up);
  const engine::Quaternion q = Easing::Ease(EaseType::EaseOutBack, 0.5f, 1.0f, a, b);
  // The absolute value is needed because q and -q are the same rotation. Unlimited, the turn would
  // reach about 98 degrees instead of 90.
  EXPECT_NEAR(std::fabs(glm::dot(q, b)), 1.0f, 1e-6f);
  // Times outside the duration extrapolate the float forms.
  EXPECT_NEAR(Easing::Ease(EaseType::EaseInSine, 1.5f, 1.0f, 0.0f, 1.0f), 1.7071068f, 1e-6f);
  // -1 / 2 = -0.5 of the way from 0 to 4 gives -2, so there is no limit below the start either.
  EXPECT_NEAR(Easing::Ease(EaseType::Linear, -1.0f, 2.0f, 0.0f, 4.0f), -2.0f, 1e-6f);
}

TEST(EasingTest, CircleCurvesAsTheSoundFadesUseThem) {
  for (float t : {0.0f, 0.2f, 0.5f, 0.9f}) {
    EXPECT_NEAR(Easing::CalculateTime(EaseType::EaseInCircle, t, 1.0f), 1.0f - std::sqrt(1.0f - t * t), 1e-6f);
    EXPECT_NEAR(Easing::CalculateTime(EaseType::EaseOutCircle, t, 1.0f), std::sqrt(1.0f - (t - 1) * (t - 1)), 1e-6f);
  }
}

TEST(EasingTest, InOutElasticUsesTheLongerPeriod) {
  // With period 0.45 * d the curve at a quarter of the way is 0.0119694;
  // with 0.3 * d it would be about -0.0039.
  EXPECT_NEAR(Easing::CalculateTime(EaseType::EaseInOutElastic, 0.25f, 1.0f), 0.0119694f, 1e-6f);
  // Time 0.5 of 2 is the same quarter of the way. The values agree only because the period grows
  // with the duration.
  EXPECT_NEAR(Easing::CalculateTime(EaseType::EaseInOutElastic, 0.5f, 2.0f), 0.0119694f, 1e-6f);
}

TEST(EasingTest, WaveRunsCyclesUnderItsEnvelope) {
  // Duration 2 with 2 cycles makes a cycle 1 long, rising for 0.5 and falling for 0.5. With In at
  // 1.5 the time folds to the peak at 0.5 and the envelope is 1.5 / 2 = 0.75, hence 0.75. InOut is
  // at half strength both at 0.5 and at 1.5.
  struct Case {
    FadeType fade;
    float time;
    float expected;
  };
  // Linear, duration 2, 2 cycles, from 0 to 1: each cycle peaks at its middle.
  const Case cases[] = {
      {FadeType::None, 0.0f, 0.0f},  {FadeType::None, 0.5f, 1.0f}, {FadeType::None, 1.0f, 0.0f},
      {FadeType::None, 1.5f, 1.0f},  {FadeType::None, 0.25f, 0.5f},
      {FadeType::In, 0.5f, 0.25f},   // the envelope 0.25 scales the time in the half cycle
      {FadeType::In, 1.5f, 0.75f},   {FadeType::Out, 0.5f, 0.75f}, {FadeType::Out, 1.5f, 0.25f},
      {FadeType::InOut, 0.5f, 0.5f}, {FadeType::InOut, 1.5f, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Easing::Wave(EaseType::Linear, c.time, 2.0f, 0.0f, 1.0f, 2, c.fade), c.expected, 1e-6f)
        << "fade " << static_cast<int>(c.fade) << " time " << c.time;
  // At time 0 the folded time is 0 and so is the fraction of each curve, which leaves exactly the
  // start value 3.
  for (int type = 0; type <= 21; ++type)
    EXPECT_EQ(Easing::Wave(static_cast<EaseType>(type), 0.0f, 2.0f, 3.0f, 9.0f, 2, FadeType::In), 3.0f);
  const engine::Color wave = Easing::Wave(EaseType::EaseOutBack, 0.4f, 2.0f, engine::Color(0, 0, 0, 0),
                                          engine::Color(1, 1, 1, 1), 2, FadeType::None);
  // 0.4 of the rising half 0.5 is 0.8 of the way, where this curve is at about 1.046; the colour
  // form has to hold it at 1.
  EXPECT_LE(wave.r, 1.0f);
}

TEST(EasingTest, WaveWithoutAPeriodRestsAtItsStartInsteadOfLooping) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Zero or negative cycle counts and times that are infinite or NaN have no position in a cycle,
  // so the start value 4 comes back.
  EXPECT_EQ(Easing::Wave(EaseType::Linear, 0.5f, 2.0f, 4.0f, 9.0f, 0, FadeType::None), 4.0f);
  EXPECT_EQ(Easing::Wave(EaseType::Linear, 0.5f, 2.0f, 4.0f, 9.0f, -3, FadeType::None), 4.0f);
  EXPECT_EQ(Easing::Wave(EaseType::Linear, inf, 2.0f, 4.0f, 9.0f, 2, FadeType::None), 4.0f);
  EXPECT_EQ(Easing::Wave(EaseType::Linear, nan, 2.0f, 4.0f, 9.0f, 2, FadeType::None), 4.0f);
  // A time far beyond the period's precision folds at once.
  const float far = Easing::Wave(EaseType::Linear, 1e8f, 2.0f, 0.0f, 1.0f, 2, FadeType::None);
  // Near 1e8 neighbouring floats are 8 apart, far more than the cycle of 1, so only the range can
  // be checked. Subtracting one cycle at a time would not even change the value and would never
  // end.
  EXPECT_GE(far, 0.0f);
  EXPECT_LE(far, 1.0f);
  float time = 3.5f, duration = 2.0f;
  Easing::WaveTransformTime(time, duration, 2, FadeType::None);
  // Both arguments are changed in place: 3.5 folds to 0.5 within a cycle of 1, and the duration
  // becomes the half cycle, 2 / (2 * 2) = 0.5.
  EXPECT_FLOAT_EQ(time, 0.5f);
  EXPECT_FLOAT_EQ(duration, 0.5f);
}

TEST(EasingTest, BounceHelpersMatchTheCurves) {
  for (float t : {0.1f, 0.45f, 0.8f, 0.95f}) {
    EXPECT_EQ(Easing::EaseOutBounce(t * 2.0f, 2.0f), Easing::CalculateTime(EaseType::EaseOutBounce, t * 2.0f, 2.0f));
    EXPECT_EQ(Easing::EaseInBounce(t * 2.0f, 2.0f), Easing::CalculateTime(EaseType::EaseInBounce, t * 2.0f, 2.0f));
  }
}

}  // namespace
