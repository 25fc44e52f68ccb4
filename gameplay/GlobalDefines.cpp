/*
 * Turns numbers, durations and level indices into display text and scene names. Large values are
 * divided by the first unit they reach, written by Grouped and followed by a coloured suffix;
 * smaller ones go to Grouped whole. The formatting keeps no state, so calls may come in any order.
 */
#include "gameplay/GlobalDefines.h"

#include <cmath>
#include <cstdio>

namespace GameDefines {

namespace {
// Fixed-point text of |value| rounded half away from zero, with ','
// between thousands and `decimals` digits after '.'.
std::string Grouped(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  // Room for the longest double, 309 whole digits, plus the point and 15 decimals.
  char buffer[512];
  const double scale = std::pow(10.0, decimals);
  // Rounded before printing because printf may take ties to even: 2.5 with no decimals gives 3
  // here, not 2.
  const double rounded = std::round(std::fabs(value) * scale) / scale;
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
  std::string text(buffer);
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point);
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one with 6 left and
    // one with 3.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  // Tested after rounding, so -0.4 without decimals reads "0", not "-0".
  const bool negative = value < 0 && rounded != 0;
  return (negative ? "-" : "") + out + fraction;
}

int ToByte(float channel) {
  // Written as a negation so that NaN also gives 0.
  if (!(channel > 0)) return 0;
  if (channel >= 1) return 255;
  return static_cast<int>(std::lround(channel * 255.0f));
}

std::string ColourTag(const engine::Color& c, const char* suffix) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<#%02X%02X%02X%02X>%s", ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a),
                suffix);
  return buffer;
}

std::string TwoDigits(int64_t n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(n));
  return buffer;
}
}  // namespace

std::string GlobalDefines::DoubleToFormattedString(double value, const engine::Color& valueColour, bool useShortFormat,
                                                   bool useDecimals, int decimalPlaces) {
  struct Row {
    double threshold;
    const char* suffix;
  };
  static constexpr Row ROWS[] = {{1e18, "QT"}, {1e15, "Q"}, {1e12, "T"}, {1e9, "B"}, {1e6, "M"}};
  // The rows must run from largest to smallest, as the first match wins. Negative values match
  // none and are written out in full.
  for (const Row& row : ROWS) {
    if (value >= row.threshold)
      return Grouped(value / row.threshold, useShortFormat ? 0 : decimalPlaces) + ColourTag(valueColour, row.suffix);
  }
  if (value >= 1e3 && useShortFormat) return Grouped(value / 1e3, 0) + ColourTag(valueColour, "K");
  return Grouped(value, useDecimals ? 2 : 0);
}

std::string GlobalDefines::TimeSpanToFormattedString(std::chrono::duration<double> timeSpan) {
  const double total = timeSpan.count();
  // Casting NaN, infinity or a value beyond the integer range is undefined, so those count as 0.
  const int64_t seconds = std::isfinite(total) && std::fabs(total) < 9e15 ? static_cast<int64_t>(total) : 0;
  const int64_t days = seconds / 86400;
  const int64_t hours = (seconds / 3600) % 24;
  const int64_t minutes = (seconds / 60) % 60;
  const int64_t secs = seconds % 60;
  // 93780 seconds gives "1d 2h 03m ", with the seconds dropped.
  if (days >= 1) return std::to_string(days) + "d " + std::to_string(hours) + "h " + TwoDigits(minutes) + "m ";
  if (hours >= 1) return std::to_string(hours) + "h " + TwoDigits(minutes) + "m " + TwoDigits(secs) + "s";
  if (minutes >= 1) return std::to_string(minutes) + "m " + TwoDigits(secs) + "s";
  return TwoDigits(secs) + "s";
}

std::string GlobalDefines::LevelSceneName(int levelIndex) {
  // Widened first so that adding 1 cannot overflow an int.
  return SCENE_LEVEL_PREFIX + std::to_string(static_cast<int64_t>(levelIndex) + 1);
}

}  // namespace GameDefines
