/*
 * Registers the authored fields of a forklift's objective with the engine and counts delivered
 * boxes against the target.
 */
#include "gameplay/level/LevelData.h"

#include "gameplay/forklift/ForkLift.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/warehouse/Conveyor.h"

ENGINE_REGISTER_STRUCT(LevelData) {
  t.Field("_boxColour", &LevelData::_boxColour);
  t.Field("_requiredBoxes", &LevelData::_requiredBoxes);
  t.Field("_forkLift", &LevelData::_forkLift);
  t.Field("_lineDrawer", &LevelData::_lineDrawer);
  t.Field("_conveyor", &LevelData::_conveyor);
}

// The flag is recomputed on each delivery with >=, so surplus boxes keep it true. With
// _requiredBoxes at 0 it still reads false until a first box arrives.
void LevelData::AddCollectedBox() {
  _numCollectedBoxes += 1;
  _hasCollectedRequiredBoxes = _numCollectedBoxes >= _requiredBoxes;
}

ForkLift* LevelData::_pForkLift() const { return _forkLift.Get(); }
LineDrawer* LevelData::_pLineDrawer() const { return _lineDrawer.Get(); }
Conveyor* LevelData::_pConveyor() const { return _conveyor.Get(); }
