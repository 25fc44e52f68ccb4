#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

// The title scene's director: starts the title music with the listener on
// its place in the scene, and turns the camera rig slowly about the up axis.
class FrontEndController final : public engine::Behaviour {
  ENGINE_TYPE(FrontEndController, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[FrontEndController] ";
  // Degrees per second, turning clockwise seen from above.
  static constexpr float CAMERA_ROTATE_SPEED = 20.0f;

  void Awake() override;
  void Update() override;

  // Set in the scene.
  engine::Ref<engine::Transform> _cameraRig;
  engine::Ref<engine::Transform> _audioListenerTransform;

 private:
  // Share of each new frame time in the smoothed one.
  static constexpr float DELTA_SMOOTHING = 0.2f;
  float _smoothDeltaTime = -1.0f;
};
