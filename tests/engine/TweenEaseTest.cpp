#include <gtest/gtest.h>

#include "engine/tween/Ease.h"
#include "TweenEaseTable.h"

namespace {

using engine::Ease;

// Every curve at sample points against the published equations (the table
// is written by an independent script from their original form).
TEST(TweenEaseTest, EveryCurveMatchesThePublishedEquations) {
  int checked = 0;
  for (const PennerRow& row : PENNER_TABLE) {
    Ease ease;
    ASSERT_TRUE(engine::ParseEase(row.ease, ease)) << row.ease;
    EXPECT_NEAR(engine::Evaluate(ease, static_cast<float>(row.t)), row.value, 2e-5) << row.ease << " at " << row.t;
    ++checked;
  }
  // All curves were covered.
  EXPECT_EQ(checked, engine::EASE_COUNT * 9);
}

TEST(TweenEaseTest, NamesRoundTripAndUnknownNamesAreRefused) {
  for (int i = 0; i < engine::EASE_COUNT; ++i) {
    const Ease ease = static_cast<Ease>(i);
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(engine::ParseEase(engine::EaseName(ease), parsed));
    EXPECT_EQ(parsed, ease);
  }
  Ease parsed = Ease::InQuad;
  EXPECT_TRUE(engine::ParseEase("outbounce", parsed));
  EXPECT_EQ(parsed, Ease::OutBounce);
  EXPECT_FALSE(engine::ParseEase("OutWobble", parsed));
  EXPECT_FALSE(engine::ParseEase("", parsed));
}

TEST(TweenEaseTest, OvershootAndPeriodChangeTheirCurves) {
  // A larger overshoot dips further below zero.
  EXPECT_LT(engine::Evaluate(Ease::InBack, 0.3f, 3.0f), engine::Evaluate(Ease::InBack, 0.3f));
  // Amplitude below 1 acts as 1; a longer period changes the wobble.
  EXPECT_FLOAT_EQ(engine::Evaluate(Ease::OutElastic, 0.3f, 0.5f), engine::Evaluate(Ease::OutElastic, 0.3f, 1.0f));
  EXPECT_NE(engine::Evaluate(Ease::OutElastic, 0.3f, 1.0f, 0.6f), engine::Evaluate(Ease::OutElastic, 0.3f, 1.0f));
}

}  // namespace
