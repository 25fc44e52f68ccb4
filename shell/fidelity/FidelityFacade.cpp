/*
 * Scores the device as a start-up job and applies the results to the engine: the quality level on
 * a low-fidelity device, and the target frame rate on every device. The whole job runs inside
 * OnStartInitialising, so the update step merely reports the state already reached. Cameras are
 * not sought out here; their owners pass them to ApplyCameraSettings, which relies on the score
 * stored by the job.
 */
#include "shell/fidelity/FidelityFacade.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"

namespace VeltoEngine {

ENGINE_REGISTER_TYPE(FidelityFacade) {
  t.Field("_lowFidelityThreshold", &FidelityFacade::_lowFidelityThreshold);
  t.Field("_lowFidelityQuality", &FidelityFacade::_lowFidelityQuality);
  t.Field("_isApplyFullLoFiQualitySettings", &FidelityFacade::_isApplyFullLoFiQualitySettings);
  t.Field("_lowFidelityCameraFarClip", &FidelityFacade::_lowFidelityCameraFarClip);
  t.Field("_isForceLowFidelity", &FidelityFacade::_isForceLowFidelity);
  t.Field("_targetFrameRate", &FidelityFacade::_targetFrameRate);
}

void FidelityFacade::OnStartInitialising() {
  _initState = InitialisationState::INITIALISING;
  SetUp();
  _initState = InitialisationState::FINISHED;
}

void FidelityFacade::SetUp() {
  _deviceAnalyser.CalculateScores();
  const float overall = _deviceAnalyser._pOverallScore();
  // Cut toward zero; absurd device facts saturate instead of overflowing.
  _deviceScore = std::isfinite(overall) ? static_cast<int>(std::clamp(overall, -2.0e9f, 2.0e9f)) : 0;
  // The score must be stored before this test, which compares it with the threshold. With the
  // default of 750, an overall score of 749.9 is cut to 749 and counts as low, while 750 does not.
  if (_pIsLowFidelity() && !_lowFidelityQuality.empty()) {
    const int index = engine::QualitySettings::IndexOf(_lowFidelityQuality);
    // An unknown name is only logged: the current level stays, the frame rate is still set and the
    // job still finishes.
    if (index < 0) {
      engine::Log::Error(std::string(LOG_TAG) + "Failed to find quality settings: " + _lowFidelityQuality);
    } else if (index != engine::QualitySettings::GetQualityLevel()) {
      if (_isApplyFullLoFiQualitySettings)
        engine::Log::Warning(std::string(LOG_TAG) + "Changing quality to '" + _lowFidelityQuality +
                             "', including expensive changes");
      engine::QualitySettings::SetQualityLevel(index, _isApplyFullLoFiQualitySettings);
    }
  }
  engine::Application::SetTargetFrameRate(_targetFrameRate);
}

void FidelityFacade::ApplyCameraSettings(engine::Camera* camera) const {
  // The default far clip of 0 means "leave the camera's own distance".
  if (!engine::IsPresent(camera) || !_pIsLowFidelity() || _lowFidelityCameraFarClip <= 0) return;
  camera->SetFarClipPlane(_lowFidelityCameraFarClip);
}

}  // namespace VeltoEngine
