/*
 * Applies rotations, jumps and offsets through getter and setter pairs. Startup reads the start
 * value once and resolves a relative end against it; ApplyAt then computes the value from progress
 * alone, so it can be called for any time in any order. The loop index only decides whether a loop
 * runs backwards.
 */
#include "engine/tween/Tweeners.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float LoopProgress(const Tween& tween, float position, bool backward) {
  const float d = tween.Duration(false);
  // A zero duration counts as finished. Backward loops flip progress before easing, so they
  // retrace the same curve.
  const float t = d > 0 ? position / d : 1.0f;
  return backward ? 1 - t : t;
}
}  // namespace

RotationTweener::RotationTweener(Getter getter, Setter setter, const Quaternion& end, float duration)
    : _get(std::move(getter)), _set(std::move(setter)), _end(glm::normalize(end)) {
  SetDuration(duration);
}

RotationTweener::RotationTweener(Getter getter, Setter setter, const Vector3& endEuler, float duration,
                                 RotateMode mode)
    : _get(std::move(getter)), _set(std::move(setter)), _mode(mode), _byEuler(true), _endEuler(endEuler) {
  // _end stays unset until Startup, because relative angles need the start rotation first.
  SetDuration(duration);
}

void RotationTweener::Startup() {
  _start = _get();
  _startEuler = ToEulerDegrees(_start);
  if (_byEuler) {
    if (relative()) _endEuler = _startEuler + _endEuler;
    _end = EulerDegrees(_endEuler);
  } else if (relative()) {
    // With the start on the left, the offset turns about the start orientation's own axes.
    _end = _start * _end;
  }
}

void RotationTweener::ApplyAt(float position, int loopIndex) {
  const float e = EaseAt(LoopProgress(*this, position, IsBackwardLoop(loopIndex)));
  // Interpolating angles keeps full turns: from 0 to 720 degrees, e = 0.25 shows 180, while slerp
  // would see two equal orientations and not move.
  if (_byEuler && _mode == RotateMode::FastBeyond360) {
    _set(EulerDegrees(_startEuler + (_endEuler - _startEuler) * e));
    return;
  }
  _set(glm::normalize(glm::slerp(_start, _end, e)));
}

JumpTweener::JumpTweener(Getter getter, Setter setter, const Vector3& end, float power, int jumps, float duration)
    : _get(std::move(getter)), _set(std::move(setter)), _end(end), _power(power), _jumps(std::max(jumps, 1)) {
  SetDuration(duration);
}

void JumpTweener::Startup() {
  _start = _get();
  if (relative()) _end = _start + _end;
}

void JumpTweener::ApplyAt(float position, int loopIndex) {
  const float e = EaseAt(LoopProgress(*this, position, IsBackwardLoop(loopIndex)));
  Vector3 p = _start + (_end - _start) * e;
  // Each jump is a parabola over its share of the (eased) progress.
  const float phase = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(_jumps);
  float u = phase - std::floor(phase);
  if (e >= 1.0f) u = 0;
  // 4u(1 - u) is 0 at both ends of a jump and 1 in the middle. With 2 jumps, e = 0.75 gives phase
  // 1.5 and u = 0.5, the full height of the second arc.
  p.y += _power * 4 * u * (1 - u);
  _set(p);
}

OffsetTweener::OffsetTweener(Getter getter, Setter setter, Shape shape, float duration)
    : _get(std::move(getter)), _set(std::move(setter)), _shape(std::move(shape)) {
  SetDuration(duration);
}

void OffsetTweener::Startup() { _start = _get(); }

void OffsetTweener::ApplyAt(float position, int loopIndex) {
  const float e = EaseAt(LoopProgress(*this, position, IsBackwardLoop(loopIndex)));
  const float t = std::clamp(e, 0.0f, 1.0f);
  // Writing the start value itself at the end keeps rounding in the shape from leaving a small
  // offset behind.
  _set(t >= 1.0f ? _start : _start + _shape(t));
}

}  // namespace engine
