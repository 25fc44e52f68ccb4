#pragma once

#include <cstdint>

#include "engine/math/Math.h"

// The framework's easing curves (Penner's equations): a curve chosen by an
// ease type eases a time within a duration between a start and an end, or
// runs a wave that goes from a start to a maximum and back.
//
// A duration of zero or less has no time inside it: the curves give the end
// (fraction 1), or the start (fraction 0) for a time before 0, never a
// division by zero.
class Easing {
 public:
  // The number is what editor data stores; numbers outside 0..21 ease as Linear.
  enum class EaseType : int32_t {
    Linear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
    EaseInSine = 4,
    EaseOutSine = 5,
    EaseInOutSine = 6,
    EaseInExpo = 7,
    EaseOutExpo = 8,
    EaseInOutExpo = 9,
    EaseInCircle = 10,
    EaseOutCircle = 11,
    EaseInOutCircle = 12,
    EaseInElastic = 13,
    EaseOutElastic = 14,
    EaseInOutElastic = 15,
    EaseInBack = 16,
    EaseOutBack = 17,
    EaseInOutBack = 18,
    EaseInBounce = 19,
    EaseOutBounce = 20,
    EaseInOutBounce = 21,
  };

  // The envelope of a wave.
  enum class FadeType : int32_t { None = 0, In = 1, Out = 2, InOut = 3 };

  Easing() = default;

  // The eased fraction: 0 at the start and 1 at the end for every curve.
  static float CalculateTime(EaseType easing, float time, float duration);

  // start + (end - start) * fraction, unclamped: back and elastic curves
  // overshoot, and times outside the duration extrapolate.
  static float Ease(EaseType easing, float time, float duration, float start, float end);
  static engine::Vector2 Ease(EaseType easing, float time, float duration, const engine::Vector2& start,
                              const engine::Vector2& end);
  static engine::Vector3 Ease(EaseType easing, float time, float duration, const engine::Vector3& start,
                              const engine::Vector3& end);
  static engine::Vector4 Ease(EaseType easing, float time, float duration, const engine::Vector4& start,
                              const engine::Vector4& end);
  // Colours and rotations limit the fraction to [0, 1]: they stop at the
  // values given.
  static engine::Color Ease(EaseType easing, float time, float duration, const engine::Color& start,
                            const engine::Color& end);
  static engine::Quaternion Ease(EaseType easing, float time, float duration, const engine::Quaternion& start,
                                 const engine::Quaternion& end);

  // `cycles` runs from start to max and back within the duration, under the
  // envelope `fade`. Fewer than one cycle (or a duration of zero or less, or
  // a time that is not finite) stays at start.
  static float Wave(EaseType easing, float time, float duration, float start, float max, int cycles, FadeType fade);
  static engine::Vector2 Wave(EaseType easing, float time, float duration, const engine::Vector2& start,
                              const engine::Vector2& max, int cycles, FadeType fade);
  static engine::Vector3 Wave(EaseType easing, float time, float duration, const engine::Vector3& start,
                              const engine::Vector3& max, int cycles, FadeType fade);
  static engine::Vector4 Wave(EaseType easing, float time, float duration, const engine::Vector4& start,
                              const engine::Vector4& max, int cycles, FadeType fade);
  static engine::Color Wave(EaseType easing, float time, float duration, const engine::Color& start,
                            const engine::Color& max, int cycles, FadeType fade);

  // The envelope factor of a wave.
  static float FadeMultiplier(FadeType fade, float time, float duration);
  // Rewrites time and duration so that one wave segment eases as an
  // ordinary ease.
  static void WaveTransformTime(float& time, float& duration, int cycles, FadeType fade);

  static float EaseInBounce(float time, float duration);
  static float EaseOutBounce(float time, float duration);
};
