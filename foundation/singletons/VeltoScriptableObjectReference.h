#pragma once

#include <optional>
#include <vector>

#include "engine/content/ScriptableObject.h"
#include "foundation/singletons/VeltoMonoSingleton.h"

// A scene singleton that lists data assets: the second source of
// VeltoScriptableSingleton<T>.
class VeltoScriptableObjectReference : public VeltoMonoSingleton<VeltoScriptableObjectReference> {
  ENGINE_TYPE(VeltoScriptableObjectReference, VeltoMonoSingleton<VeltoScriptableObjectReference>)

 public:
  VeltoScriptableObjectReference() = default;

  // The reference singleton's list (found, loaded or created through its
  // _pInstance). The list moves to the caller: the singleton's field is
  // cleared. An empty list when there is no singleton or nothing listed.
  static std::vector<engine::Ref<engine::ScriptableObject>> GetAllScriptableObjects();

  // The first listed asset that is a T (a subclass counts; gone entries are
  // skipped), or nullptr. The list is read once into a cache, an empty list
  // too; the cache is cleared when the registered reference is destroyed.
  template <typename T>
  static T* GetScriptableObject() {
    auto& cache = ScriptableObjectsArray();
    if (!cache) cache = GetAllScriptableObjects();
    for (const engine::Ref<engine::ScriptableObject>& entry : *cache)
      if (auto* asset = dynamic_cast<T*>(entry.Get())) return asset;
    return nullptr;
  }

  // Forgets the cached list (static reset).
  static void ClearCache();

  // Editor field: the listed data assets.
  std::vector<engine::Ref<engine::ScriptableObject>> _scriptableObjects;

 protected:
  void OnSingletonDestroy() override;

 private:
  static std::optional<std::vector<engine::Ref<engine::ScriptableObject>>>& ScriptableObjectsArray();
};
