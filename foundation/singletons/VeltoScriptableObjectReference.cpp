/*
 * Hands the asset list of the scene singleton over to a static cache that typed lookups search.
 * The cache is an optional, so a list not yet read differs from one read and found empty; a static
 * reset or the registered singleton's destruction returns it to unread.
 */
#include "foundation/singletons/VeltoScriptableObjectReference.h"

#include <utility>

#include "engine/core/StaticReset.h"

ENGINE_REGISTER_TYPE(VeltoScriptableObjectReference) {
  t.Field("_scriptableObjects", &VeltoScriptableObjectReference::_scriptableObjects);
}

std::optional<std::vector<engine::Ref<engine::ScriptableObject>>>&
VeltoScriptableObjectReference::ScriptableObjectsArray() {
  static std::optional<std::vector<engine::Ref<engine::ScriptableObject>>> cache;
  return cache;
}

ENGINE_STATIC_RESET("VeltoScriptableObjectReference", [] { VeltoScriptableObjectReference::ClearCache(); });

void VeltoScriptableObjectReference::ClearCache() { ScriptableObjectsArray().reset(); }

std::vector<engine::Ref<engine::ScriptableObject>> VeltoScriptableObjectReference::GetAllScriptableObjects() {
  VeltoScriptableObjectReference* reference = _pInstance();
  if (!engine::IsPresent(reference)) return {};
  // Leaves the field empty, so a second call on the same singleton gives nothing unless it is
  // refilled.
  return std::exchange(reference->_scriptableObjects, {});
}

void VeltoScriptableObjectReference::OnSingletonDestroy() { ClearCache(); }
