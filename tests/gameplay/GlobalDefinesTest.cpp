/*
 * Pins the exact text produced for numbers and durations, so padding and trailing spaces count,
 * along with the scene names, save key and layer masks used elsewhere.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "gameplay/GlobalDefines.h"

namespace {

using GameDefines::GlobalDefines;

struct NumberCase {
  double value;
  bool useShortFormat;
  bool useDecimals;
  // For a shortened value this applies even with useDecimals false: 2500000 at one place gives
  // 2.5M, while the short format rounds it to 3M.
  int decimalPlaces;
  const char* expected;
};

TEST(GlobalDefinesTest, LargeNumbersShortenWithAColouredSuffix) {
  const engine::Color gold(1.0f, 0.8f, 0.0f, 1.0f);  // FFCC00FF
  // 1400 gets its suffix only in the short format; 2500000 gets one either way. At 1e21 the QT
  // count itself reaches 1,000 and is grouped.
  const NumberCase cases[] = {
      {1400, true, false, 2, "1<#FFCC00FF>K"},
      {1400, false, false, 2, "1,400"},
      {1400, false, true, 2, "1,400.00"},
      {2500000, false, false, 1, "2.5<#FFCC00FF>M"},
      {2500000, true, false, 1, "3<#FFCC00FF>M"},
      {1234567890, false, false, 2, "1.23<#FFCC00FF>B"},
      {5e12, false, false, 0, "5<#FFCC00FF>T"},
      {7e15, false, false, 0, "7<#FFCC00FF>Q"},
      {1e21, true, false, 0, "1,000<#FFCC00FF>QT"},
      {999, true, true, 2, "999.00"},
      {-2500000, true, false, 2, "-2,500,000"},
      {0, false, false, 2, "0"},
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(GlobalDefines::DoubleToFormattedString(c.value, gold, c.useShortFormat, c.useDecimals, c.decimalPlaces),
              c.expected)
        << c.value << " short=" << c.useShortFormat << " decimals=" << c.useDecimals;
}

TEST(GlobalDefinesTest, DurationsShowTheirLargestUnits) {
  using namespace std::chrono;
  // With days present, seconds are dropped and a trailing space stays; zero hours still print.
  // Leading minutes are unpadded, seconds always take two digits.
  const struct {
    duration<double> span;
    const char* expected;
  } cases[] = {
      {days(1) + hours(2) + minutes(3) + seconds(4), "1d 2h 03m "},
      {hours(2) + minutes(3) + seconds(4), "2h 03m 04s"},
      {minutes(3) + seconds(4), "3m 04s"},
      {seconds(5), "05s"},
      {seconds(0), "00s"},
      {days(12) + minutes(59), "12d 0h 59m "},
  };
  for (const auto& c : cases) EXPECT_EQ(GlobalDefines::TimeSpanToFormattedString(c.span), c.expected);
}

TEST(GlobalDefinesTest, LevelScenesAreNumberedFromOne) {
  EXPECT_EQ(GlobalDefines::LevelSceneName(0), "ZerkLevel1");
  EXPECT_EQ(GlobalDefines::LevelSceneName(2), "ZerkLevel3");
  // Saved progress is stored under this text, so changing it would orphan existing saves.
  EXPECT_EQ(GlobalDefines::SK_LEVEL_INDEX, "LEVEL_INDEX");
  // Layer constants are bit masks, not layer numbers.
  EXPECT_EQ(GlobalDefines::LAYER_GROUND, 1u << 8);
  EXPECT_EQ(GlobalDefines::LAYER_CONVEYOR, 1u << 11);
}

}  // namespace
