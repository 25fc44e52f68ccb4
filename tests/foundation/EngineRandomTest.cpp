/*
 * Checks that the engine's random generator repeats its sequence after seeding, keeps to its
 * ranges and goes back to the start-up sequence on Reset. The generator is shared static state, so
 * each test seeds it before reading values.
 */
#include "engine/math/Random.h"

#include <array>
#include <climits>

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"

namespace {

using engine::Random;

class EngineRandomTest : public engine::testing::EngineTest {};

TEST_F(EngineRandomTest, SeededSequencesRepeat) {
  Random::InitState(11);
  const float a = Random::value();
  const int b = Random::Range(0, 1000);
  Random::InitState(11);
  EXPECT_EQ(Random::value(), a);
  EXPECT_EQ(Random::Range(0, 1000), b);
}

TEST_F(EngineRandomTest, ValuesStayInTheirRanges) {
  Random::InitState(3);
  std::array<int, 5> counts{};
  for (int i = 0; i < 50000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const int r = Random::Range(-2, 3);
    ASSERT_GE(r, -2);
    ASSERT_LT(r, 3);
    ++counts[static_cast<size_t>(r + 2)];
  }
  // 50000 draws over five results average 10000 each with a standard deviation near 89, so 400
  // allows for chance but catches a skewed range.
  for (int n : counts) EXPECT_NEAR(n, 10000, 400);
  EXPECT_EQ(Random::Range(5, 5), 5);  // an empty range gives min
  EXPECT_EQ(Random::Range(5, 1), 5);
  // This span is 2^32 - 1, which does not fit an int; computing max - min in int would overflow.
  const int wide = Random::Range(INT_MIN, INT_MAX);
  EXPECT_LT(wide, INT_MAX);
  const float f = Random::Range(2.0f, 4.0f);
  EXPECT_GE(f, 2.0f);
  EXPECT_LE(f, 4.0f);
}

TEST_F(EngineRandomTest, TheResetReturnsToTheStartUpSequence) {
  Random::InitState(Random::DEFAULT_SEED);
  const float first = Random::value();
  Random::InitState(99);
  Random::Reset();
  EXPECT_EQ(Random::value(), first);
}

}  // namespace
