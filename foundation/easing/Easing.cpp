/*
 * Turns a time within a duration into an eased fraction and blends two values by it. CalculateTime
 * picks the curve, and the Ease overloads apply its fraction to numbers, vectors, colours and
 * rotations. The Wave overloads go through WaveOf, which has WaveTransformTime fold the time into
 * one half period and then hands the rewritten time and duration to the matching Ease. Nothing is
 * kept between calls, so a result depends on the arguments alone.
 */
#include "foundation/easing/Easing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/reflect/TypeInfo.h"

// Content names a curve by its member name or stores its number.
ENGINE_REGISTER_ENUM(Easing::EaseType,
                     {{"Linear", 0}, {"EaseIn", 1}, {"EaseOut", 2}, {"EaseInOut", 3}, {"EaseInSine", 4},
                      {"EaseOutSine", 5}, {"EaseInOutSine", 6}, {"EaseInExpo", 7}, {"EaseOutExpo", 8},
                      {"EaseInOutExpo", 9}, {"EaseInCircle", 10}, {"EaseOutCircle", 11}, {"EaseInOutCircle", 12},
                      {"EaseInElastic", 13}, {"EaseOutElastic", 14}, {"EaseInOutElastic", 15},
                      {"EaseInBack", 16}, {"EaseOutBack", 17}, {"EaseInOutBack", 18}, {"EaseInBounce", 19},
                      {"EaseOutBounce", 20}, {"EaseInOutBounce", 21}});

namespace {

constexpr float PI = 3.1415927f;
constexpr float HALF_PI = 1.5707964f;
constexpr float TWO_PI = 6.2831855f;
// The back curve t * t * (2.70158 * t - 1.70158) is lowest near t = 0.42, at about -0.1, which is
// its dip before the start. The second constant must stay one above the first, or the curve would
// not reach 1 at t = 1.
constexpr float BACK = 1.70158f;
constexpr float BACK_PLUS_ONE = 2.70158f;
constexpr float BACK_IN_OUT = 2.5949094f;  // 1.70158 * 1.525
constexpr float BACK_IN_OUT_PLUS_ONE = 3.5949094f;

// The platform's approximate equality of floats.
bool Approximately(float a, float b) {
  // The tolerance is a millionth of the larger magnitude, so against 0 it shrinks with the other
  // value and only the tiny floor allows a match. A time of 0.0001 is therefore not taken for 0.
  const float tolerance =
      std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8.0f);
  return std::fabs(b - a) < tolerance;
}

float Pow2(float x) { return std::pow(2.0f, x); }

float Clamp01(float f) {
  if (f < 0.0f) return 0.0f;
  if (f > 1.0f) return 1.0f;
  return f;
}

// A duration with no time inside it: the end, or the start before time 0.
bool IsEmptyDuration(float duration) { return !(duration > 0.0f); }
float EmptyDurationFraction(float time) { return time < 0.0f ? 0.0f : 1.0f; }

using EaseType = Easing::EaseType;

}  // namespace

// Four parabolas of equal steepness meet at height 1, because 7.5625 is 2.75 squared. Halfway
// through, u = 0.5 falls in the second piece: 0.5 - 1.5 / 2.75 is about -0.04545, which gives
// 0.015625 + 0.75 = 0.765625.
float Easing::EaseOutBounce(float time, float duration) {
  if (IsEmptyDuration(duration)) return EmptyDurationFraction(time);
  float u = time / duration;
  if (u < 1.0f / 2.75f) return 7.5625f * u * u;
  if (u < 2.0f / 2.75f) {
    u -= 1.5f / 2.75f;
    return 7.5625f * u * u + 0.75f;
  }
  if (u < 2.5f / 2.75f) {
    u -= 2.25f / 2.75f;
    return 7.5625f * u * u + 0.9375f;
  }
  u -= 2.625f / 2.75f;
  return 7.5625f * u * u + 0.984375f;
}

float Easing::EaseInBounce(float time, float duration) {
  // This test cannot be left to EaseOutBounce: for time 0 and duration 0 the mirroring below would
  // turn its 1 into 0, while an empty duration has to give the end.
  if (IsEmptyDuration(duration)) return EmptyDurationFraction(time);
  return 1.0f - EaseOutBounce(duration - time, duration);
}

