/*
 * Applies cheaper visuals when a component awakes, if FidelityFacade then calls the device
 * low-fidelity. The answer is read at that moment, so a score that arrives later does not undo or
 * trigger a change. Material swaps draw on the component's own field or on
 * LowFidelityMaterialLookUp. The resolution component instead shares a static size among its
 * instances.
 */
#include "shell/fidelity/LowFidelityComponents.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "shell/fidelity/FidelityFacade.h"
#include "shell/fidelity/LowFidelityMaterialLookUp.h"

namespace VeltoEngine {

ENGINE_REGISTER_TYPE(LowFidelityMaterialSwap) {
  t.Field("_lowFiMaterial", &LowFidelityMaterialSwap::_lowFiMaterial);
  t.Field("_specificNormalMaterial", &LowFidelityMaterialSwap::_specificNormalMaterial);
  t.Field("_affectChildren", &LowFidelityMaterialSwap::_affectChildren);
}
ENGINE_REGISTER_TYPE(DeactivateOnLowFidelity) { t.Field("_components", &DeactivateOnLowFidelity::_components); }
ENGINE_REGISTER_TYPE(SwapGameObjectOnLowFidelity) {
  t.Field("originalGO", &SwapGameObjectOnLowFidelity::originalGO);
  t.Field("lowFiGO", &SwapGameObjectOnLowFidelity::lowFiGO);
}
ENGINE_REGISTER_TYPE(VisualQualityAdjust) {}

int VisualQualityAdjust::screenWidth = 0;
int VisualQualityAdjust::screenHeight = 0;
// Zero means "not measured yet". Without this reset, a new run in the same process would reuse the
// size of the run before.
ENGINE_STATIC_RESET("VeltoEngine.VisualQualityAdjust", [] {
  VisualQualityAdjust::screenWidth = 0;
  VisualQualityAdjust::screenHeight = 0;
});

namespace {
// Without a facade the device counts as normal and the components leave everything as it is.
bool IsLowFidelity() {
  FidelityFacade* facade = FidelityFacade::_pInstance();
  return facade && facade->_pIsLowFidelity();
}
}  // namespace

void LowFidelityMaterialSwap::Awake() {
  if (IsLowFidelity()) Swap(gameObject());
}

void LowFidelityMaterialSwap::Swap(engine::GameObject* object) {
  engine::Renderer* renderer = object->GetComponent<engine::Renderer>();
  if (renderer) {
    if (engine::Material* m = renderer->sharedMaterial()) {
      engine::Material* specific = _specificNormalMaterial.Get();
      engine::Material* replacement = nullptr;
      // An unset _specificNormalMaterial lets every material through. _lowFiMaterial takes
      // precedence; the table is asked only when that field is unset.
      if (!specific || m == specific)
        replacement = _lowFiMaterial ? _lowFiMaterial.Get() : LowFidelityMaterialLookUp::_pInstance()->GetLowFidelityMaterial(m);
      if (replacement) renderer->SetSharedMaterial(replacement);
    }
  }
  if (!_affectChildren) return;
  // Each call recurses in turn, so the whole subtree is covered, including children below an
  // object that has no renderer.
  for (engine::Transform* child : object->transform()->children()) Swap(child->gameObject());
}

void DeactivateOnLowFidelity::Awake() {
  if (!IsLowFidelity()) return;
  // Only the length of the list counts: a list holding nothing but unset references is not empty,
  // so the object stays active.
  if (_components.empty()) {
    gameObject()->SetActive(false);
    return;
  }
  // The cast gives null both for an unset reference and for a component that is not a Behaviour;
  // such entries are skipped.
  for (const engine::Ref<engine::Component>& ref : _components)
    if (auto* behaviour = dynamic_cast<engine::Behaviour*>(ref.Get())) behaviour->SetEnabled(false);
}

void SwapGameObjectOnLowFidelity::Awake() {
  if (!IsLowFidelity()) return;
  // Each reference is checked on its own, so a missing one does not stop the other. Hiding the
  // original first avoids a moment with both active.
  if (engine::GameObject* original = originalGO.Get()) original->SetActive(false);
  if (engine::GameObject* lowFi = lowFiGO.Get()) lowFi->SetActive(true);
}

void VisualQualityAdjust::Awake() {
  if (!FidelityFacade::_pExists() || !FidelityFacade::_pInstance()->_pIsLowFidelity()) return;
  // Only the first instance measures. A 1920 x 1080 screen gives 1200 x 675; measuring again after
  // that change would give 750 x 422.
  if (screenWidth == 0) screenWidth = static_cast<int>(std::lround(engine::Screen::width() * 0.625));
  if (screenHeight == 0) screenHeight = static_cast<int>(std::lround(engine::Screen::height() * 0.625));
  // A screen that reports width 0 leaves the stored width at 0, so nothing is set and a later
  // instance measures it again.
  if (screenWidth > 0) {
    engine::Log::Warning("Reduced fill rate for low spec device.");
    engine::Screen::SetResolution(screenWidth, screenHeight, true);
  }
}

}  // namespace VeltoEngine
