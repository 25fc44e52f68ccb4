/*
 * Builds scene objects and keeps their component list, their active state down the hierarchy and
 * their scene membership in step. ObjectTable owns the objects and components; the pointers stored
 * here are plain references. Changes that concern behaviours go to Lifecycle, whose hooks may run
 * before the call returns, so presence is checked again afterwards. The free functions at the end
 * queue a destruction, destroy at once or move a hierarchy to the keep scene.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Scene* scene) {
  // Token is a private type, so only this class and its friends can construct an object although
  // the constructor is public.
  GameObject* go = ObjectTable::Create<GameObject>(Token{});
  go->_name = std::move(name);
  auto transform = std::make_unique<Transform>();
  go->_transform = transform.get();
  transform->_gameObject = go;
  go->_components.push_back(transform.get());
  ObjectTable::Get().Adopt(std::move(transform));
  go->_scene = scene ? scene : SceneManager::GetActiveScene();
  go->_scene->AddRoot(go);
  return go;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  if (_destroying || !IsAlive()) {
    // Its teardown has already walked the components: this one would be
    // released without ever leaving the frame's lists.
    Log::Error("[GameObject] AddComponent: '" + _name + "' is being destroyed; the component is not added");
    ObjectTable::Get().Release(raw);
    ObjectTable::Get().Adopt(std::move(component));
    return;
  }
  // The component is linked, listed and owned before OnAttached, because Awake and OnEnable can
  // run inside that call and may look up their object or its components.
  raw->_gameObject = this;
  _components.push_back(raw);
  ObjectTable::Get().Adopt(std::move(component));
  Lifecycle::Get().OnAttached(raw);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* raw = component.get();
  Attach(std::move(component));
  // A hook run by Attach may already have destroyed the component, hence the second check before
  // handing it out.
  return IsPresent(raw) ? raw : nullptr;
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("[GameObject] SetLayer: layer " + std::to_string(layer) + " is outside 0..31");
    return;
  }
  if (layer != _layer) Transform::RaiseSceneVersion();
  _layer = layer;
}

void GameObject::SetActive(bool active) {
  if (_activeSelf == active || _destroying) return;
  _activeSelf = active;
  RefreshActiveInHierarchy();
}

// An object with activeSelf true under an inactive parent gets false here; a root counts as having
// an active parent.
void GameObject::RefreshActiveInHierarchy() {
  Transform* parent = _transform->parent();
  const bool parentActive = parent ? parent->gameObject()->_activeInHierarchy : true;
  const bool now = _activeSelf && parentActive;
  // Descendants depend on this object only through this value, so an unchanged result ends the
  // walk.
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  // Parents first on activation, children first on deactivation.
  if (now) Lifecycle::Get().OnActiveChanged(this, true);
  // Iterates a copy, since hooks may reparent or destroy children while the loop runs.
  const std::vector<Transform*> children = _transform->children();
  for (Transform* child : children)
    if (IsPresent(child)) child->gameObject()->RefreshActiveInHierarchy();
  if (!now) Lifecycle::Get().OnActiveChanged(this, false);
}

// Runs once the parent link has changed; wasRoot carries the state from before.
void GameObject::OnParentChanged(bool wasRoot) {
  const bool isRoot = _transform->parent() == nullptr;
  if (wasRoot && !isRoot && _scene) _scene->RemoveRoot(this);
  if (isRoot && !wasRoot && _scene) _scene->AddRoot(this);
  if (!isRoot) {
    // A child lives in its parent's scene.
    Scene* parentScene = _transform->parent()->gameObject()->_scene;
    // The parent is set by now, so MoveToScene leaves the root lists alone for this object and
    // only updates the scene down the subtree.
    if (parentScene != _scene) MoveToScene(parentScene);
  }
  RefreshActiveInHierarchy();
}

void GameObject::MoveToScene(Scene* scene) {
  // Must come before the assignment below, as the object is listed in the old scene. Only a root
  // touches these lists.
  if (_transform->parent() == nullptr && _scene) _scene->RemoveRoot(this);
  _scene = scene;
  if (_transform->parent() == nullptr && _scene) _scene->AddRoot(this);
  for (Transform* child : _transform->children()) child->gameObject()->MoveToScene(scene);
}

int GameObject::RootIndex() const { return _scene ? _scene->IndexOf(this) : 0; }

void GameObject::SetRootIndex(int index) {
  if (_scene) _scene->Move(this, index);
}

bool GameObject::IsBeingDestroyed() const { return _destroying || !IsAlive(); }

bool GameObject::IsKeptAcrossLoads() const { return _scene == SceneManager::KeepScene(); }

void GameObject::MarkKeptAcrossLoads() {
  GameObject* root = _transform->root()->gameObject();
  root->MoveToScene(SceneManager::KeepScene());
}

namespace {
template <typename P>
GameObject* FindInHierarchy(GameObject* go, P&& pred) {
  // Skips the whole subtree, as nothing below an inactive object is active.
  if (!go->activeInHierarchy()) return nullptr;
  if (pred(go)) return go;
  for (Transform* c : go->transform()->children())
    if (GameObject* found = FindInHierarchy(c->gameObject(), pred)) return found;
  return nullptr;
}

template <typename P>
GameObject* FindLoaded(P&& pred) {
  for (Scene* scene : SceneManager::LoadedScenes())
    for (GameObject* root : scene->GetRootGameObjects())
      if (GameObject* found = FindInHierarchy(root, pred)) return found;
  return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
  return FindLoaded([name](GameObject* go) { return go->GetName() == name; });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  return FindLoaded([tag](GameObject* go) { return go->tag() == tag; });
}

// Lets the FindObjectsOfType template reach the scene list without its header including
// SceneManager.
std::vector<Scene*> LoadedScenesForSearch() { return SceneManager::LoadedScenes(); }

void Destroy(Object* object, float delay) {
  if (!IsPresent(object)) return;
  // A negative or NaN delay becomes 0. At game time 12 a delay of 2.5 gives a due time of 14.5.
  const double d = delay > 0 && delay < 1e9f ? delay : 0.0;
  Lifecycle::Get().QueueDestroy(object, Time::time() + d);
}

void DestroyImmediate(Object* object) { Lifecycle::Get().DestroyNow(object); }

void DontDestroyOnLoad(Object* object) {
  if (!IsPresent(object)) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    go->MarkKeptAcrossLoads();
  } else if (auto* c = dynamic_cast<Component*>(object); c && c->gameObject()) {
    c->gameObject()->MarkKeptAcrossLoads();
  }
}

}  // namespace engine
