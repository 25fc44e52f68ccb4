#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

// Prototype controls: raises and lowers a fork with Page Up and Page Down;
// the mast rides along while the fork is between the mast's top and its own.
class ForkController : public engine::Behaviour {
  ENGINE_TYPE(ForkController, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ForkController] ";

  // Set in the scene.
  engine::Ref<engine::Transform> fork;
  engine::Ref<engine::Transform> mast;
  float speedTranslate = 0;
  engine::Vector3 maxY{0, 0, 0};
  engine::Vector3 minY{0, 0, 0};
  engine::Vector3 maxYmast{0, 0, 0};
  engine::Vector3 minYmast{0, 0, 0};
  // Whether the mast moves along with the fork in this physics step.
  bool mastMoveTrue = false;

 protected:
  void FixedUpdate() override;
};
