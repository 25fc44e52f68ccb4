#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/scene/SceneManager.h"

namespace engine {

class GameObject;
class ScriptableObject;
class TextAsset;

// A resource load that completes in a later frame; routines can await it.
class ResourceRequest : public AsyncOperation {
 public:
  // The loaded resource, or nullptr (not found, not done yet, or destroyed).
  Object* asset() const { return _asset.Get(); }
  template <typename T>
  T* Get() const {
    return dynamic_cast<T*>(asset());
  }

 private:
  friend class Resources;
  Ref<Object> _asset;
};

// Loads packaged resources by name, once: later loads of a name give the
// same object while it lives. What a name means depends on the type asked for:
//   a data asset class     content/assets/NAME.asset.json
//   GameObject             content/templates/NAME.template.json (the template's root)
//   a component class      the template's root component of that class
//   TextAsset              content/text/NAME.txt
//   Object                 the first of asset, template and text that exists
// A missing resource gives nullptr without a log entry (callers decide
// whether that is an error); a broken file is reported and gives what loaded.
// Templates are never active: their components are not awoken. Copy them
// with Instantiate.
class Resources {
 public:
  template <typename T>
  static T* Load(const std::string& name) {
    return dynamic_cast<T*>(Load(name, ObjectTypeOf<T>()));
  }
  static Object* Load(const std::string& name, const TypeInfo& type);

  static GameObject* LoadTemplate(const std::string& name);
  static ScriptableObject* LoadAsset(const std::string& name);
  static TextAsset* LoadText(const std::string& name);

  // Loads in the next frame (the request completes then).
  template <typename T>
  static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& name) {
    return LoadAsync(name, ObjectTypeOf<T>());
  }
  static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& name, const TypeInfo& type);

  // True while the template of that name is being built (a template that
  // contains a copy of itself is refused with this).
  static bool IsTemplateLoading(const std::string& name);

  // Destroys every loaded resource and forgets it; later loads read the files again.
  static void UnloadAll();
  // Forgets everything without touching objects (engine reset: the objects are gone).
  static void Reset();

  // The Update-stage step: completes the requests made in earlier frames.
  // It runs after the behaviours' Update, so that routines awaiting a
  // request resume in the frame it completes.
  static void CompleteDueLoads();
};

}  // namespace engine