float Easing::CalculateTime(EaseType easing, float time, float duration) {
  if (IsEmptyDuration(duration)) return EmptyDurationFraction(time);
  // t runs from 0 to 1 over the duration and h from 0 to 2, so the in-out curves change halves at
  // h = 1, where both formulas give 0.5.
  const float t = time / duration;
  const float h = time / (0.5f * duration);
  switch (easing) {
    case EaseType::Linear: return t;
    case EaseType::EaseIn: return t * t;
    case EaseType::EaseOut: return -t * (t - 2.0f);
    case EaseType::EaseInOut:
      if (h < 1.0f) return 0.5f * h * h;
      return -0.5f * ((h - 1.0f) * (h - 3.0f) - 1.0f);
    case EaseType::EaseInSine: return 1.0f - std::cos(t * HALF_PI);
    case EaseType::EaseOutSine: return std::sin(t * HALF_PI);
    case EaseType::EaseInOutSine: return -0.5f * (std::cos(PI * t) - 1.0f);
    case EaseType::EaseInExpo:
      // The power alone would start at 2^-10, about 0.001, instead of 0; the exponential ease-out
      // has the same gap at its end.
      if (Approximately(time, 0.0f)) return 0.0f;
      return Pow2(10.0f * (t - 1.0f));
    case EaseType::EaseOutExpo:
      if (Approximately(duration, time)) return 1.0f;
      return 1.0f - Pow2(-10.0f * t);
    case EaseType::EaseInOutExpo:
      if (Approximately(time, 0.0f)) return 0.0f;
      if (Approximately(duration, time)) return 1.0f;
      if (h < 1.0f) return 0.5f * Pow2(10.0f * (h - 1.0f));
      return 0.5f * (2.0f - Pow2(-10.0f * (h - 1.0f)));
    // The root is real only while t lies between -1 and 1.
    case EaseType::EaseInCircle: return -(std::sqrt(1.0f - t * t) - 1.0f);
    case EaseType::EaseOutCircle: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case EaseType::EaseInOutCircle:
      if (h < 1.0f) return -0.5f * (std::sqrt(1.0f - h * h) - 1.0f);
      return 0.5f * (std::sqrt(1.0f - (h - 2.0f) * (h - 2.0f)) + 1.0f);
    case EaseType::EaseInElastic: {
      if (Approximately(time, 0.0f)) return 0.0f;
      if (Approximately(t, 1.0f)) return 1.0f;
      const float p = 0.3f * duration;
      // The duration cancels out of the angle. The quarter period shift puts the sine at -1 when t
      // = 1, so the swing grows into the end value.
      return -Pow2(10.0f * (t - 1.0f)) * std::sin(((t - 1.0f) * duration - p / 4.0f) * TWO_PI / p);
    }
    case EaseType::EaseOutElastic: {
      if (Approximately(time, 0.0f)) return 0.0f;
      // Without this the curve would end near 1.0005, since the decaying swing is still 2^-10 *
      // 0.5 there.
      if (Approximately(t, 1.0f)) return 1.0f;
      const float p = 0.3f * duration;
      return Pow2(-10.0f * t) * std::sin((t * duration - p / 4.0f) * TWO_PI / p) + 1.0f;
    }
    case EaseType::EaseInOutElastic: {
      if (Approximately(time, 0.0f)) return 0.0f;
      if (Approximately(h, 2.0f)) return 1.0f;
      const float p = 0.45f * duration;
      // At h = 1 the angle is a quarter turn below zero, so the sine is -1 and both halves give
      // 0.5.
      const float a = ((h - 1.0f) * duration - p / 4.0f) * TWO_PI / p;
      if (h < 1.0f) return -0.5f * Pow2(10.0f * (h - 1.0f)) * std::sin(a);
      return 0.5f * Pow2(-10.0f * (h - 1.0f)) * std::sin(a) + 1.0f;
    }
    case EaseType::EaseInBack: return t * t * (BACK_PLUS_ONE * t - BACK);
    case EaseType::EaseOutBack: {
      const float u = t - 1.0f;
      return u * u * (BACK_PLUS_ONE * u + BACK) + 1.0f;
    }
    case EaseType::EaseInOutBack:
      if (h < 1.0f) return 0.5f * h * h * (BACK_IN_OUT_PLUS_ONE * h - BACK_IN_OUT);
      return 0.5f * ((h - 2.0f) * (h - 2.0f) * (BACK_IN_OUT_PLUS_ONE * (h - 2.0f) + BACK_IN_OUT) + 2.0f);
    case EaseType::EaseInBounce: return EaseInBounce(time, duration);
    case EaseType::EaseOutBounce: return EaseOutBounce(time, duration);
    case EaseType::EaseInOutBounce:
      // Each half plays a whole bounce at double speed and half height. At a quarter of the
      // duration this is 0.5 * (1 - 0.765625), about 0.117.
      if (time < 0.5f * duration) return 0.5f * (1.0f - EaseOutBounce(duration - 2.0f * time, duration));
      return 0.5f * EaseOutBounce(2.0f * time - duration, duration) + 0.5f;
  }
  return t;  // any other number eases as Linear
}

float Easing::Ease(EaseType easing, float time, float duration, float start, float end) {
  return start + (end - start) * CalculateTime(easing, time, duration);
}

engine::Vector2 Easing::Ease(EaseType easing, float time, float duration, const engine::Vector2& start,
                             const engine::Vector2& end) {
  return start + (end - start) * CalculateTime(easing, time, duration);
}

