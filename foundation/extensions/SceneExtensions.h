#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "foundation/content/ContentAccess.h"
#include "foundation/singletons/TypeNames.h"

// The scene-object part of the utility set Extensions: components, copies
// of templates, lists, hierarchy search and relabelling.
namespace Extensions {

// The T component of obj, added when it has none (then onNewComponent is
// called with it). nullptr for a missing object.
template <typename T>
T* EnsureComponent(engine::GameObject* obj, const std::function<void(T*)>& onNewComponent = {}) {
  if (!engine::IsPresent(obj)) return nullptr;
  if (T* existing = obj->GetComponent<T>()) return existing;
  T* added = obj->AddComponent<T>();
  if (added && onNewComponent) onNewComponent(added);
  return added;
}
template <typename T>
T* EnsureComponent(engine::Component* component, const std::function<void(T*)>& onNewComponent = {}) {
  return engine::IsPresent(component) ? EnsureComponent<T>(component->gameObject(), onNewComponent) : nullptr;
}

// A copy of the template object (placed where the template is, without
// parent) and its T component. When the copy has none, logs
// Object "<copy>" does not have component "<T>" attached and gives nullptr,
// leaving the copy in the scene. `o` only carries the call.
template <typename T>
T* Instantiate(const engine::Object* /*o*/, engine::GameObject* templateObject) {
  engine::GameObject* copy = VeltoEngine::ContentAccess::InstantiateObject(templateObject);
  if (!copy) {
    engine::Log::Error("[Extensions] Instantiate: the template object is missing");
    return nullptr;
  }
  if (T* component = copy->GetComponent<T>()) return component;
  engine::Log::Error("Object \"" + copy->GetName() + "\" does not have component \"" +
                     VeltoEngine::detail::TypeShortName<T>() + "\" attached");
  return nullptr;
}

// The same for the packaged template of that name; logs and gives nullptr
// when there is none.
template <typename T>
T* Instantiate(const engine::Object* o, std::string_view templateName) {
  engine::GameObject* templateObject = VeltoEngine::ContentAccess::IsSafeResourceName(templateName)
                                           ? engine::Resources::LoadTemplate(std::string(templateName))
                                           : nullptr;
  if (!templateObject) {
    engine::Log::Error("[Extensions] Instantiate: template \"" + std::string(templateName) +
                       "\" is missing from the resources");
    return nullptr;
  }
  return Instantiate<T>(o, templateObject);
}

// Destroys the object (at the end of the frame while the application plays,
// at once otherwise) and clears the reference; then makes one new empty
// scene object and destroys it the same way.
void hardDestroySceneObject(engine::GameObject*& objectToDestroy);

// Appends all elements to the list in order.
template <typename T, typename... E>
void Add(std::vector<T>& list, E&&... elements) {
  (list.push_back(std::forward<E>(elements)), ...);
}

// Calls action(key, value) for every entry, in the map's order.
template <typename Map, typename F>
void EnumerateDictionary(const Map& dict, F&& action) {
  for (const auto& [key, value] : dict) action(key, value);
}

// In place: for i from the last index down to 1, swap i with a random index
// from 0 to i (the engine's random numbers).
template <typename T>
void Shuffle(std::vector<T>& list) {
  for (size_t i = list.size(); i-- > 1;) {
    const auto j = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(i) + 1));
    using std::swap;
    swap(list[i], list[j]);
  }
}

// The path from the scene root: the separator and the name for a root
// object, else the parent's path, the separator and the name ("/Root/Child").
std::string GetFullName(const engine::GameObject* gob, char separator = '/');
std::string GetFullName(const engine::Component* component, char separator = '/');

// The child of that name (or "a/b" path) of targ; else the first result of
// the same search below each child, in child order; never targ itself.
engine::Transform* FindChildDeep(engine::Transform* targ, std::string_view name);

// Every transform bearing the tag in parent's hierarchy, parent included,
// depth first. One shared list, refilled by every call and valid until the
// next one.
const std::vector<engine::Transform*>& FindChildrenWithTag(engine::Transform* parent, std::string_view tag);

// Sets the layer of targ and every descendant, inactive ones included. A
// layer outside 0..31 is logged ("Layer: " + layer) and refused by the engine.
void SetLayerRecursively(engine::GameObject* targ, int layer);
void SetTagRecursively(engine::GameObject* targ, std::string_view tag);

}  // namespace Extensions
