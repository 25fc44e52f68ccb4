#pragma once

#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class Material;
class GameObject;
}  // namespace engine

namespace VeltoEngine {

// Small components that act once, when created, on a low-fidelity device.

// Swaps the shared material of this object's renderer (and, with
// _affectChildren, of every descendant's first renderer): to _lowFiMaterial,
// or to the look-up table's version, optionally only where the material is
// _specificNormalMaterial. A material without a replacement stays.
class LowFidelityMaterialSwap final : public engine::Behaviour {
  ENGINE_TYPE(LowFidelityMaterialSwap, engine::Behaviour)

 public:
  engine::Ref<engine::Material> _lowFiMaterial;
  engine::Ref<engine::Material> _specificNormalMaterial;
  bool _affectChildren = false;

  void Awake() override;

 private:
  void Swap(engine::GameObject* object);
};

// With no components listed, deactivates its own object; otherwise
// disables each listed component that is present.
class DeactivateOnLowFidelity final : public engine::Behaviour {
  ENGINE_TYPE(DeactivateOnLowFidelity, engine::Behaviour)

 public:
  std::vector<engine::Ref<engine::Component>> _components;

  void Awake() override;
};

// Deactivates originalGO, then activates lowFiGO.
class SwapGameObjectOnLowFidelity final : public engine::Behaviour {
  ENGINE_TYPE(SwapGameObjectOnLowFidelity, engine::Behaviour)

 public:
  engine::Ref<engine::GameObject> originalGO;
  engine::Ref<engine::GameObject> lowFiGO;

  void Awake() override;
};

// Lowers the screen resolution to 0.625 of the size first seen, once per run
// (later instances reuse the stored size rather than shrinking further).
class VisualQualityAdjust final : public engine::Behaviour {
  ENGINE_TYPE(VisualQualityAdjust, engine::Behaviour)

 public:
  static int screenWidth;
  static int screenHeight;

  void Awake() override;
};

}  // namespace VeltoEngine
