#pragma once

#include <string>

#include "foundation/singletons/VeltoMonoSingleton.h"
#include "foundation/startup/InitialisationTypes.h"
#include "shell/fidelity/DeviceAnalyser.h"

namespace engine {
class Camera;
}

namespace VeltoEngine {

// Scores the device once at start-up (a start-up job through a proxy) and
// answers whether it is a low-fidelity device: then it switches the engine
// to a cheaper named quality level, and the low-fidelity components swap
// materials, objects and resolution when they are created. Until the job
// has run the score is -1, so components made before it act as on a
// low-fidelity device.
class FidelityFacade final : public VeltoMonoSingleton<FidelityFacade>, public InitialisationProxyBase::ITarget {
  ENGINE_TYPE(FidelityFacade, VeltoMonoSingleton<FidelityFacade>)

 public:
  static constexpr const char* LOG_TAG = "[FidelityFacade] ";
  static constexpr int LOW_FIDELITY_THRESHOLD_DEFAULT = 750;
  static constexpr int TARGET_FRAME_RATE_DEFAULT = 300;

  bool _pIsLowFidelity() const { return _deviceScore < _lowFidelityThreshold || _isForceLowFidelity; }
  int _pDeviceScore() const { return _deviceScore; }
  const DeviceAnalyser& _pDeviceAnalyser() const { return _deviceAnalyser; }
  // On a low-fidelity device with a far clip above 0, sets the camera's far
  // clipping distance to it.
  void ApplyCameraSettings(engine::Camera* camera) const;

  // The start-up job.
  InitialisationState _pInitialisationState() const override { return _initState; }
  void _pInitialisationState(InitialisationState state) override { _initState = state; }
  void OnStartInitialising() override;
  InitialisationState OnUpdateInitialising() override { return _initState; }

  // Editor data.
  int _lowFidelityThreshold = LOW_FIDELITY_THRESHOLD_DEFAULT;
  std::string _lowFidelityQuality;
  bool _isApplyFullLoFiQualitySettings = false;
  float _lowFidelityCameraFarClip = 0;
  bool _isForceLowFidelity = false;
  int _targetFrameRate = TARGET_FRAME_RATE_DEFAULT;

 private:
  void SetUp();

  DeviceAnalyser _deviceAnalyser;
  int _deviceScore = -1;
  InitialisationState _initState = InitialisationState::WAITING_TO_START;
};

}  // namespace VeltoEngine
