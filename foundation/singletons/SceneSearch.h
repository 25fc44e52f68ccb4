#pragma once

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace VeltoEngine::detail {

// The first live component of type T on an object active in the loaded
// scenes (scenes in load order, the kept scene last; each hierarchy depth
// first), among those the filter accepts.
template <typename T>
T* FindFirstLiveInstance(const std::function<bool(T*)>& accept = {}) {
  for (T* candidate : engine::FindObjectsOfType<T>())
    if (!accept || accept(candidate)) return candidate;
  return nullptr;
}

}  // namespace VeltoEngine::detail
