#pragma once

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "gameplay/tutorial/FtueModuleBase.h"

class BoxStack;
struct LevelData;

// The drawing tutorial of the first level: once play starts, a pointer on
// the tutorial overlay travels along the level's demonstration path while
// the first forklift's line grows behind it and a box is marked; repeated
// until the player presses a forklift. Presses are ignored during the first
// demonstration only.
class FtueModuleDrawLine final : public FtueModuleBase {
 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[FtueModuleDrawLine] ";
  // The demonstration marks the tutorial box when this many points are drawn.
  static constexpr int MARK_BOX_AT_POINT = 15;

  // The pause after drawing demonstration point `drawn` (1-based) of a path
  // of `pathLength` points: the line speeds up as it grows.
  static double DrawPointWait(int drawn, int pathLength);

  EModuleType _pModuleType() const override { return EModuleType::DRAW_LINE; }
  bool CanStart() override;
  void OnStart() override;
  void OnUpdate() override {}
  void OnFinish() override;
  void OnCancel() override;

  // What the level scene lacks for the demonstration (empty: it can run).
  static std::vector<std::string> MissingParts();

  bool _pIsRunning() const { return _isRunning; }

 private:
  engine::Routine FtueSequence();
  engine::Routine CheckForkliftPressed();
  engine::Routine TweenPointerScale(float from, float to, double seconds);
  void StopDemonstration();

  std::vector<engine::Ref<engine::Transform>> _ftuePath;
  const LevelData* _levelData = nullptr;
  engine::Ref<BoxStack> _boxStack;
  engine::RoutineHandle _ftueSequenceCorountine;
  engine::RoutineHandle _checkPressedCorountine;
  engine::RoutineHandle _pointerTween;
  bool _isRunning = false;
  bool _hasLoggedMissing = false;
};
