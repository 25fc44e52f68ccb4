/*
 * Computes easing curves as plain functions of a start, an end and a progress value v, together
 * with the slope of each curve in v. Each curve scales a unit shape by end - start, so a slope
 * depends on start and end only through their difference. Two tables in the same order hold the
 * curves and the slopes, and the getters at the end pick from them by the number of an Ease value.
 * A change to a curve's formula has to be repeated in its slope function, because the two are
 * written out separately. Most curves do not limit v.
 */
#include "foundation/easing/EasingFunction.h"

#include <array>
#include <cmath>

namespace {

constexpr float PI = 3.1415927f;
constexpr float HALF_PI = 1.5707964f;
constexpr float TWO_PI = 6.2831855f;
// The slope of 2^x is LN2 * 2^x, which is why this factor appears in the exponential and elastic
// slopes.
constexpr float LN2 = EasingFunction::NATURAL_LOG_OF_2;
constexpr float BACK = 1.70158f;
constexpr float BACK_PLUS_ONE = 2.70158f;
constexpr float BACK_IN_OUT = 2.5949094f;
constexpr float BACK_IN_OUT_PLUS_ONE = 3.5949094f;
constexpr float ELASTIC_PERIOD = 0.3f;
constexpr float ELASTIC_SHIFT = 0.075f;  // a quarter of the period

float Pow2(float x) { return std::pow(2.0f, x); }
float Sq(float x) { return x * x; }
float Cube(float x) { return x * x * x; }
// An even power drops the sign of x, while Pow5 and Cube keep it. The quartic ease-out therefore
// subtracts its power of v - 1, where the cubic and quintic ones add theirs.
float Pow4(float x) { return Sq(Sq(x)); }
float Pow5(float x) { return Pow4(x) * x; }

float Clamp01(float v) {
  if (v < 0.0f) return 0.0f;
  if (v > 1.0f) return 1.0f;
  return v;
}

// The unit bounce: the piece of the curve that holds v, as the centre c and
// the height k of its parabola 7.5625 * (v - c)^2 + k.
struct BouncePiece {
  float c;
  float k;
};
// The curve and its slope both choose their piece here, so they change pieces at the same v. A
// boundary belongs to the later piece: at v = 1 / 2.75 the slope jumps from 5.5 to -2.75. Values
// below 0 use the first piece and values above 1 the last.
BouncePiece BounceAt(float v) {
  if (v < 1.0f / 2.75f) return {0.0f, 0.0f};
  if (v < 2.0f / 2.75f) return {1.5f / 2.75f, 0.75f};
  if (v < 2.5f / 2.75f) return {2.25f / 2.75f, 0.9375f};
  return {2.625f / 2.75f, 0.984375f};
}
// For v = 0.8 the third piece applies: 0.8 - 2.25 / 2.75 is about -0.01818, so the result is
// 0.0025 + 0.9375 = 0.94.
float Bounce(float v) {
  const BouncePiece p = BounceAt(v);
  return 7.5625f * Sq(v - p.c) + p.k;
}
float BounceSlope(float v) { return 2.0f * 7.5625f * (v - BounceAt(v).c); }

// At x = 0 the angle is a quarter turn below zero, where the sine is -1. The elastic curves rely
// on this to meet their resting value at full swing.
float ElasticAngle(float x) { return (x - ELASTIC_SHIFT) * TWO_PI / ELASTIC_PERIOD; }

}  // namespace

using EF = EasingFunction;

// --- Curves -------------------------------------------------------------------

float EF::EaseInQuad(float start, float end, float v) { return start + (end - start) * v * v; }

// The same as 1 - (1 - v)^2 of the range, so v = 0.5 is already at 0.75.
float EF::EaseOutQuad(float start, float end, float v) { return start - (end - start) * v * (v - 2.0f); }

float EF::EaseInOutQuad(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return start + 0.5f * d * u * u;
  // At u = 1 the bracket is -1, which continues from the first half at 0.5 of the range; v = 0.75
  // gives 0.875.
  return start - 0.5f * d * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}

float EF::EaseInCubic(float start, float end, float v) { return start + (end - start) * Cube(v); }

// v - 1 is negative inside the range, so its cube climbs from -1 to 0 and the added 1 lifts it to
// 0 to 1; v = 0.5 gives 0.875.
float EF::EaseOutCubic(float start, float end, float v) { return start + (end - start) * (Cube(v - 1.0f) + 1.0f); }

float EF::EaseInOutCubic(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return start + 0.5f * d * Cube(u);
  // Cube(u - 2) is -1 at the middle and 0 at the end, so the bracket runs from 1 to 2 and halving
  // it covers the upper half of the range.
  return start + 0.5f * d * (Cube(u - 2.0f) + 2.0f);
}

