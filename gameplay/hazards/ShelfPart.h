#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {
class Rigidbody;
}

// One piece of collapsible shelving. It stands still as a sleeping
// kinematic body until a brush shakes it or the level's collapse brings it
// down; a falling piece brings down the standing pieces near it a moment
// later.
class ShelfPart final : public engine::Behaviour {
  ENGINE_TYPE(ShelfPart, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ShelfPart] ";
  // Sideways impulse of a collapsing piece.
  static constexpr float SIDE_FORCE = 5.0f;
  // How far a falling piece reaches the standing pieces it brings down.
  static constexpr float CHAIN_RADIUS = 5.0f;
  static constexpr double CHAIN_DELAY_SECONDS = 0.2;

  void Awake() override;

  void Shake(engine::Vector3 shake);
  void Collapse();

  bool _pIsCollapsing() const { return _isCollapsing; }
  int _pCollapseLayer() const { return _collapseLayer; }

 private:
  engine::Routine CollapseOthersInRadius();

  engine::Ref<engine::Rigidbody> _body;
  bool _isCollapsing = false;
  int _collapseLayer = 0;
};
