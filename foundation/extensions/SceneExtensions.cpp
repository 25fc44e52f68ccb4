/*
 * Searches, names, relabels and destroys objects in a scene hierarchy. The tag search and the two
 * relabelling calls walk the tree recursively and skip children that are no longer present.
 * Relabelling gathers its own list before changing anything, while the tag search fills one static
 * list that all its callers share, so a caller must finish with a result or copy it before
 * searching again.
 */
#include "foundation/extensions/SceneExtensions.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/StaticReset.h"
#include "engine/scene/SceneManager.h"

namespace Extensions {

namespace {
std::vector<engine::Transform*>& DummyTransformList() {
  static std::vector<engine::Transform*> list;
  return list;
}

// targ and every descendant, depth first, a node before its children.
void CollectHierarchy(engine::Transform* node, std::vector<engine::Transform*>& out) {
  out.push_back(node);
  for (engine::Transform* child : node->children())
    if (engine::IsPresent(child)) CollectHierarchy(child, out);
}

// The same walk keeping only the transforms whose object bears `tag`,
// straight into `out`: no list of its own.
void AppendTagged(engine::Transform* node, std::string_view tag, std::vector<engine::Transform*>& out) {
  if (node->gameObject()->tag() == tag) out.push_back(node);
  for (engine::Transform* child : node->children())
    if (engine::IsPresent(child)) AppendTagged(child, tag, out);
}

void DestroySceneObject(engine::Object* object) {
  if (engine::Application::isPlaying()) engine::Destroy(object);
  else engine::DestroyImmediate(object);
}
}  // namespace

// Emptying the shared list drops its pointers to transforms; clear alone keeps the capacity, so
// shrink_to_fit asks for that memory back too.
ENGINE_STATIC_RESET("Extensions::FindChildrenWithTag", [] {
  DummyTransformList().clear();
  DummyTransformList().shrink_to_fit();
});

void hardDestroySceneObject(engine::GameObject*& objectToDestroy) {
  if (engine::IsPresent(objectToDestroy)) DestroySceneObject(objectToDestroy);
  objectToDestroy = nullptr;
  // Then one new empty object, destroyed the same way; the reference stays null.
  if (engine::SceneManager::GetActiveScene()) DestroySceneObject(engine::GameObject::Create());
}

std::string GetFullName(const engine::GameObject* gob, char separator) {
  if (!engine::IsPresent(gob)) return "";
  std::vector<const engine::GameObject*> chain;
  for (const engine::Transform* t = gob->transform(); t; t = t->parent()) chain.push_back(t->gameObject());
  std::string path;
  // The chain was gathered from the object up to its root, so it is read backwards. With '.' as
  // separator, Leaf under Top gives the chain Leaf, Top and the path ".Top.Leaf".
  for (size_t i = chain.size(); i-- > 0;) {
    path.push_back(separator);
    path += chain[i]->GetName();
  }
  return path;
}

std::string GetFullName(const engine::Component* component, char separator) {
  return engine::IsPresent(component) ? GetFullName(component->gameObject(), separator) : "";
}

engine::Transform* FindChildDeep(engine::Transform* targ, std::string_view name) {
  if (!engine::IsPresent(targ)) return nullptr;
  // A direct match wins over a deeper one, even a deeper one below an earlier sibling; only when
  // it fails does the search go down, child by child.
  if (engine::Transform* direct = targ->Find(name)) return direct;
  for (engine::Transform* child : targ->children())
    if (engine::Transform* found = FindChildDeep(child, name)) return found;
  return nullptr;
}

const std::vector<engine::Transform*>& FindChildrenWithTag(engine::Transform* parent, std::string_view tag) {
  std::vector<engine::Transform*>& list = DummyTransformList();
  // Cleared before the parent is checked, so a missing parent yields an empty list and not the
  // previous result.
  list.clear();
  if (!engine::IsPresent(parent)) {
    engine::Log::Error("FindChildrenWithTag() - Argument \"parent\" is null");
    return list;
  }
  AppendTagged(parent, tag, list);
  return list;
}

void SetLayerRecursively(engine::GameObject* targ, int layer) {
  if (!engine::IsPresent(targ)) return;
  if (layer < 0 || layer > 31) engine::Log::Info("Layer: " + std::to_string(layer));
  std::vector<engine::Transform*> all;
  CollectHierarchy(targ->transform(), all);
  // The walk put parents before their children, so going backwards relabels each child before its
  // parent.
  for (size_t i = all.size(); i-- > 0;) all[i]->gameObject()->SetLayer(layer);
}

void SetTagRecursively(engine::GameObject* targ, std::string_view tag) {
  if (!engine::IsPresent(targ)) return;
  std::vector<engine::Transform*> all;
  CollectHierarchy(targ->transform(), all);
  for (size_t i = all.size(); i-- > 0;) all[i]->gameObject()->SetTag(std::string(tag));
}

}  // namespace Extensions
