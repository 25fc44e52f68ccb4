/*
 * Clones the template on each request and destroys an instance on return if it still exists; with
 * no template set, a request yields null instead of failing.
 */
#include "shell/pools/BasicPrefabInstantiator.h"

#include "engine/content/Instantiate.h"
#include "engine/core/GameObject.h"

ENGINE_REGISTER_TYPE(VeltoEngine::BasicPrefabInstantiator) {
  t.Field("_prefab", &VeltoEngine::BasicPrefabInstantiator::_prefab);
}

namespace VeltoEngine {

engine::Object* BasicPrefabInstantiator::CreateInstance() {
  engine::Object* prefab = _prefab.Get();
  return prefab ? engine::Instantiate(prefab) : nullptr;
}

void BasicPrefabInstantiator::DestroyInstance(engine::Object* inst) {
  if (engine::IsPresent(inst)) engine::Destroy(inst);
}

}  // namespace VeltoEngine
