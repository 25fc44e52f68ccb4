#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

void Scene::AddRoot(GameObject* object) {
  if (std::find(_roots.begin(), _roots.end(), object) == _roots.end()) _roots.push_back(object);
}

void Scene::RemoveRoot(GameObject* object) { _roots.erase(std::remove(_roots.begin(), _roots.end(), object), _roots.end()); }

int Scene::IndexOf(const GameObject* object) const {
  auto it = std::find(_roots.begin(), _roots.end(), object);
  return it == _roots.end() ? -1 : static_cast<int>(it - _roots.begin());
}

void Scene::Move(GameObject* object, int index) {
  RemoveRoot(object);
  index = std::clamp(index, 0, static_cast<int>(_roots.size()));
  _roots.insert(_roots.begin() + index, object);
}

}  // namespace engine
