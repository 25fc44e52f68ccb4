#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "shell/requests/BooleanStateRequests.h"

// Turns the device back key (Escape; the Android back key maps to it) into
// one static event that the screen manager passes to the current screen.
// One live handler per application; a second one removes itself. Users
// switch the key off by prioritised requests (BlockBackButton).
class BackButtonHandler : public engine::Behaviour {
  ENGINE_TYPE(BackButtonHandler, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[BackButtonHandler] ";
  // Subscribers run in order; each may set isHandled.
  using DOnDeviceBackButtonPressed = engine::Event<bool&>;

  static BackButtonHandler* _pInstance();
  static DOnDeviceBackButtonPressed& _pOnDeviceBackButtonPressed();

  // Adds (true) or removes (false) the source's request to switch the key off.
  static void BlockBackButton(bool wantBlocked, VeltoEngine::BooleanStateRequests::Source source);

  bool _pIsBackButtonDisabled() const { return _isBackButtonDisabled; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool _isBackButtonDisabled = false;
  std::unique_ptr<VeltoEngine::BooleanStateRequests> _backButtonDisableRequests;
};
