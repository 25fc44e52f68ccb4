#pragma once

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"
#include "gameplay/warehouse/Box.h"

class ForkLift;
class LineDrawer;
class Conveyor;

// One forklift's objective in a level scene: which colour it delivers, how
// many, and its path drawer and conveyor. The count of delivered boxes is
// kept while the level runs.
struct LevelData {
  ENGINE_STRUCT(LevelData)

  Box::EBoxColour _boxColour = Box::EBoxColour::BLUE;
  int32_t _requiredBoxes = 0;
  engine::Ref<ForkLift> _forkLift;
  engine::Ref<LineDrawer> _lineDrawer;
  engine::Ref<Conveyor> _conveyor;
  int32_t _numCollectedBoxes = 0;
  bool _hasCollectedRequiredBoxes = false;

  ForkLift* _pForkLift() const;
  LineDrawer* _pLineDrawer() const;
  Conveyor* _pConveyor() const;
  Box::EBoxColour _pBoxColour() const { return _boxColour; }
  int32_t _pRequiredBoxes() const { return _requiredBoxes; }
  bool _pHasCollectedRequiredBoxes() const { return _hasCollectedRequiredBoxes; }
  int32_t _pNumCollectedBoxes() const { return _numCollectedBoxes; }

  void AddCollectedBox();
};
