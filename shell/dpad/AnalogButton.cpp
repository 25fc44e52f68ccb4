/*
 * Turns a two-state button into a value that moves over time. Press and release handlers set the
 * held state, and each frame's update moves a position between 0 and 1, which the rise or fall
 * curve turns into the value. Awake makes the core and Start gives it the scene's parameters, so
 * changes to _params after Start do not reach it.
 */
#include "shell/dpad/AnalogButton.h"

#include <algorithm>

#include "engine/core/Time.h"

ENGINE_REGISTER_STRUCT(VeltoEngine::AnalogCurve::Key) {
  t.Field("time", &VeltoEngine::AnalogCurve::Key::time);
  t.Field("value", &VeltoEngine::AnalogCurve::Key::value);
}
ENGINE_REGISTER_STRUCT(VeltoEngine::AnalogCurve) { t.Field("keys", &VeltoEngine::AnalogCurve::keys); }
ENGINE_REGISTER_STRUCT(VeltoEngine::AnalogButtonParams) {
  t.Field("_downTime", &VeltoEngine::AnalogButtonParams::_downTime);
  t.Field("_downCurve", &VeltoEngine::AnalogButtonParams::_downCurve);
  t.Field("_upTime", &VeltoEngine::AnalogButtonParams::_upTime);
  t.Field("_upCurve", &VeltoEngine::AnalogButtonParams::_upCurve);
}
ENGINE_REGISTER_TYPE(VeltoEngine::AnalogButton) {
  t.Field("_params", &VeltoEngine::AnalogButton::_params);
  t.Field("_oppositeButton", &VeltoEngine::AnalogButton::_oppositeButton);
  t.Field("_isToggle", &VeltoEngine::AnalogButton::_isToggle);
}

namespace VeltoEngine {

float AnalogCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    // Keys (0.5, 0.2) and (1, 1) at time 0.75 give 0.2 + 0.8 * 0.25 / 0.5 = 0.6.
    const Key& b = keys[i];
    if (time > b.time) continue;
    const float span = b.time - a.time;
    return span > 0 ? a.value + (b.value - a.value) * (time - a.time) / span : b.value;
  }
  return keys.back().value;
}

void AnalogButtonCore::SetFullyUp() {
  _buttonDown = false;
  _currTime = 0;
}

void AnalogButtonCore::Update(bool buttonDown, float dt) {
  _buttonDown = buttonDown;
  if (buttonDown) {
    // A rise time of 0.5 s and a step of 0.1 s add 0.2. A time of zero or less jumps straight to
    // the end, which also avoids dividing by zero.
    _currTime = _params._downTime > 0 ? std::min(_currTime + dt / _params._downTime, 1.0f) : 1.0f;
    _value = _params._downCurve.Evaluate(_currTime);
  } else {
    // The fall starts from wherever the rise got to, so a short press falls for less than _upTime.
    _currTime = _params._upTime > 0 ? std::max(_currTime - dt / _params._upTime, 0.0f) : 0.0f;
    _value = _params._upCurve.Evaluate(_currTime);
  }
}

void AnalogButton::Awake() { _core = std::make_unique<AnalogButtonCore>(); }

void AnalogButton::Start() { _core->SetParams(_params); }

void AnalogButton::Update() {
  // While the opposite button is held and this one is not, the fall is cut short and the value is
  // read from the start of the fall curve. If both are held, both go on rising.
  if (AnalogButton* opposite = _oppositeButton.Get(); opposite && opposite->_buttonDown && !_buttonDown)
    _core->SetFullyUp();
  _core->Update(_buttonDown, engine::Time::deltaTime());
}

void AnalogButton::OnPressed() {
  _buttonDown = _isToggle ? !_buttonDown : true;
  // A zero step leaves a timed position where it is but switches curves at once, so the value can
  // jump where the curves differ.
  if (_core) _core->Update(_buttonDown, 0);
}

void AnalogButton::OnReleased() {
  if (_isToggle) return;
  _buttonDown = false;
  if (_core) _core->Update(_buttonDown, 0);
}

}  // namespace VeltoEngine
