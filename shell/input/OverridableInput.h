#pragma once

#include <functional>

#include "engine/input/Touch.h"
#include "engine/ui/BaseInput.h"
#include "engine/ui/InputModule.h"

namespace VeltoEngine {

// An input source for the UI event system whose touch count and touches can
// be replaced by functions; without them it reports the device's touches.
class OverridableInput : public engine::ui::BaseInput {
  ENGINE_TYPE(OverridableInput, engine::ui::BaseInput)

 public:
  static constexpr const char* LOG_TAG = "[OverridableInput] ";

  // The first live instance; a later one does not replace it.
  static OverridableInput* _pInstance();

  std::function<int()> _pGetTouchCountOverride;
  std::function<engine::Touch(int index)> _pGetTouchOverride;

  int touchCount() const override;
  engine::Touch GetTouch(int index) const override;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

// The standard stand-alone input module with an OverridableInput installed
// as its input source, so that every touch the UI sees passes through it.
class OverridableInputModule : public engine::ui::StandaloneInputModule {
  ENGINE_TYPE(OverridableInputModule, engine::ui::StandaloneInputModule)

 public:
  static constexpr const char* LOG_TAG = "[OverridableInputModule] ";

 protected:
  void Awake() override;
};

}  // namespace VeltoEngine
