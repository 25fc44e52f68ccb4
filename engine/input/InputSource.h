#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Math.h"

namespace engine {

// What an input source reports. Events queue up in the order given and the
// Input stage of the next frame applies them, so a press and a release in
// the same frame both show (down and up edges in that one frame).
class InputFeed {
 public:
  void KeyDown(EKeyCode key);
  void KeyUp(EKeyCode key);
  // Buttons 0 (left, the primary pointer), 1 (right) and 2 (middle).
  void MouseButtonDown(int button);
  void MouseButtonUp(int button);
  // Pointer position in screen pixels, origin bottom-left, y up.
  void PointerMoved(const Vector2& screenPoint);
  void Scroll(const Vector2& delta);
  // Fingers (screen pixels, origin bottom-left). The first finger down
  // drives the primary pointer while no mouse button is held.
  void TouchBegan(int fingerId, const Vector2& screenPoint);
  void TouchMoved(int fingerId, const Vector2& screenPoint);
  void TouchEnded(int fingerId, const Vector2& screenPoint);
  void TouchCanceled(int fingerId);
  // An analogue axis value (gamepad stick) in -1..1, held until changed.
  void Axis(std::string_view name, float value);
  // The accelerometer and the gravity sensor, in units of g (device frame).
  void Acceleration(const Vector3& acceleration);
  void Gravity(const Vector3& gravity);
  // Lets go of every key, button and finger (the window lost focus).
  void ReleaseAll();

  struct Event {
    enum class EKind {
      KEY_DOWN, KEY_UP, BUTTON_DOWN, BUTTON_UP, POINTER, SCROLL,
      TOUCH_BEGAN, TOUCH_MOVED, TOUCH_ENDED, TOUCH_CANCELED,
      AXIS, ACCELERATION, GRAVITY, RELEASE_ALL
    };
    EKind kind;
    int code = 0;  // key, button or finger id
    Vector3 value{0, 0, 0};
    std::string name;
  };
  std::vector<Event> TakeEvents();
  bool Empty() const { return _events.empty(); }
  void Clear() { _events.clear(); }

 private:
  void Push(Event e);
  std::vector<Event> _events;
};

// A producer of input polled at the start of every frame's Input stage: the
// window (its device events) and the simulated source of tests.
class IInputSource {
 public:
  virtual ~IInputSource() = default;
  virtual void Poll(InputFeed& feed) = 0;
};

}  // namespace engine