float EF::EaseInQuart(float start, float end, float v) { return start + (end - start) * Pow4(v); }

float EF::EaseOutQuart(float start, float end, float v) { return start - (end - start) * (Pow4(v - 1.0f) - 1.0f); }

float EF::EaseInOutQuart(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return start + 0.5f * d * Pow4(u);
  // The fourth power falls from 1 to 0 here, so the bracket runs from -1 to -2 and the subtraction
  // carries the curve from the middle to the end.
  return start - 0.5f * d * (Pow4(u - 2.0f) - 2.0f);
}

float EF::EaseInQuint(float start, float end, float v) { return start + (end - start) * Pow5(v); }

float EF::EaseOutQuint(float start, float end, float v) { return start + (end - start) * (Pow5(v - 1.0f) + 1.0f); }

float EF::EaseInOutQuint(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return start + 0.5f * d * Pow5(u);
  return start + 0.5f * d * (Pow5(u - 2.0f) + 2.0f);
}

float EF::EaseInSine(float start, float end, float v) {
  const float d = end - start;
  return start + d - d * std::cos(v * HALF_PI);
}

float EF::EaseOutSine(float start, float end, float v) { return start + (end - start) * std::sin(v * HALF_PI); }

float EF::EaseInOutSine(float start, float end, float v) {
  return start - 0.5f * (end - start) * (std::cos(PI * v) - 1.0f);
}

// The ends are not pinned: v = 0 gives start plus 1/1024 of the range, unlike the exponential
// ease-in of Easing, which returns 0 there.
float EF::EaseInExpo(float start, float end, float v) { return start + (end - start) * Pow2(10.0f * (v - 1.0f)); }

float EF::EaseOutExpo(float start, float end, float v) { return start + (end - start) * (1.0f - Pow2(-10.0f * v)); }

// The halves meet at 0.5 of the range, and each outer end stays 1/2048 of the range away from
// start or end.
float EF::EaseInOutExpo(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return start + 0.5f * d * Pow2(10.0f * (u - 1.0f));
  return start + 0.5f * d * (2.0f - Pow2(-10.0f * (u - 1.0f)));
}

float EF::EaseInCirc(float start, float end, float v) {
  // The root is real only while v lies between -1 and 1; the ease-out form needs v between 0 and
  // 2.
  return start - (end - start) * (std::sqrt(1.0f - v * v) - 1.0f);
}

float EF::EaseOutCirc(float start, float end, float v) {
  return start + (end - start) * std::sqrt(1.0f - Sq(v - 1.0f));
}

float EF::EaseInOutCirc(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return start - 0.5f * d * (std::sqrt(1.0f - u * u) - 1.0f);
  return start + 0.5f * d * (std::sqrt(1.0f - Sq(u - 2.0f)) + 1.0f);
}

float EF::Linear(float start, float end, float v) { return start + (end - start) * Clamp01(v); }

float EF::Spring(float start, float end, float v) {
  // The limit also protects the power below: a negative base with the exponent 2.2 would give NaN.
  const float c = Clamp01(v);
  const float theta = PI * c * (2.5f * Cube(c) + 0.2f);
  const float g = c + std::sin(theta) * std::pow(1.0f - c, 2.2f);
  // At c = 1 the swing vanishes and both factors are 1, so the spring ends on `end`; at c = 0 g is
  // 0, which gives `start`.
  return start + (end - start) * (1.0f + 1.2f * (1.0f - c)) * g;
}

float EF::EaseOutBounce(float start, float end, float v) { return start + (end - start) * Bounce(v); }

// The ease-out bounce played backwards and upside down. From 0 to 100 at v = 0.5 it gives 100 -
// 76.5625 = 23.4375.
float EF::EaseInBounce(float start, float end, float v) {
  const float d = end - start;
  return start + d - EaseOutBounce(0.0f, d, 1.0f - v);
}

float EF::EaseInOutBounce(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  // The inner call gets start 0, so it returns only a distance; start is added once, outside. From
  // 0 to 100 at v = 0.25 the result is 0.5 * (100 - 76.5625), about 11.72.
  if (v < 0.5f) return start + 0.5f * (d - EaseOutBounce(0.0f, d, 1.0f - u));
  return start + 0.5f * EaseOutBounce(0.0f, d, u - 1.0f) + 0.5f * d;
}

// Falls about a tenth of the range behind start near v = 0.42 before it turns towards end.
float EF::EaseInBack(float start, float end, float v) {
  return start + (end - start) * v * v * (BACK_PLUS_ONE * v - BACK);
}

