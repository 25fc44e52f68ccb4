#include "foundation/camera/CameraBlend.h"

#include <algorithm>
#include <cmath>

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
