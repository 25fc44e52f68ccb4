#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "shell/startup/InitialisationObject.h"

// A start-up job that drives another component of the scene, one that
// implements InitialisationProxy::ITarget, so that any component can join
// the start-up queue without deriving from InitialisationObject.
class InitialisationProxy final : public InitialisationObject, public InitialisationProxyBase {
  ENGINE_TYPE(InitialisationProxy, InitialisationObject)

 public:
  static constexpr const char* LOG_TAG = "[InitialisationProxy] ";

  // A proxy on the script's own scene object drives that script.
  static bool IsProxied(const engine::Component* script);

  // Set in the scene: the component this proxy drives.
  engine::Ref<engine::Component> _targetScript;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void startInitialising() override;
  InitialisationState updateInitialisation() override;

 private:
  // The target while its component lives.
  ITarget* Target() const;
  // There was a target and its component has been destroyed.
  bool TargetIsGone() const { return _target && !Target(); }

  ITarget* _target = nullptr;
};