float EF::EaseOutBack(float start, float end, float v) {
  const float w = v - 1.0f;
  return start + (end - start) * (w * w * (BACK_PLUS_ONE * w + BACK) + 1.0f);
}

float EF::EaseInOutBack(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  // The larger in-out constants make up for the halved height of each half; at u = 1 their
  // difference of 1 leaves 0.5 of the range.
  if (u < 1.0f) return start + 0.5f * d * u * u * (BACK_IN_OUT_PLUS_ONE * u - BACK_IN_OUT);
  const float w = u - 2.0f;
  return start + 0.5f * d * (w * w * (BACK_IN_OUT_PLUS_ONE * w + BACK_IN_OUT) + 2.0f);
}

float EF::EaseInElastic(float start, float end, float v) {
  const float d = end - start;
  // The formula would give about 0.0005 of the range below start here, so the exact start is
  // returned; the comparison is exact, so a v just beside 0 still takes the formula.
  if (v == 0.0f) return start;
  if (v == 1.0f) return start + d;
  return start - d * Pow2(10.0f * (v - 1.0f)) * std::sin(ElasticAngle(v - 1.0f));
}

float EF::EaseOutElastic(float start, float end, float v) {
  const float d = end - start;
  if (v == 0.0f) return start;
  // The swing has not fully died down at v = 1: without this the result would pass end by about
  // 0.0005 of the range.
  if (v == 1.0f) return start + d;
  return start + d + d * Pow2(-10.0f * v) * std::sin(ElasticAngle(v));
}

float EF::EaseInOutElastic(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (v == 0.0f) return start;
  if (u == 2.0f) return start + d;
  // The period stays 0.3 in units of u, while the in-out elastic curve of Easing uses 0.45, so the
  // two do not give the same values between their ends.
  const float a = ElasticAngle(u - 1.0f);
  if (u < 1.0f) return start - 0.5f * d * Pow2(10.0f * (u - 1.0f)) * std::sin(a);
  return start + d + 0.5f * d * Pow2(-10.0f * (u - 1.0f)) * std::sin(a);
}

// --- Derivatives with respect to value -------------------------------------------
// The in-out curves run their halves over u = 2 * value, so their slopes in
// value carry the factor 2 of the chain rule.

float EF::EaseInQuadD(float start, float end, float v) { return 2.0f * (end - start) * v; }

float EF::EaseOutQuadD(float start, float end, float v) {
  const float d = end - start;
  // The product rule on v * (v - 2), which comes to 2 * d * (1 - v): steepest at the start and 0
  // at v = 1.
  return -d * v - d * (v - 2.0f);
}

float EF::EaseInOutQuadD(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return 2.0f * d * u;
  // Both halves have the slope 2 * d at u = 1, so the speed does not jump in the middle.
  return 2.0f * d * (2.0f - u);
}

float EF::EaseInCubicD(float start, float end, float v) { return 3.0f * (end - start) * v * v; }

float EF::EaseOutCubicD(float start, float end, float v) { return 3.0f * (end - start) * Sq(v - 1.0f); }

float EF::EaseInOutCubicD(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return 3.0f * d * u * u;
  return 3.0f * d * Sq(u - 2.0f);
}

float EF::EaseInQuartD(float start, float end, float v) { return 4.0f * (end - start) * Cube(v); }

// The cube is negative inside the range, so the minus sign makes the slope point from start to
// end.
float EF::EaseOutQuartD(float start, float end, float v) { return -4.0f * (end - start) * Cube(v - 1.0f); }

float EF::EaseInOutQuartD(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return 4.0f * d * Cube(u);
  return -4.0f * d * Cube(u - 2.0f);
}

float EF::EaseInQuintD(float start, float end, float v) { return 5.0f * (end - start) * Pow4(v); }

float EF::EaseOutQuintD(float start, float end, float v) { return 5.0f * (end - start) * Pow4(v - 1.0f); }

float EF::EaseInOutQuintD(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return 5.0f * d * Pow4(u);
  return 5.0f * d * Pow4(u - 2.0f);
}

float EF::EaseInSineD(float start, float end, float v) { return 0.5f * PI * (end - start) * std::sin(v * HALF_PI); }

float EF::EaseOutSineD(float start, float end, float v) { return HALF_PI * (end - start) * std::cos(v * HALF_PI); }

float EF::EaseInOutSineD(float start, float end, float v) { return 0.5f * PI * (end - start) * std::sin(PI * v); }

float EF::EaseInExpoD(float start, float end, float v) {
  return 10.0f * LN2 * (end - start) * Pow2(10.0f * (v - 1.0f));
}