engine::Vector3 Easing::Ease(EaseType easing, float time, float duration, const engine::Vector3& start,
                             const engine::Vector3& end) {
  return start + (end - start) * CalculateTime(easing, time, duration);
}

engine::Vector4 Easing::Ease(EaseType easing, float time, float duration, const engine::Vector4& start,
                             const engine::Vector4& end) {
  return start + (end - start) * CalculateTime(easing, time, duration);
}

engine::Color Easing::Ease(EaseType easing, float time, float duration, const engine::Color& start,
                           const engine::Color& end) {
  // Where a back or elastic curve leaves the range, the colour holds at the start or the end until
  // the curve returns.
  const float f = Clamp01(CalculateTime(easing, time, duration));
  return {start.r + (end.r - start.r) * f, start.g + (end.g - start.g) * f, start.b + (end.b - start.b) * f,
          start.a + (end.a - start.a) * f};
}

engine::Quaternion Easing::Ease(EaseType easing, float time, float duration, const engine::Quaternion& start,
                                const engine::Quaternion& end) {
  // glm::slerp turns along the shorter of the two arcs between the rotations.
  return glm::slerp(start, end, Clamp01(CalculateTime(easing, time, duration)));
}

float Easing::FadeMultiplier(FadeType fade, float time, float duration) {
  if (IsEmptyDuration(duration)) {
    const float t = EmptyDurationFraction(time);
    switch (fade) {
      case FadeType::In: return t;
      case FadeType::Out: return 1.0f - t;
      // t is either 0 or 1 here, and both give 0.
      case FadeType::InOut: return t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
      default: return 1.0f;
    }
  }
  switch (fade) {
    case FadeType::In: return time / duration;
    case FadeType::Out: return 1.0f - time / duration;
    case FadeType::InOut:
      // The envelope rises to 1 at half the duration and falls back to 0; at a quarter and at
      // three quarters it is 0.5.
      if (2.0f * time < duration) return 2.0f * time / duration;
      return 2.0f - 2.0f * time / duration;
    default: return 1.0f;
  }
}

void Easing::WaveTransformTime(float& time, float& duration, int cycles, FadeType fade) {
  // The envelope must be read before time and duration are overwritten, as it spans the whole wave
  // and not one cycle.
  const float m = FadeMultiplier(fade, time, duration);
  const float period = cycles >= 1 ? duration / static_cast<float>(cycles) : 0.0f;
  if (!(period > 0.0f) || !std::isfinite(period) || !std::isfinite(time)) {
    // No period to fold the time into: the wave rests at its start.
    time = 0.0f;
    // The duration must be positive here: time 0 in an empty duration would ease to the end
    // instead of the start.
    duration = 1.0f;
    return;
  }
  // The remainder of the period, computed exactly; a subtraction loop would
  // never end once the period is below the time's precision.
  if (time >= period) time = std::fmod(time, period);
  // The second half of a cycle runs backwards. With duration 4, 2 cycles and time 3.5, the period
  // is 2, the remainder 1.5 becomes 0.5, and the duration becomes 1: halfway back to the start.
  if (time > period / 2.0f) time = period - time;
  duration = period / 2.0f;
  // The envelope scales the time and not the height, so the curve shapes the fade as well. A
  // factor of 0.5 at a crest takes EaseIn to 0.25 of the way to the maximum.
  time = m * time;
}

namespace {
// Time and duration are taken by value because WaveTransformTime rewrites them in place.
template <typename V>
V WaveOf(EaseType easing, float time, float duration, const V& start, const V& max, int cycles,
         Easing::FadeType fade) {
  Easing::WaveTransformTime(time, duration, cycles, fade);
  return Easing::Ease(easing, time, duration, start, max);
}
}  // namespace

float Easing::Wave(EaseType easing, float time, float duration, float start, float max, int cycles, FadeType fade) {
  return WaveOf(easing, time, duration, start, max, cycles, fade);
}

engine::Vector2 Easing::Wave(EaseType easing, float time, float duration, const engine::Vector2& start,
                             const engine::Vector2& max, int cycles, FadeType fade) {
  return WaveOf(easing, time, duration, start, max, cycles, fade);
}

engine::Vector3 Easing::Wave(EaseType easing, float time, float duration, const engine::Vector3& start,
                             const engine::Vector3& max, int cycles, FadeType fade) {
  return WaveOf(easing, time, duration, start, max, cycles, fade);
}

engine::Vector4 Easing::Wave(EaseType easing, float time, float duration, const engine::Vector4& start,
                             const engine::Vector4& max, int cycles, FadeType fade) {
  return WaveOf(easing, time, duration, start, max, cycles, fade);
}

// The colour form of Ease limits the fraction, so a wave with an overshooting curve still stops at
// `max`.
engine::Color Easing::Wave(EaseType easing, float time, float duration, const engine::Color& start,
                           const engine::Color& max, int cycles, FadeType fade) {
  return WaveOf(easing, time, duration, start, max, cycles, fade);
}
