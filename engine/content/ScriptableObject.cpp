/*
 * Makes data assets from a runtime type and sends every awakening through one flag, so Awake runs
 * at most once per asset, whether creation or a loader asks for it.
 */
#include "engine/content/ScriptableObject.h"

#include "engine/core/Log.h"

namespace engine {

ENGINE_REGISTER_TYPE(ScriptableObject) {}

ScriptableObject* ScriptableObject::CreateInstance(const TypeInfo& type) {
  if (!type.IsSubclassOf(&StaticType()) || !type.factory) {
    Log::Error("[ScriptableObject] CreateInstance: '" + type.name + "' is not a data asset type that can be made");
    return nullptr;
  }
  std::unique_ptr<Object> made = type.factory();
  auto* asset = dynamic_cast<ScriptableObject*>(made.get());
  if (!asset) return nullptr;
  ObjectTable::Get().Adopt(std::move(made));
  asset->RunAwake();
  return asset;
}

void detail::AssetAccess::Awaken(ScriptableObject* asset) { asset->RunAwake(); }

void ScriptableObject::RunAwake() {
  if (_awoken) return;
  // Set before the call, so an Awake that leads back here returns at once.
  _awoken = true;
  Awake();
}

}  // namespace engine
