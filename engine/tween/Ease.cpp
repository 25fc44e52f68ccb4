/*
 * Turns tween progress into eased progress, and maps curves to their names and back. Evaluate is
 * the way in: it widens progress to double, settles the default overshoot or amplitude, picks the
 * formula and narrows the result to float. The polynomial, elastic, back and bounce families go
 * through shared helpers, while the sine, exponential and circular curves are written in place. No
 * state is kept between calls, and progress is not clamped up front.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/text/AsciiText.h"

namespace engine {

namespace {
constexpr double PI = std::numbers::pi;

// Four parabolas of equal steepness, each shifted to its own lowest point and raised so that
// neighbours meet at 1. For t = 0.5 the second one applies: t becomes -0.04545, and 7.5625 *
// 0.002066 + 0.75 gives 0.765625.
double OutBounce(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

// Amplitude below 1 falls back to 1 with a quarter-period phase, as the
// published elastic equations do.
void ElasticShape(double amplitude, double period, double& a, double& s) {
  if (amplitude < 1) {
    a = 1;
    s = period / 4;
  } else {
    a = amplitude;
    // asin needs 1 / a to be at most 1, which the branch above ensures. This phase makes a * sin(2
    // * PI * s / period) equal 1, so the out curve starts at 0.
    s = period / (2 * PI) * std::asin(1 / a);
  }
}

double Elastic(Ease ease, double t, double amplitude, double period) {
  // The ends are returned exactly, since the decaying power of two never reaches zero and would
  // leave a small residue.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // A zero, negative or NaN period selects the default.
  const double p = period > 0 ? period : (ease == Ease::InOutElastic ? 0.3 * 1.5 : 0.3);
  double a, s;
  ElasticShape(amplitude, p, a, s);
  switch (ease) {
    case Ease::InElastic: {
      const double u = t - 1;
      return -(a * std::pow(2, 10 * u) * std::sin((u - s) * (2 * PI) / p));
    }
    case Ease::OutElastic: return a * std::pow(2, -10 * t) * std::sin((t - s) * (2 * PI) / p) + 1;
    default: {
      const double u = t * 2 - 1;
      // u runs from -1 to 1 and both halves give 0.5 at u = 0, so the curve has no jump in the
      // middle.
      if (u < 0) return -0.5 * (a * std::pow(2, 10 * u) * std::sin((u - s) * (2 * PI) / p));
      return a * std::pow(2, -10 * u) * std::sin((u - s) * (2 * PI) / p) * 0.5 + 1;
    }
  }
}

double Back(Ease ease, double t, double s) {
  switch (ease) {
    // Negative until t reaches s / (s + 1), about 0.63 for an overshoot of 1.70158; this is the
    // pull backward.
    case Ease::InBack: return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
      const double u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    default: {
      // Each half is drawn at half height, so the larger factor keeps the dip near 0.1, as in
      // InBack.
      const double k = s * 1.525;
      double u = t * 2;
      if (u < 1) return 0.5 * (u * u * ((k + 1) * u - k));
      u -= 2;
      return 0.5 * (u * u * ((k + 1) * u + k) + 2);
    }
  }
}

double Power(double t, int power, int kind) {  // kind: 0 in, 1 out, 2 in-out
  switch (kind) {
    case 0: return std::pow(t, power);
    case 1: return 1 - std::pow(1 - t, power);
    default:
      // The factor brings the first half to 0.5 at t = 0.5; for power 2, t = 0.25 gives 2 * 0.0625
      // = 0.125.
      if (t < 0.5) return std::pow(2, power - 1) * std::pow(t, power);
      return 1 - std::pow(-2 * t + 2, power) / 2;
  }
}
}  // namespace

float Evaluate(Ease ease, float tf, float parameter, float period) {
  const double t = tf;
  const bool elastic = ease == Ease::InElastic || ease == Ease::OutElastic || ease == Ease::InOutElastic;
  // NaN compares unequal even to itself, hence isnan. An explicit 0 is kept, giving a Back curve
  // without overshoot.
  const float overshootOrAmplitude =
      std::isnan(parameter) ? (elastic ? EASE_DEFAULT_AMPLITUDE : EASE_DEFAULT_OVERSHOOT) : parameter;
  switch (ease) {
    case Ease::Linear: return tf;
    case Ease::InSine: return static_cast<float>(1 - std::cos(t * PI / 2));
    case Ease::OutSine: return static_cast<float>(std::sin(t * PI / 2));
    case Ease::InOutSine: return static_cast<float>(-0.5 * (std::cos(PI * t) - 1));
    case Ease::InQuad: return static_cast<float>(Power(t, 2, 0));
    case Ease::OutQuad: return static_cast<float>(Power(t, 2, 1));
    case Ease::InOutQuad: return static_cast<float>(Power(t, 2, 2));
    case Ease::InCubic: return static_cast<float>(Power(t, 3, 0));
    case Ease::OutCubic: return static_cast<float>(Power(t, 3, 1));
    case Ease::InOutCubic: return static_cast<float>(Power(t, 3, 2));
    case Ease::InQuart: return static_cast<float>(Power(t, 4, 0));
    case Ease::OutQuart: return static_cast<float>(Power(t, 4, 1));
    case Ease::InOutQuart: return static_cast<float>(Power(t, 4, 2));
    case Ease::InQuint: return static_cast<float>(Power(t, 5, 0));
    case Ease::OutQuint: return static_cast<float>(Power(t, 5, 1));
    case Ease::InOutQuint: return static_cast<float>(Power(t, 5, 2));
    case Ease::InExpo: return t <= 0 ? 0.0f : static_cast<float>(std::pow(2, 10 * (t - 1)));
    case Ease::OutExpo: return t >= 1 ? 1.0f : static_cast<float>(1 - std::pow(2, -10 * t));
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      if (t < 0.5) return static_cast<float>(0.5 * std::pow(2, 10 * (2 * t - 1)));
      return static_cast<float>(0.5 * (2 - std::pow(2, -10 * (2 * t - 1))));
    // The max keeps sqrt from returning NaN when t lies outside [0, 1].
    case Ease::InCirc: return static_cast<float>(1 - std::sqrt(std::max(0.0, 1 - t * t)));
    case Ease::OutCirc: return static_cast<float>(std::sqrt(std::max(0.0, 1 - (t - 1) * (t - 1))));
    case Ease::InOutCirc: {
      const double u = t * 2;
      if (u < 1) return static_cast<float>(-0.5 * (std::sqrt(std::max(0.0, 1 - u * u)) - 1));
      return static_cast<float>(0.5 * (std::sqrt(std::max(0.0, 1 - (u - 2) * (u - 2))) + 1));
    }
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic: return static_cast<float>(Elastic(ease, t, overshootOrAmplitude, period));
    case Ease::InBack:
    case Ease::OutBack:
    case Ease::InOutBack: return static_cast<float>(Back(ease, t, overshootOrAmplitude));
    case Ease::InBounce: return static_cast<float>(1 - OutBounce(1 - t));
    case Ease::OutBounce: return static_cast<float>(OutBounce(t));
    case Ease::InOutBounce:
      if (t < 0.5) return static_cast<float>((1 - OutBounce(1 - 2 * t)) * 0.5);
      return static_cast<float>(OutBounce(2 * t - 1) * 0.5 + 0.5);
  }
  return tf;
}

namespace {
// Indexed by the enum's value, so the order must match Ease. A missing entry would be a null
// pointer, which ParseEase cannot compare.
constexpr const char* NAMES[EASE_COUNT] = {
    "Linear",     "InSine",     "OutSine",      "InOutSine",  "InQuad",     "OutQuad",      "InOutQuad",
    "InCubic",    "OutCubic",   "InOutCubic",   "InQuart",    "OutQuart",   "InOutQuart",   "InQuint",
    "OutQuint",   "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",
    "InOutCirc",  "InElastic",  "OutElastic",   "InOutElastic", "InBack",   "OutBack",      "InOutBack",
    "InBounce",   "OutBounce",  "InOutBounce",
};

}  // namespace

const char* EaseName(Ease ease) {
  const int i = static_cast<int>(ease);
  return i >= 0 && i < EASE_COUNT ? NAMES[i] : "?";
}

// Leaves `out` untouched when no name matches.
bool ParseEase(std::string_view name, Ease& out) {
  for (int i = 0; i < EASE_COUNT; ++i) {
    if (text::EqualsIgnoreCase(name, NAMES[i])) {
      out = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

}  // namespace engine
