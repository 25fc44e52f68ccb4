/*
 * Maps a material to its cheaper version, by hash map once Initialise has run and by scanning the
 * rows before that. Later edits to the rows show only after another Initialise. Keys are
 * addresses, so a copy of a material does not match its original.
 */
#include "shell/fidelity/LowFidelityMaterialLookUp.h"

#include "engine/render/Material.h"

namespace VeltoEngine {

ENGINE_REGISTER_STRUCT(LowFidelityMaterialLookUp::Row) {
  t.Field("_normalMaterial", &LowFidelityMaterialLookUp::Row::_normalMaterial);
  t.Field("_loFiMaterial", &LowFidelityMaterialLookUp::Row::_loFiMaterial);
}

ENGINE_REGISTER_TYPE(LowFidelityMaterialLookUp) { t.Field("_rows", &LowFidelityMaterialLookUp::_rows); }

void LowFidelityMaterialLookUp::Initialise() {
  VeltoScriptableSingleton::Initialise();
  _dict.clear();
  for (const Row& row : _rows) {
    const engine::Material* normal = row._normalMaterial.Get();
    // emplace leaves an existing key alone, which lets the first row win; assigning through
    // operator[] would favour the last.
    if (normal) _dict.emplace(normal, row._loFiMaterial);
  }
  _dictBuilt = true;
}

engine::Material* LowFidelityMaterialLookUp::GetLowFidelityMaterial(const engine::Material* normalMaterial) const {
  if (!engine::IsPresent(normalMaterial)) return nullptr;
  if (_dictBuilt) {
    auto it = _dict.find(normalMaterial);
    // A matching row with an unset low-fidelity material also yields nullptr, even if a later row
    // for the same material has one.
    return it == _dict.end() ? nullptr : it->second.Get();
  }
  for (const Row& row : _rows)
    if (row._normalMaterial.Get() == normalMaterial) return row._loFiMaterial.Get();
  return nullptr;
}

}  // namespace VeltoEngine
