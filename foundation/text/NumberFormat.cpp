/*
 * Formats through whole-number digits: the pattern is reduced to digit counts, the magnitude is
 * scaled by a power of ten and rounded, and the digits of that integer are split into fraction and
 * integer text. The sign is set aside first and put back at the end, once it is known whether any
 * non-zero digit is left.
 */
#include "foundation/text/NumberFormat.h"

#include <cmath>
#include <cstdint>

namespace VeltoEngine {

namespace {
// The defaults equal the pattern "0.0", so a default Pattern doubles as the fallback for text that
// Parse refuses.
struct Pattern {
  int minInteger = 1;
  int minFraction = 1;
  int maxFraction = 1;
  bool grouping = false;
};

// Fills out only on success. "#,##0.00" gives minInteger 1, both fraction counts 2 and grouping; a
// '#' before the point is accepted but counts for nothing.
bool Parse(std::string_view text, Pattern& out) {
  Pattern p{0, 0, 0, false};
  bool afterPoint = false;
  if (text.empty()) return false;
  for (char c : text) {
    if (c == '.') {
      if (afterPoint) return false;
      afterPoint = true;
    } else if (c == '0') {
      if (afterPoint) ++p.minFraction, ++p.maxFraction;
      else ++p.minInteger;
    } else if (c == '#') {
      if (afterPoint) ++p.maxFraction;
    } else if (c == ',' && !afterPoint) {
      p.grouping = true;
    } else {
      return false;
    }
  }
  if (p.maxFraction > 15 || p.minInteger > 30) return false;
  out = p;
  return true;
}
}  // namespace

std::string FormatNumber(double value, std::string_view patternText) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  Pattern pattern;
  if (!Parse(patternText, pattern)) pattern = Pattern{};

  const bool negative = value < 0;
  double scaled = std::fabs(value);
  for (int i = 0; i < pattern.maxFraction; ++i) scaled *= 10.0;
  scaled = std::round(scaled);  // halves away from zero
  // Keeps the cast below defined, since converting a double beyond the range of uint64_t is
  // undefined behaviour. Values this large bypass the pattern.
  if (!(scaled < 9.0e18)) return negative ? "-" + std::to_string(std::fabs(value)) : std::to_string(value);
  uint64_t digitsValue = static_cast<uint64_t>(scaled);

  std::string fraction(static_cast<size_t>(pattern.maxFraction), '0');
  // The fraction is the low end of the integer, so it is peeled off from the right: 3.14159 with
  // "0.00" becomes 314, which gives "14" and leaves 3.
  for (int i = pattern.maxFraction - 1; i >= 0; --i) {
    fraction[static_cast<size_t>(i)] = static_cast<char>('0' + digitsValue % 10);
    digitsValue /= 10;
  }
  while (static_cast<int>(fraction.size()) > pattern.minFraction && fraction.back() == '0') fraction.pop_back();

  // A zero integer part starts out empty so that minInteger alone decides: "#.##" writes 0.5 as
  // ".5".
  std::string integer = digitsValue == 0 ? std::string() : std::to_string(digitsValue);
  while (static_cast<int>(integer.size()) < pattern.minInteger) integer.insert(integer.begin(), '0');
  if (pattern.grouping) {
    // Works from right to left, so an insertion never shifts a position still to come: "1234567"
    // gets commas at 4, then 1.
    for (int i = static_cast<int>(integer.size()) - 3; i > 0; i -= 3) integer.insert(static_cast<size_t>(i), ",");
  }

  std::string out;
  // Judged on the rounded digits: -0.04 with "0.0" gives "0.0", without a sign.
  const bool isZero = integer.find_first_not_of("0,") == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
  if (negative && !isZero) out.push_back('-');
  out += integer;
  if (!fraction.empty()) out += "." + fraction;
  if (out.empty() || out == "-") out = "0";
  return out;
}

}  // namespace VeltoEngine
