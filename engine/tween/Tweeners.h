#pragma once

#include <functional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

// A tween of one value from its start (read when the tween starts) to an
// end value, through a getter and a setter. Works for float and Vector3.
template <typename T>
class ValueTweener final : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;

  ValueTweener(Getter getter, Setter setter, T end, float duration)
      : _get(std::move(getter)), _set(std::move(setter)), _end(end) {
    SetDuration(duration);
  }
  const T& startValue() const { return _start; }
  const T& endValue() const { return _end; }

 protected:
  void Startup() override {
    _start = _get();
    if (relative()) _end = _start + _end;
  }
  void ApplyAt(float position, int loopIndex) override {
    const float d = Duration(false);
    float t = d > 0 ? position / d : 1.0f;
    if (IsBackwardLoop(loopIndex)) t = 1 - t;
    const T change = _end - _start;
    T value = _start + change * EaseAt(t);
    if (loopType() == LoopType::Incremental) value = value + change * static_cast<float>(loopIndex);
    _set(value);
  }

 private:
  Getter _get;
  Setter _set;
  T _start{};
  T _end{};
};

// How a rotation tween travels to its end.
enum class RotateMode {
  Fast,           // the shortest way between the two orientations
  FastBeyond360,  // angle by angle, so turns of more than 360 degrees work
};

// A rotation from the start orientation to an end one.
class RotationTweener final : public Tween {
 public:
  using Getter = std::function<Quaternion()>;
  using Setter = std::function<void(const Quaternion&)>;

  RotationTweener(Getter getter, Setter setter, const Quaternion& end, float duration);
  RotationTweener(Getter getter, Setter setter, const Vector3& endEuler, float duration, RotateMode mode);

 protected:
  void Startup() override;
  void ApplyAt(float position, int loopIndex) override;

 private:
  Getter _get;
  Setter _set;
  RotateMode _mode = RotateMode::Fast;
  bool _byEuler = false;
  Quaternion _start{1, 0, 0, 0};
  Quaternion _end{1, 0, 0, 0};
  Vector3 _startEuler{0, 0, 0};
  Vector3 _endEuler{0, 0, 0};
};

// Jumps a position to an end point along `jumps` arcs of height `power`.
class JumpTweener final : public Tween {
 public:
  using Getter = std::function<Vector3()>;
  using Setter = std::function<void(const Vector3&)>;

  JumpTweener(Getter getter, Setter setter, const Vector3& end, float power, int jumps, float duration);

 protected:
  void Startup() override;
  void ApplyAt(float position, int loopIndex) override;

 private:
  Getter _get;
  Setter _set;
  Vector3 _start{0, 0, 0};
  Vector3 _end{0, 0, 0};
  float _power;
  int _jumps;
};

// Adds a changing offset to the start value and ends on the start value
// again: punches and shakes.
class OffsetTweener final : public Tween {
 public:
  using Getter = std::function<Vector3()>;
  using Setter = std::function<void(const Vector3&)>;
  // Offset at progress t in [0, 1]; must be zero at t = 1.
  using Shape = std::function<Vector3(float)>;

  OffsetTweener(Getter getter, Setter setter, Shape shape, float duration);

 protected:
  void Startup() override;
  void ApplyAt(float position, int loopIndex) override;

 private:
  Getter _get;
  Setter _set;
  Shape _shape;
  Vector3 _start{0, 0, 0};
};

}  // namespace engine
