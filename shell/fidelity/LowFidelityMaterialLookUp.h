#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "foundation/singletons/VeltoScriptableSingleton.h"

namespace engine {
class Material;
}

namespace VeltoEngine {

// The shared settings asset that maps normal materials to their cheaper
// low-fidelity versions.
class LowFidelityMaterialLookUp final : public VeltoScriptableSingleton<LowFidelityMaterialLookUp> {
  ENGINE_TYPE(LowFidelityMaterialLookUp, VeltoScriptableSingleton<LowFidelityMaterialLookUp>)

 public:
  struct Row {
    ENGINE_STRUCT(Row)
    engine::Ref<engine::Material> _normalMaterial;
    engine::Ref<engine::Material> _loFiMaterial;
  };

  // The low-fidelity material for `normalMaterial`, or nullptr. Before the
  // map is built, the first matching row.
  engine::Material* GetLowFidelityMaterial(const engine::Material* normalMaterial) const;

  std::vector<Row> _rows;

  // Builds the map from the rows in order; the first row of a material wins.
  void Initialise() override;

 private:
  std::unordered_map<const engine::Material*, engine::Ref<engine::Material>> _dict;
  bool _dictBuilt = false;
};

}  // namespace VeltoEngine