// The factor 5 goes with the extra 1 in the exponent, which doubles the power: together they are
// 10 * LN2 * 2^(-10 * v).
float EF::EaseOutExpoD(float start, float end, float v) { return 5.0f * LN2 * (end - start) * Pow2(1.0f - 10.0f * v); }

float EF::EaseInOutExpoD(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return 10.0f * LN2 * d * Pow2(10.0f * (u - 1.0f));
  // Dividing by the power is the same as negating its exponent, so the slope falls off as it rose
  // in the first half.
  return 10.0f * LN2 * d / Pow2(10.0f * (u - 1.0f));
}

// The arc turns vertical at v = 1: the root becomes 0 and the slope grows without bound. The
// ease-out form does so at v = 0 and the in-out form at v = 0.5.
float EF::EaseInCircD(float start, float end, float v) { return (end - start) * v / std::sqrt(1.0f - v * v); }

float EF::EaseOutCircD(float start, float end, float v) {
  return -(end - start) * (v - 1.0f) / std::sqrt(1.0f - Sq(v - 1.0f));
}

float EF::EaseInOutCircD(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  if (u < 1.0f) return d * u / std::sqrt(1.0f - u * u);
  return -d * (u - 2.0f) / std::sqrt(1.0f - Sq(u - 2.0f));
}

float EF::LinearD(float start, float end, float v) {
  if (v < 0.0f || v > 1.0f) return 0.0f;  // the curve is limited there
  return end - start;
}

float EF::SpringD(float start, float end, float v) {
  if (v < 0.0f || v > 1.0f) return 0.0f;  // the curve is limited there
  const float d = end - start;
  const float c = v;
  const float theta = PI * c * (2.5f * Cube(c) + 0.2f);
  // The product rule on c and 2.5 * c^3 + 0.2; the last term is c times the slope 7.5 * c^2.
  const float thetaSlope = PI * (2.5f * Cube(c) + 0.2f) + 7.5f * PI * Cube(c);
  const float g = c + std::sin(theta) * std::pow(1.0f - c, 2.2f);
  const float gSlope = 1.0f + std::cos(theta) * thetaSlope * std::pow(1.0f - c, 2.2f) -
                       2.2f * std::pow(1.0f - c, 1.2f) * std::sin(theta);
  // The product rule again, where -1.2 is the slope of the first factor. At v = 1 gSlope and g are
  // both 1, so the slope is -0.2 * d: the spring settles onto end from beyond it.
  return d * ((1.0f + 1.2f * (1.0f - c)) * gSlope - 1.2f * g);
}

float EF::EaseOutBounceD(float start, float end, float v) { return (end - start) * BounceSlope(v); }

// The curve subtracts a bounce of 1 - v, and the two sign changes cancel, so the slope is the
// ease-out slope read from the other side.
float EF::EaseInBounceD(float start, float end, float v) { return EaseOutBounceD(0.0f, end - start, 1.0f - v); }

float EF::EaseInOutBounceD(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  // No factor is needed: the half height of each bounce and its double speed cancel.
  if (v < 0.5f) return EaseOutBounceD(0.0f, d, 1.0f - u);
  return EaseOutBounceD(0.0f, d, u - 1.0f);
}

float EF::EaseInBackD(float start, float end, float v) {
  const float d = end - start;
  // The slope is negative until v is about 0.42, where the curve is at its lowest point, and
  // positive after it.
  return 3.0f * BACK_PLUS_ONE * d * v * v - 2.0f * BACK * d * v;
}

float EF::EaseOutBackD(float start, float end, float v) {
  const float w = v - 1.0f;
  return (end - start) * (BACK_PLUS_ONE * w * w + 2.0f * w * (BACK_PLUS_ONE * w + BACK));
}

float EF::EaseInOutBackD(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  // At u = 1 this and the second half both come to about 5.59 * d, so the halves join without a
  // kink.
  if (u < 1.0f) return 2.0f * (0.5f * BACK_IN_OUT_PLUS_ONE * d * u * u + d * u * (BACK_IN_OUT_PLUS_ONE * u - BACK_IN_OUT));
  const float w = u - 2.0f;
  return d * (BACK_IN_OUT_PLUS_ONE * w * w + 2.0f * w * (BACK_IN_OUT_PLUS_ONE * w + BACK_IN_OUT));
}

// The quarter period shift makes the ease-in an exact mirror of the ease-out, 1 - out(1 - v) for a
// unit range, so their slopes can share one formula.
float EF::EaseInElasticD(float start, float end, float v) { return EaseOutElasticD(start, end, 1.0f - v); }

