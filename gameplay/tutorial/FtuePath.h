#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

// The demonstration path of the first level: the active objects under
// `_pathRoot`, depth first in hierarchy order, the root itself left out.
class FtuePath final : public engine::Behaviour {
  ENGINE_TYPE(FtuePath, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[FtuePath] ";

  const std::vector<engine::Ref<engine::Transform>>& _pPath() const { return _path; }

  void Awake() override;

  // Editor-set.
  engine::Ref<engine::Transform> _pathRoot;

 private:
  std::vector<engine::Ref<engine::Transform>> _path;
};
