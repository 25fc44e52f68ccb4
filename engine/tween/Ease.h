#pragma once

#include <limits>
#include <string_view>

namespace engine {

// The tween library's easing curves: the standard Penner set plus Linear.
// Each maps progress t in [0, 1] to an eased progress (Back and Elastic
// leave [0, 1] on the way).
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr int EASE_COUNT = static_cast<int>(Ease::InOutBounce) + 1;
// Left at EASE_DEFAULT_PARAMETER (not a number), the overshoot of the Back
// curves and the amplitude of the Elastic ones take their published
// defaults: 1.70158 and 1.
inline constexpr float EASE_DEFAULT_PARAMETER = std::numeric_limits<float>::quiet_NaN();
inline constexpr float EASE_DEFAULT_OVERSHOOT = 1.70158f;
inline constexpr float EASE_DEFAULT_AMPLITUDE = 1.0f;
// 0 means "the published default": 0.3, or 0.45 for InOutElastic.
inline constexpr float EASE_DEFAULT_PERIOD = 0.0f;

// Eased progress at t. For Back curves `overshootOrAmplitude` is the
// overshoot; for Elastic curves it is the amplitude (values below 1 act as 1).
float Evaluate(Ease ease, float t, float overshootOrAmplitude = EASE_DEFAULT_PARAMETER,
               float period = EASE_DEFAULT_PERIOD);

const char* EaseName(Ease ease);
// Accepts the enum names ("OutQuad"), case-insensitively.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace engine
