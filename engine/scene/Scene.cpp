/*
 * Keeps a scene's root objects in an ordered list, with a set beside it for quick membership
 * tests. Both must hold the same objects, so every change here touches the two together.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <iterator>

namespace engine {

void Scene::AddRoot(GameObject* object) {
  if (_rootSet.insert(object).second) _roots.push_back(object);
}

void Scene::RemoveRoot(GameObject* object) {
  if (_rootSet.erase(object) == 0) return;
  // Searched from the end: the newest roots are the ones most often removed.
  auto it = std::find(_roots.rbegin(), _roots.rend(), object);
  // base() of a reverse iterator points one past its element, so the iterator is advanced first to
  // erase the found root itself.
  _roots.erase(std::next(it).base());
}

int Scene::IndexOf(const GameObject* object) const {
  auto it = std::find(_roots.begin(), _roots.end(), object);
  return it == _roots.end() ? -1 : static_cast<int>(it - _roots.begin());
}

void Scene::Move(GameObject* object, int index) {
  RemoveRoot(object);
  // The index counts positions after the object has been taken out: with roots A, B, C, moving A
  // to 2 gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(_roots.size()));
  _roots.insert(_roots.begin() + index, object);
  _rootSet.insert(object);
}

}  // namespace engine
