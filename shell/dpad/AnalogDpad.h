/*
 * Keeps the present and previous pressed state of four directions, read from two axes. OnUpdate
 * shifts present into previous, reads the axes and raises the events, and the queries compare the
 * two states without touching the input. The same change can thus be polled or listened for.
 */
#pragma once

#include <string>

#include "engine/core/Event.h"

// Turns two named input axes into four pressed directions with
// just-pressed and just-released events; its owner calls OnUpdate once a frame.
class AnalogDpad {
 public:
  static constexpr const char* LOG_TAG = "[AnalogDpad] ";
  static constexpr const char* HORZ_AXIS_DEFAULT = "Horizontal";
  static constexpr const char* VERT_AXIS_DEFAULT = "Vertical";
  static constexpr float PRESS_VALUE_THRESHOLD_DEFAULT = 0.9f;

  using DEvent = engine::Event<>;

  // The threshold should be above zero; at zero a resting stick would count as pressed in all four
  // directions.
  explicit AnalogDpad(std::string horzAxis = HORZ_AXIS_DEFAULT, std::string vertAxis = VERT_AXIS_DEFAULT,
                      float pressValueThreshold = PRESS_VALUE_THRESHOLD_DEFAULT);

  void OnUpdate();

  bool _pIsPressedUp() const { return _isPressedUp; }
  // Stays true until the next OnUpdate, so skipping a frame repeats the press and a second call in
  // one frame hides it from polling.
  bool _pIsJustPressedUp() const { return _isPressedUp && !_wasPressedUp; }
  bool _pIsJustReleasedUp() const { return !_isPressedUp && _wasPressedUp; }
  bool _pIsPressedDown() const { return _isPressedDown; }
  bool _pIsJustPressedDown() const { return _isPressedDown && !_wasPressedDown; }
  bool _pIsJustReleasedDown() const { return !_isPressedDown && _wasPressedDown; }
  bool _pIsPressedLeft() const { return _isPressedLeft; }
  bool _pIsJustPressedLeft() const { return _isPressedLeft && !_wasPressedLeft; }
  bool _pIsJustReleasedLeft() const { return !_isPressedLeft && _wasPressedLeft; }
  bool _pIsPressedRight() const { return _isPressedRight; }
  bool _pIsJustPressedRight() const { return _isPressedRight && !_wasPressedRight; }
  bool _pIsJustReleasedRight() const { return !_isPressedRight && _wasPressedRight; }

  DEvent _pOnJustPressedUp, _pOnJustReleasedUp, _pOnJustPressedDown, _pOnJustReleasedDown;
  DEvent _pOnJustPressedLeft, _pOnJustReleasedLeft, _pOnJustPressedRight, _pOnJustReleasedRight;

 private:
  std::string _horzAxis;
  std::string _vertAxis;
  float _pressValueThreshold;
  // All start false, so a direction already held at the first OnUpdate counts as just pressed.
  bool _isPressedUp = false, _isPressedDown = false, _isPressedLeft = false, _isPressedRight = false;
  bool _wasPressedUp = false, _wasPressedDown = false, _wasPressedLeft = false, _wasPressedRight = false;
};
