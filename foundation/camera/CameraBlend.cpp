#include "foundation/camera/CameraBlend.h"

#include <algorithm>
#include <cmath>

// What content sets: the camera, the curve and the two end states (the
// blend then starts from the start state at its first update).
ENGINE_REGISTER_STRUCT(VeltoEngine::CameraBlend) {
  using B = VeltoEngine::CameraBlend;
  t.Field("_blendCamera", &B::_blendCamera);
  t.Field("_duration", &B::_duration);
  t.Field("_easeType", &B::_easeType);
  t.Field("_startState", &B::_startState);
  t.Field("_targetState", &B::_targetState);
}

namespace VeltoEngine {

CameraBlend::CameraBlend(engine::Camera* blendCamera, const CameraState& start, const CameraState& target,
                         float duration, Easing::EaseType easeType, std::function<void()> onComplete)
    : _blendCamera(blendCamera),
      _duration(duration),
      _easeType(easeType),
      _onComplete(std::move(onComplete)),
      _startState(start),
      _targetState(target),
      _blendState(start) {
  if (engine::Camera* camera = _blendCamera.Get()) _blendState.CopyTo(*camera);
}

void CameraBlend::Update(float dt) {
  _clock = std::min(_clock + dt, _duration);
  float fraction = Easing::Ease(_easeType, _clock, _duration, 0.0f, 1.0f);
  if (std::isnan(fraction)) fraction = 1.0f;  // no NaN reaches the camera
  _blendState.Lerp(_startState, _targetState, fraction);
  if (engine::Camera* camera = _blendCamera.Get()) _blendState.CopyTo(*camera);
  if (_clock >= _duration && _onComplete) _onComplete();
}

void CameraBlend::Update(const engine::Camera& targetCamera, float dt) {
  _targetState.CopyFrom(targetCamera);
  Update(dt);
}

}  // namespace VeltoEngine
