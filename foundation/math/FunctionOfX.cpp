/*
 * Evaluates a sum of power terms, describes it as text and registers the types' fields with the
 * reflection system. Run adds up multiplier times Term over the present segments, and Term chooses
 * between the integer and the float power. MakeFunctionDescriptionString reorders the list it is
 * given, so passing a function's own segments changes their order too.
 */
#include "foundation/math/FunctionOfX.h"

#include <algorithm>
#include <charconv>
#include <cmath>

ENGINE_REGISTER_STRUCT(FunctionOfX::FunctionSegment) {
  t.Field("_multiplier", &FunctionOfX::FunctionSegment::_multiplier);
  t.Field("_powerInt", &FunctionOfX::FunctionSegment::_powerInt);
  t.Field("_doUsePowerFloat", &FunctionOfX::FunctionSegment::_doUsePowerFloat);
  t.Field("_powerFloat", &FunctionOfX::FunctionSegment::_powerFloat);
}

ENGINE_REGISTER_STRUCT(FunctionOfX) {
  // The field itself holds optional segments, which content cannot name.
  t.Property(
      "_segments",
      [](const FunctionOfX& f) {
        std::vector<FunctionSegment> present;
        for (const std::optional<FunctionSegment>& segment : f._segments)
          if (segment) present.push_back(*segment);
        return present;
      },
      [](FunctionOfX& f, std::vector<FunctionSegment> segments) {
        // Replaces the whole list. The getter skips absent segments, so reading and setting back
        // drops them.
        f._segments.assign(segments.begin(), segments.end());
      });
  t.Field("_functionDescriptionString", &FunctionOfX::_functionDescriptionString);
}

namespace {
std::string NumberText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// x multiplied by itself n times, for n >= 0: a plain loop for small powers
// (the same rounding as repeated multiplication), squaring above that so a
// huge power costs few steps.
float PositivePower(float x, int64_t n) {
  if (n <= 64) {
    float result = 1;
    for (int64_t i = 0; i < n; ++i) result *= x;
    return result;
  }
  // For n = 65, binary 1000001, the result takes x in the first step and x^64 in the seventh.
  float result = 1, base = x;
  while (n > 0) {
    if (n & 1) result *= base;
    base *= base;
    n >>= 1;
  }
  return result;
}
}  // namespace

float FunctionOfX::FunctionSegment::Term(float x) const {
  if (_doUsePowerFloat) {
    if (_powerFloat == 0) return 1;
    if (_powerFloat == 1) return x;
    return std::pow(x, _powerFloat);
  }
  // Widened first because negating the lowest int32_t would overflow in 32 bits.
  const int64_t n = _powerInt;
  return n >= 0 ? PositivePower(x, n) : 1.0f / PositivePower(x, -n);
}

float FunctionOfX::Run(float forX) const {
  float sum = 0;
  for (const std::optional<FunctionSegment>& segment : _segments)
    if (segment) sum += segment->_multiplier * segment->Term(forX);
  return sum;
}

std::string FunctionOfX::MakeFunctionDescriptionString(std::vector<std::optional<FunctionSegment>>& segments) {
  if (segments.empty()) return "0";
  std::stable_sort(segments.begin(), segments.end(), [](const auto& a, const auto& b) {
    if (!a || !b) return a.has_value() && !b.has_value();  // absent ones last
    return a->Power() > b->Power();
  });
  std::string text;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (!segments[i]) continue;
    const FunctionSegment& s = *segments[i];
    const double power = s.Power();
    // A negative multiplier brings its own minus sign from NumberText, so only the others need a
    // plus: 2, -1 and 5 for powers 2, 1 and 0 give "2x^2 -1x + 5".
    if (i > 0 && s._multiplier >= 0) text += "+ ";
    if (s._multiplier != 1 || power == 0) text += NumberText(s._multiplier);
    if (power != 0) {
      text += "x";
      if (power != 1) {
        text += '^';
        text += s._doUsePowerFloat ? NumberText(s._powerFloat) : std::to_string(s._powerInt);
      }
    }
    if (i + 1 < segments.size()) text += " ";
  }
  return text;
}
