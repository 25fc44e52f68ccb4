/*
 * Declares one set of easing curves in two forms: as static functions to call directly, and as
 * callables picked at run time by a number. A caller takes an Ease member, asks for the curve and,
 * if it needs the slope, for the derivative with the same member, then calls both with the same
 * start, end and value. No object or stored state is involved, so progress is the caller's to keep
 * and pass in. A new curve needs an enumerator, a function, its D partner and an entry in both
 * selectors.
 */
#pragma once

#include <cstdint>
#include <functional>

// A second set of easing curves over a normalised progress `value` (0 to 1)
// from `start` to `end`, each with its derivative (the function of the same
// name with D appended). The derivatives are the true rates of change with
// respect to `value`, also for the in-out curves that split at the midpoint
// and for the limited Linear and Spring curves (0 outside 0..1, where the
// curve is flat).
class EasingFunction {
 public:
  // The members carry the same names as the static functions below, so the enum has to be scoped:
  // Ease::EaseInQuad is the number, EasingFunction::EaseInQuad the curve. Up to 20 the numbers run
  // in threes (in, out, in-out), so EaseOutCubic is 4 = 3 * 1 + 1. Linear and Spring stand alone
  // at 21 and 22, which shifts the later threes to start at 23, 26 and 29; arithmetic on the
  // number must allow for that. Because the underlying type is fixed, any int32_t can be cast to
  // Ease, including numbers that have no member.
  enum class Ease : int32_t {
    EaseInQuad = 0,
    EaseOutQuad = 1,
    EaseInOutQuad = 2,
    EaseInCubic = 3,
    EaseOutCubic = 4,
    EaseInOutCubic = 5,
    EaseInQuart = 6,
    EaseOutQuart = 7,
    EaseInOutQuart = 8,
    EaseInQuint = 9,
    EaseOutQuint = 10,
    EaseInOutQuint = 11,
    EaseInSine = 12,
    EaseOutSine = 13,
    EaseInOutSine = 14,
    EaseInExpo = 15,
    EaseOutExpo = 16,
    EaseInOutExpo = 17,
    EaseInCirc = 18,
    EaseOutCirc = 19,
    EaseInOutCirc = 20,
    Linear = 21,
    Spring = 22,
    EaseInBounce = 23,
    EaseOutBounce = 24,
    EaseInOutBounce = 25,
    EaseInBack = 26,
    EaseOutBack = 27,
    EaseInOutBack = 28,
    EaseInElastic = 29,
    EaseOutElastic = 30,
    EaseInOutElastic = 31,
  };

  // A curve or a derivative: (start, end, value) -> float.
  using Function = std::function<float(float start, float end, float value)>;

  // The natural logarithm of 2 as a float. It is the factor that comes out when a power of two is
  // differentiated: the slope of 2^(10x) is 10 * ln 2 * 2^(10x).
  static constexpr float NATURAL_LOG_OF_2 = 0.6931471824645996f;

  // A new callable for the member's curve or derivative; empty for a number
  // outside 0..31.
  static Function GetEasingFunction(Ease easingFunction);
  // Test the result before use when the number comes from data: calling an empty std::function
  // throws std::bad_function_call.
  static Function GetEasingFunctionDerivative(Ease easingFunction);

  // All curves share this one signature, which is what lets each be held in a Function. The three
  // parameters are all floats, so swapped arguments compile without a warning and simply give
  // another curve.
  static float EaseInQuad(float start, float end, float value);
  static float EaseOutQuad(float start, float end, float value);
  static float EaseInOutQuad(float start, float end, float value);
  static float EaseInCubic(float start, float end, float value);
  static float EaseOutCubic(float start, float end, float value);
  static float EaseInOutCubic(float start, float end, float value);
  static float EaseInQuart(float start, float end, float value);
  static float EaseOutQuart(float start, float end, float value);
  static float EaseInOutQuart(float start, float end, float value);
  static float EaseInQuint(float start, float end, float value);
  static float EaseOutQuint(float start, float end, float value);
  static float EaseInOutQuint(float start, float end, float value);
  static float EaseInSine(float start, float end, float value);
  static float EaseOutSine(float start, float end, float value);
  static float EaseInOutSine(float start, float end, float value);
  static float EaseInExpo(float start, float end, float value);
  static float EaseOutExpo(float start, float end, float value);
  static float EaseInOutExpo(float start, float end, float value);
  static float EaseInCirc(float start, float end, float value);
  static float EaseOutCirc(float start, float end, float value);
  static float EaseInOutCirc(float start, float end, float value);
  static float Linear(float start, float end, float value);
  static float Spring(float start, float end, float value);
  static float EaseInBounce(float start, float end, float value);
  static float EaseOutBounce(float start, float end, float value);
  static float EaseInOutBounce(float start, float end, float value);
  static float EaseInBack(float start, float end, float value);
  static float EaseOutBack(float start, float end, float value);
  static float EaseInOutBack(float start, float end, float value);
  static float EaseInElastic(float start, float end, float value);
  static float EaseOutElastic(float start, float end, float value);
  static float EaseInOutElastic(float start, float end, float value);

  // Each derivative takes the same arguments as its curve, since the slope depends on the range as
  // well as on the progress. A change to a curve's formula, or to the point where it splits, has
  // to be repeated here or the two drift apart.
  static float EaseInQuadD(float start, float end, float value);
  static float EaseOutQuadD(float start, float end, float value);
  static float EaseInOutQuadD(float start, float end, float value);
  static float EaseInCubicD(float start, float end, float value);
  static float EaseOutCubicD(float start, float end, float value);
  static float EaseInOutCubicD(float start, float end, float value);
  static float EaseInQuartD(float start, float end, float value);
  static float EaseOutQuartD(float start, float end, float value);
  static float EaseInOutQuartD(float start, float end, float value);
  static float EaseInQuintD(float start, float end, float value);
  static float EaseOutQuintD(float start, float end, float value);
  static float EaseInOutQuintD(float start, float end, float value);
  static float EaseInSineD(float start, float end, float value);
  static float EaseOutSineD(float start, float end, float value);
  static float EaseInOutSineD(float start, float end, float value);
  static float EaseInExpoD(float start, float end, float value);
  static float EaseOutExpoD(float start, float end, float value);
  static float EaseInOutExpoD(float start, float end, float value);
  static float EaseInCircD(float start, float end, float value);
  static float EaseOutCircD(float start, float end, float value);
  static float EaseInOutCircD(float start, float end, float value);
  // Between 0 and 1 the slope is the constant end - start, so 2 to 10 gives 8. That is per unit of
  // value, not per second: if value runs from 0 to 1 in 2 seconds, the speed is 8 / 2 = 4 per
  // second.
  static float LinearD(float start, float end, float value);
  static float SpringD(float start, float end, float value);
  static float EaseInBounceD(float start, float end, float value);
  static float EaseOutBounceD(float start, float end, float value);
  static float EaseInOutBounceD(float start, float end, float value);
  static float EaseInBackD(float start, float end, float value);
  static float EaseOutBackD(float start, float end, float value);
  static float EaseInOutBackD(float start, float end, float value);
  static float EaseInElasticD(float start, float end, float value);
  static float EaseOutElasticD(float start, float end, float value);
  static float EaseInOutElasticD(float start, float end, float value);
};
