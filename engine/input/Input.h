#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Math.h"

namespace engine {

// The gravity-sensor stand-in: off until enabled; reads what a source fed,
// by default a device lying face up (0, 0, -1).
class Gyroscope {
 public:
  bool enabled() const { return _enabled; }
  void SetEnabled(bool enabled) { _enabled = enabled; }
  Vector3 gravity() const { return _gravity; }
  // The reading; sources report it through InputFeed::Gravity.
  void SetGravity(const Vector3& gravity) { _gravity = gravity; }

 private:
  bool _enabled = false;
  Vector3 _gravity{0, 0, -1};
};

// The input state of the current frame, read in the Input stage from every
// registered source and from events fed directly. Screen positions are in
// pixels with the origin at the bottom-left corner and y up (the camera's
// screen-point rays use the same convention); the screen's size is
// engine::Screen's. The mouse is the primary pointer and stands in for a
// touch (finger 0) while no finger is down; the first finger drives the
// primary pointer while no mouse button is held.
class Input {
 public:
  static bool GetKey(EKeyCode key);
  static bool GetKeyDown(EKeyCode key);
  static bool GetKeyUp(EKeyCode key);
  static bool anyKey();
  static bool anyKeyDown();

  // Button 0 is the primary pointer (left button or first finger).
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // (x, y, 0) in screen pixels.
  static Vector3 mousePosition();
  // False until some source has reported a pointer position.
  static bool mousePresent();
  static Vector2 mouseScrollDelta();

  static int touchCount();
  // Touch `index` of this frame; a default record when out of range.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool touchSupported() { return true; }
  // Whether a held mouse button shows as touch 0 when no finger is down.
  static bool mouseEmulatesTouch();
  static void SetMouseEmulatesTouch(bool emulate);
  // Whether the mouse stands in for a finger: it is over something (enters,
  // hovers, highlights) only while its primary button is down, as a finger
  // is only while it touches the screen. Off by default (a desktop pointer hovers).
  static bool mouseIsFinger();
  static void SetMouseIsFinger(bool isFinger);
  // Whether the primary pointer is over the scene this frame: always for a
  // hovering mouse, only while button 0 is held or goes down for a finger.
  static bool pointerTouching();

  // "Horizontal" (A/D, arrows), "Vertical" (S/W, arrows) and "Jump" (space),
  // in -1..1, combined with analogue values fed for the same names. GetAxis
  // eases key input in and out (3 units per second); GetAxisRaw does not.
  // Unknown names log an error once and read 0.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  // "Jump" (space), "Submit" (return, space), "Cancel" (escape), "Fire1"
  // (left control, primary pointer).
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  // Accelerometer stand-in in units of g, by default (0, 0, -1).
  static Vector3 acceleration();
  static Gyroscope& gyro();
  // True once a source has fed gravity readings.
  static bool gyroSupported();

  // Sources are polled at the start of every Input stage, in the order added.
  static void AddSource(std::shared_ptr<IInputSource> source);
  static void RemoveSource(const IInputSource* source);
  // Events fed here apply in the next Input stage, before those the
  // sources report when polled.
  static InputFeed& Feed();
  // While set, the window's own pointer, touch, key and focus events are not
  // fed in: a scripted run (the level runner in a window) is driven by its
  // simulated source alone, whatever the desktop does with the window.
  static void SetDeviceInputIgnored(bool ignored);
  static bool isDeviceInputIgnored();

  // One Input stage: polls the sources and applies the queued events.
  static void Update();
  static void Reset();
};

}  // namespace engine
