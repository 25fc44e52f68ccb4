#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/reflect/TypeInfo.h"

namespace VeltoEngine {

// A curve over 0..1 given by keys, linear between them and held beyond the
// ends; an empty curve reads 0.
struct AnalogCurve {
  ENGINE_STRUCT(AnalogCurve)
  struct Key {
    ENGINE_STRUCT(Key)
    float time = 0;
    float value = 0;
  };
  std::vector<Key> keys;  // by ascending time
  float Evaluate(float time) const;
};

// The times and curves of an analog button's rise while held and fall when released.
struct AnalogButtonParams {
  ENGINE_STRUCT(AnalogButtonParams)
  static constexpr const char* LOG_TAG = "[AnalogButtonParams] ";

  float _pDownTime() const { return _downTime; }
  void _pDownTime(float seconds) { _downTime = seconds; }
  const AnalogCurve& _pDownCurve() const { return _downCurve; }
  AnalogCurve& _pDownCurve() { return _downCurve; }
  float _pUpTime() const { return _upTime; }
  void _pUpTime(float seconds) { _upTime = seconds; }
  const AnalogCurve& _pUpCurve() const { return _upCurve; }
  AnalogCurve& _pUpCurve() { return _upCurve; }

  // Both times and both curves' keys, so later changes to `src` do not reach this.
  void CopyFrom(const AnalogButtonParams& src) { *this = src; }

  float _downTime = 0;
  AnalogCurve _downCurve;
  float _upTime = 0;
  AnalogCurve _upCurve;
};

// A value that rises from 0 to 1 while held and falls back when released.
class AnalogButtonCore {
 public:
  static constexpr const char* LOG_TAG = "[AnalogButtonCore] ";

  float _pValue() const { return _value; }
  float _pCurrTime() const { return _currTime; }
  void SetParams(const AnalogButtonParams& newParams) { _params.CopyFrom(newParams); }
  void SetFullyUp();
  void Update(bool buttonDown, float dt);

 private:
  AnalogButtonParams _params;
  bool _buttonDown = false;
  float _currTime = 0;
  float _value = 0;
};

// An on-screen button with an analog value; OnPressed and OnReleased are
// bound to the button's press and release.
class AnalogButton : public engine::Behaviour {
  ENGINE_TYPE(AnalogButton, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalogButton] ";

  float _pValue() const { return _core.get() ? _core->_pValue() : 0.0f; }
  bool _pIsButtonDown() const { return _buttonDown; }
  void OnPressed();
  void OnReleased();

  // Set in the scene.
  AnalogButtonParams _params;
  engine::Ref<AnalogButton> _oppositeButton;
  bool _isToggle = false;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  bool _buttonDown = false;
  std::unique_ptr<AnalogButtonCore> _core;
};

}  // namespace VeltoEngine
