#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "foundation/singletons/VeltoMonoSingleton.h"
#include "gameplay/level/LevelEndCause.h"

class ShelfPart;

// The level's one coordinator of shelving wobble and collapse. A brush
// shakes the pieces near it; the first hard hit ends the level and brings
// the shelving down. It answers the level's collapse services while it
// lives, so the forklifts and boxes reach it without knowing it.
class CollapseController final : public VeltoMonoSingleton<CollapseController> {
  ENGINE_TYPE(CollapseController, VeltoMonoSingleton<CollapseController>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[CollapseController] ";
  static constexpr float REACH = 5.0f;
  static constexpr int ROUNDS = 7;
  static constexpr double ROUND_HALF_SECONDS = 0.25;
  // The cause a collapse reports when its caller names none.
  static constexpr ELevelEndCause DEFAULT_CAUSE = ELevelEndCause::SHELF_HEAD_ON;

  void TriggerWobble(const engine::Vector3& position, const engine::Vector3& direction);
  // `cause` names what ended the level.
  void TriggerCollapse(const engine::Vector3& position, ELevelEndCause cause = DEFAULT_CAUSE);
  void TriggerCollapseNearestPoint(const engine::Vector3& position);

  void Start() override;

  bool _pIsCollapsing() const { return _isCollapsing; }
  const std::vector<engine::Ref<ShelfPart>>& _pShelfParts() const { return _shelfParts; }

 protected:
  void OnSingletonAwake() override;

 private:
  void FindShelfParts();
  engine::Routine CollapseRounds();

  bool _isCollapsing = false;
  std::vector<engine::Ref<ShelfPart>> _shelfParts;
};
