/*
 * Flattens a transform hierarchy into a list of points once, at Awake; later changes to the
 * hierarchy do not reach the list.
 */
#include "gameplay/tutorial/FtuePath.h"

#include <functional>

#include "engine/core/GameObject.h"

ENGINE_REGISTER_TYPE(FtuePath) { t.Field("_pathRoot", &FtuePath::_pathRoot); }

void FtuePath::Awake() {
  _path.clear();
  if (!_pathRoot) return;
  std::function<void(engine::Transform*)> collect = [&](engine::Transform* node) {
    for (engine::Transform* child : node->children()) {
      // Skipping an inactive child skips its whole subtree too.
      if (!child->gameObject()->activeInHierarchy()) continue;
      _path.emplace_back(child);
      collect(child);
    }
  };
  collect(_pathRoot.Get());
}
