#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

class ScriptableObject;
namespace detail {
// Lets the loaders run Awake once an asset's fields are set.
struct AssetAccess {
  static void Awaken(ScriptableObject* asset);
};
}  // namespace detail

// Base of data assets: engine objects that hold data set outside the code
// (content/assets/NAME.asset.json) and are shared by whoever loads them by
// name (Resources::Load). A derived class registers its fields with
// ENGINE_TYPE / ENGINE_REGISTER_TYPE like a component.
class ScriptableObject : public Object {
  ENGINE_TYPE(ScriptableObject, Object)

 public:
  ScriptableObject() = default;

  // A new, empty asset of the type, owned by the engine; Awake has run.
  template <typename T>
  static T* CreateInstance() {
    static_assert(std::is_base_of_v<ScriptableObject, T>, "CreateInstance needs a data asset type");
    T* asset = ObjectTable::Create<T>();
    asset->RunAwake();
    return asset;
  }
  // The same for a registered type; nullptr (and an error) for a type that
  // is not a data asset or cannot be made.
  static ScriptableObject* CreateInstance(const TypeInfo& type);

  // Runs once, after the asset's fields are set (loaded, copied or new).
  virtual void Awake() {}

 private:
  friend struct detail::AssetAccess;
  void RunAwake();
  bool _awoken = false;
};

}  // namespace engine
