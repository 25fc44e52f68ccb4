/*
 * Lets functions stand in for the device's touch count and touches, falling back to the base input
 * when none is set. The module adds the input component to its own object and installs it as its
 * source, while other code finds the instance through _pInstance to set the overrides.
 */
#include "shell/input/OverridableInput.h"

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"

ENGINE_REGISTER_TYPE(VeltoEngine::OverridableInput) {}
ENGINE_REGISTER_TYPE(VeltoEngine::OverridableInputModule) {}

namespace VeltoEngine {

namespace {
engine::Ref<OverridableInput>& Instance() {
  static engine::Ref<OverridableInput> instance;
  return instance;
}
}  // namespace

ENGINE_STATIC_RESET("OverridableInput", [] { Instance() = nullptr; });

OverridableInput* OverridableInput::_pInstance() { return Instance().Get(); }

void OverridableInput::Awake() {
  engine::ui::BaseInput::Awake();
  if (!Instance().Get()) Instance() = this;
}

void OverridableInput::OnDestroy() {
  // Only the holder empties the slot; a later instance leaves it alone.
  if (Instance().Get() == this) Instance() = nullptr;
  engine::ui::BaseInput::OnDestroy();
}

// The overrides are called through copies: an override may remove itself
// while it runs.
int OverridableInput::touchCount() const {
  // Each override is tested separately: with only the count replaced, GetTouch still reads the
  // device.
  if (!_pGetTouchCountOverride) return engine::ui::BaseInput::touchCount();
  const std::function<int()> count = _pGetTouchCountOverride;
  return count();
}

engine::Touch OverridableInput::GetTouch(int index) const {
  if (!_pGetTouchOverride) return engine::ui::BaseInput::GetTouch(index);
  const std::function<engine::Touch(int)> touch = _pGetTouchOverride;
  return touch(index);
}

void OverridableInputModule::Awake() {
  engine::ui::StandaloneInputModule::Awake();
  SetInputOverride(gameObject()->AddComponent<OverridableInput>());
}

}  // namespace VeltoEngine
