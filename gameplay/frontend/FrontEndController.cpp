/*
 * Sets up the title scene's sound once, on waking, then turns the camera rig every frame by a
 * smoothed frame time.
 */
#include "gameplay/frontend/FrontEndController.h"

#include "engine/core/Time.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/feedback/GameFeedback.h"

ENGINE_REGISTER_TYPE(FrontEndController) {
  t.Field("_cameraRig", &FrontEndController::_cameraRig);
  t.Field("_audioListenerTransform", &FrontEndController::_audioListenerTransform);
}

void FrontEndController::Awake() {
  if (!GameSound::_pExists()) return;
  GameSound::SetListenerFollow(_audioListenerTransform.Get());
  GameSound::PlayMusic(GameDefines::GlobalDefines::AUDIOGROUP_MUSIC_MAIN_THEME, 0.0f);
}

void FrontEndController::Update() {
  if (!_cameraRig) return;
  // A smoothed frame time keeps the turn steady through uneven frames.
  const float dt = engine::Time::deltaTime();
  // The negative start value marks the first frame, which is taken whole. After that 0.020
  // followed by a frame of 0.030 gives 0.022.
  _smoothDeltaTime = _smoothDeltaTime < 0.0f ? dt : _smoothDeltaTime + (dt - _smoothDeltaTime) * DELTA_SMOOTHING;
  _cameraRig->Rotate(engine::Vector3{0.0f, -CAMERA_ROTATE_SPEED * _smoothDeltaTime, 0.0f}, true);
}
