#include "gameplay/tutorial/FtuePath.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"

namespace {
engine::Ref<FtuePath> sCurrent;
}

ENGINE_STATIC_RESET("FtuePath", [] { sCurrent = nullptr; });

ENGINE_REGISTER_TYPE(FtuePath) { t.Field("_pathRoot", &FtuePath::_pathRoot); }

FtuePath* FtuePath::_pCurrent() { return sCurrent.Get(); }

void FtuePath::Awake() {
  sCurrent = this;
  _path.clear();
  if (!_pathRoot) return;
  std::function<void(engine::Transform*)> collect = [&](engine::Transform* node) {
    for (engine::Transform* child : node->children()) {
      if (!child->gameObject()->activeInHierarchy()) continue;
      _path.emplace_back(child);
      collect(child);
    }
  };
  collect(_pathRoot.Get());
}

void FtuePath::OnDestroy() {
  if (sCurrent.Get() == this) sCurrent = nullptr;
}
