#pragma once

// Moves a camera from one state to another over a duration along an easing
// curve. The completion callback runs on every update once the end is
// reached; the owner stops updating a finished blend.

#include <functional>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Camera.h"
#include "foundation/camera/CameraState.h"
#include "foundation/easing/Easing.h"

namespace VeltoEngine {

class CameraBlend {
  ENGINE_STRUCT(CameraBlend)

  CameraBlend() = default;
  // Keeps copies of the states and writes the start to the camera at once.
  CameraBlend(engine::Camera* blendCamera, const CameraState& start, const CameraState& target, float duration,
              Easing::EaseType easeType, std::function<void()> onComplete = nullptr);

  void Update(float dt);
  // Follows a target camera that may itself be moving.
  void Update(const engine::Camera& targetCamera, float dt);

  const CameraState& BlendState() const { return _blendState; }
  float Clock() const { return _clock; }

 private:
  engine::Ref<engine::Camera> _blendCamera;
  float _duration = 0;
  Easing::EaseType _easeType = Easing::EaseType::Linear;
  std::function<void()> _onComplete;
  CameraState _startState, _targetState, _blendState;
  float _clock = 0;
};

}  // namespace VeltoEngine
