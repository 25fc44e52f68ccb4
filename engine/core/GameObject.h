#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/scene/Scene.h"

namespace engine {

class Scene;
class Behaviour;

// The component as a T, or null. A final type is told by the component's
// exact type, which spares the walk of the class hierarchy that a
// dynamic_cast takes (lookups run for many objects every frame).
template <typename T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
    return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

// A scene object: name, tag, layer, active flag, a transform and components.
class GameObject final : public Object {
 public:
  // Creates an active object at the root of the active scene.
  static GameObject* Create(std::string name = "GameObject", Scene* scene = nullptr);

  Transform* transform() const { return _transform; }
  Scene* scene() const { return _scene; }

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  int layer() const { return _layer; }
  void SetLayer(int layer);
  const std::string& tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return _tag == tag; }

  // Adds a component of type T; Awake and OnEnable run inside the call when
  // the object is active in the hierarchy.
  template <typename T, typename... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return IsPresent(raw) ? raw : nullptr;
  }
  // Adds an already constructed component (used by the type registry).
  Component* AddComponent(std::unique_ptr<Component> component);

  template <typename T>
  T* GetComponent() const {
    for (Component* c : _components)
      if (auto* t = ComponentAs<T>(c); t && c->IsAlive()) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (Component* c : _components)
      if (auto* t = ComponentAs<T>(c); t && c->IsAlive()) out.push_back(t);
    return out;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : _transform->children())
      if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return;
    for (Component* c : _components)
      if (auto* t = ComponentAs<T>(c); t && c->IsAlive()) out.push_back(t);
    for (Transform* child : _transform->children())
      child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->_transform->parent() ? go->_transform->parent()->gameObject() : nullptr)
      if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
  }

  const std::vector<Component*>& components() const { return _components; }

  // True from the start of its destruction: it takes no new components or children.
  bool IsBeingDestroyed() const;

  // Kept across single scene loads (moves the root object to the keep scene).
  bool IsKeptAcrossLoads() const;
  void MarkKeptAcrossLoads();

  // Finds an active object by name in the loaded scenes.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);

 private:
  friend class Transform;
  friend class Scene;
  friend class SceneManager;
  friend class Lifecycle;
  struct Token {};

 public:
  explicit GameObject(Token) {}

 private:
  void Attach(std::unique_ptr<Component> component);
  void OnParentChanged(bool wasRoot);
  void RefreshActiveInHierarchy();
  int RootIndex() const;
  void SetRootIndex(int index);
  void MoveToScene(Scene* scene);

  Transform* _transform = nullptr;
  Scene* _scene = nullptr;
  std::vector<Component*> _components;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _destroying = false;
};

template <typename T>
T* Component::GetComponent() const {
  return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return _gameObject ? _gameObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <typename T>
T* Component::GetComponentInParent() const {
  return _gameObject ? _gameObject->GetComponentInParent<T>() : nullptr;
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return _gameObject ? _gameObject->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

// Every live component of type T (or implementing interface T) in the loaded
// scenes, scenes in load order with the keep scene last, each hierarchy depth
// first; inactive objects only when asked.
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
// The first of those, or nullptr.
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
  const std::vector<T*> all = FindObjectsOfType<T>(includeInactive);
  return all.empty() ? nullptr : all.front();
}

// Destroys a scene object or component at the end of the frame (or after
// `delay` seconds of game time).
void Destroy(Object* object, float delay = 0.0f);
// Destroys at once; safe from inside the destroyed object's own callbacks.
void DestroyImmediate(Object* object);
// Keeps a root object (or the root of a child) across single scene loads.
void DontDestroyOnLoad(Object* object);

std::vector<Scene*> LoadedScenesForSearch();

template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (Scene* scene : LoadedScenesForSearch())
    for (GameObject* root : scene->GetRootGameObjects())
      if (IsPresent(root)) root->GetComponentsInChildren<T>(out, includeInactive);
  return out;
}

}  // namespace engine