float EF::EaseOutElasticD(float start, float end, float v) {
  const float d = end - start;
  const float w = ElasticAngle(v);
  // This is twice the decay 2^(-10 * v) of the curve, which is why the terms below carry PI and 5
  // where the chain rule gives 2 * PI and 10.
  const float e = Pow2(1.0f - 10.0f * v);
  return PI * d * e * std::cos(w) / ELASTIC_PERIOD - 5.0f * LN2 * d * e * std::sin(w);
}

float EF::EaseInOutElasticD(float start, float end, float v) {
  const float d = end - start;
  const float u = 2.0f * v;
  const float a = ElasticAngle(u - 1.0f);
  const float e = Pow2(10.0f * (u - 1.0f));
  if (u < 1.0f) return 2.0f * (-5.0f * LN2 * d * e * std::sin(a) - PI * d * e * std::cos(a) / ELASTIC_PERIOD);
  // e keeps growing past the middle, so the second half divides by it to get the decay. At u = 1
  // both halves give 10 * LN2 * d.
  return 2.0f * (PI * d * std::cos(a) / (ELASTIC_PERIOD * e) - 5.0f * LN2 * d * std::sin(a) / e);
}

// --- Selection --------------------------------------------------------------------

namespace {
using Raw = float (*)(float, float, float);

// The position of an entry is the number of the Ease value that selects it, so the order must
// follow that enum. It is not the numbering of Easing::EaseType: Linear is 21 here and 0 there. A
// list shorter than 32 would still compile and leave null pointers at its end.
constexpr std::array<Raw, 32> kCurves = {
    &EF::EaseInQuad,   &EF::EaseOutQuad,    &EF::EaseInOutQuad,   &EF::EaseInCubic,    &EF::EaseOutCubic,
    &EF::EaseInOutCubic, &EF::EaseInQuart,  &EF::EaseOutQuart,    &EF::EaseInOutQuart, &EF::EaseInQuint,
    &EF::EaseOutQuint, &EF::EaseInOutQuint, &EF::EaseInSine,      &EF::EaseOutSine,    &EF::EaseInOutSine,
    &EF::EaseInExpo,   &EF::EaseOutExpo,    &EF::EaseInOutExpo,   &EF::EaseInCirc,     &EF::EaseOutCirc,
    &EF::EaseInOutCirc, &EF::Linear,        &EF::Spring,          &EF::EaseInBounce,   &EF::EaseOutBounce,
    &EF::EaseInOutBounce, &EF::EaseInBack,  &EF::EaseOutBack,     &EF::EaseInOutBack,  &EF::EaseInElastic,
    &EF::EaseOutElastic, &EF::EaseInOutElastic,
};

// Keep this in step with kCurves entry by entry, or an Ease value would get the slope of another
// curve.
constexpr std::array<Raw, 32> kDerivatives = {
    &EF::EaseInQuadD,   &EF::EaseOutQuadD,    &EF::EaseInOutQuadD,   &EF::EaseInCubicD,    &EF::EaseOutCubicD,
    &EF::EaseInOutCubicD, &EF::EaseInQuartD,  &EF::EaseOutQuartD,    &EF::EaseInOutQuartD, &EF::EaseInQuintD,
    &EF::EaseOutQuintD, &EF::EaseInOutQuintD, &EF::EaseInSineD,      &EF::EaseOutSineD,    &EF::EaseInOutSineD,
    &EF::EaseInExpoD,   &EF::EaseOutExpoD,    &EF::EaseInOutExpoD,   &EF::EaseInCircD,     &EF::EaseOutCircD,
    &EF::EaseInOutCircD, &EF::LinearD,        &EF::SpringD,          &EF::EaseInBounceD,   &EF::EaseOutBounceD,
    &EF::EaseInOutBounceD, &EF::EaseInBackD,  &EF::EaseOutBackD,     &EF::EaseInOutBackD,  &EF::EaseInElasticD,
    &EF::EaseOutElasticD, &EF::EaseInOutElasticD,
};

EF::Function Select(const std::array<Raw, 32>& table, EF::Ease ease) {
  const auto index = static_cast<int32_t>(ease);
  // A number outside the table, negative ones included, gives a default-constructed Function
  // instead of falling back to a linear curve as Easing does.
  if (index < 0 || index >= static_cast<int32_t>(table.size())) return {};
  return EF::Function(table[static_cast<size_t>(index)]);
}
}  // namespace

EF::Function EF::GetEasingFunction(Ease easingFunction) { return Select(kCurves, easingFunction); }

EF::Function EF::GetEasingFunctionDerivative(Ease easingFunction) { return Select(kDerivatives, easingFunction); }
