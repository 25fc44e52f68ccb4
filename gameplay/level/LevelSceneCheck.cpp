/*
 * Inspects a loaded level scene and reports its faults as lines of text, going on after each fault
 * so that one run lists them together. Check covers what the game needs to run the level: it walks
 * the controller's objectives, then searches the scene for forklifts no objective named, for
 * ground, for overlapping bounds and for a camera. CheckAuthoring compares the objectives with
 * each other and with their forklifts' colours. Lines about an objective start with its index in
 * _levelData, so they can be traced back to the entry.
 */
#include "gameplay/level/LevelSceneCheck.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/ColliderBoxes.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelBounds.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/warehouse/Box.h"
#include "gameplay/warehouse/Conveyor.h"

namespace {
// LAYER_GROUND is a bit mask while layer() is an index, hence the shift: layer 8 becomes bit 256.
// One matching collider is enough.
bool HasGround() {
  for (engine::Collider* collider : engine::FindObjectsOfType<engine::Collider>()) {
    const engine::GameObject* go = collider->gameObject();
    if ((GameDefines::GlobalDefines::LAYER_GROUND & (1u << go->layer())) != 0) return true;
  }
  return false;
}

// A forklift collider that starts inside the level's bounds would end the
// level at the first physics step, before the player could draw.
void CheckBoundsClearOfStarts(std::vector<std::string>& missing) {
  // Gathered once, before the loop over the bounds, so the scene is not searched again for each
  // edge.
  std::vector<engine::Collider*> forkLiftColliders;
  for (engine::Collider* collider : engine::FindObjectsOfType<engine::Collider>())
    if (collider->CompareTag(GameDefines::GlobalDefines::TAG_FORKLIFT)) forkLiftColliders.push_back(collider);
  for (const LevelBounds* bounds : engine::FindObjectsOfType<LevelBounds>()) {
    for (engine::Collider* edge : bounds->gameObject()->GetComponents<engine::Collider>()) {
      // Disabled or inactive edges are left out of the overlap test.
      if (!edge->isActiveAndEnabled()) continue;
      const ColliderBox edgeBox = ColliderBox::Of(*edge);
      // Reports per pair of colliders, so a forklift with two colliders inside the same edge
      // yields two lines.
      for (engine::Collider* forkLift : forkLiftColliders)
        if (ColliderBox::Overlap(edgeBox, ColliderBox::Of(*forkLift)))
          missing.push_back("level bounds '" + bounds->GetName() + "' overlap the start of forklift '" +
                            forkLift->GetName() + "'");
    }
  }
}
}  // namespace

std::vector<std::string> LevelSceneCheck::Check(const GameController& controller) {
  std::vector<std::string> missing;
  const std::vector<LevelData>& levelData = controller._pLevelData();
  if (levelData.empty()) missing.push_back("no level data (the controller's _levelData is empty)");
  // Forklifts named by the entries so far. It serves twice: to catch a forklift named again, and
  // after the loop to find forklifts in the scene that no entry names.
  std::vector<const ForkLift*> seen;
  for (size_t i = 0; i < levelData.size(); ++i) {
    const LevelData& data = levelData[i];
    const std::string entry = "_levelData[" + std::to_string(i) + "]";
    const ForkLift* forkLift = data._forkLift.Get();
    if (!forkLift) {
      missing.push_back(entry + " has no forklift");
    } else {
      // The search has to come before the push_back, or each forklift would find itself and be
      // reported as a repeat.
      if (std::find(seen.begin(), seen.end(), forkLift) != seen.end())
        missing.push_back(entry + " names forklift '" + forkLift->GetName() + "' a second time");
      seen.push_back(forkLift);
      if (!forkLift->_pCarryPoint()) missing.push_back(entry + " forklift '" + forkLift->GetName() + "' has no carry point");
      // A lift riser alone is enough. Without one, both robot forks are needed, so a single fork
      // is still reported.
      if (!forkLift->_liftRiser && !(forkLift->_leftRobotFork && forkLift->_rightRobotFork))
        missing.push_back(entry + " forklift '" + forkLift->GetName() + "' has neither a lift riser nor robot forks");
    }
    if (!data._lineDrawer) missing.push_back(entry + " has no line drawer");
    const Conveyor* conveyor = data._conveyor.Get();
    if (!conveyor) {
      missing.push_back(entry + " has no conveyor");
    } else {
      if (!conveyor->_pForkLiftPoint()) missing.push_back(entry + " conveyor '" + conveyor->GetName() + "' has no forklift point");
      if (!conveyor->_pDropOffPoint()) missing.push_back(entry + " conveyor '" + conveyor->GetName() + "' has no drop-off point");
    }
  }
  // The reverse of the loop above, from scene to objectives; it relies on seen being complete by
  // now.
  for (const ForkLift* forkLift : engine::FindObjectsOfType<ForkLift>())
    if (std::find(seen.begin(), seen.end(), forkLift) == seen.end())
      missing.push_back("forklift '" + forkLift->GetName() + "' has no objective in _levelData");
  if (!HasGround()) missing.push_back("no ground (a collider on layer 8)");
  CheckBoundsClearOfStarts(missing);
  if (!engine::Camera::main()) missing.push_back("no main camera");
  return missing;
}

std::vector<std::string> LevelSceneCheck::CheckAuthoring(const GameController& controller) {
  std::vector<std::string> broken;
  const std::vector<LevelData>& levelData = controller._pLevelData();
  for (size_t i = 0; i < levelData.size(); ++i) {
    const LevelData& data = levelData[i];
    const std::string entry = "_levelData[" + std::to_string(i) + "]";
    if (data._requiredBoxes <= 0) broken.push_back(entry + " asks for no boxes (_requiredBoxes must be at least 1)");
    // Comparing only with earlier entries reports each pair once, at the later one. Three entries
    // of one colour give three lines: 1 repeats 0, 2 repeats 0, and 2 repeats 1.
    for (size_t j = 0; j < i; ++j)
      if (levelData[j]._boxColour == data._boxColour)
        broken.push_back(entry + " repeats the colour of _levelData[" + std::to_string(j) + "]");
    // A forklift carries only boxes of its own colour, so an objective of
    // another colour can never be met by it.
    if (const ForkLift* forkLift = data._forkLift.Get(); forkLift && forkLift->_pColor() != data._boxColour)
      broken.push_back(entry + " asks for " + Box::ColourName(data._boxColour) + " boxes but forklift '" +
                       forkLift->GetName() + "' is " + Box::ColourName(forkLift->_pColor()));
  }
  return broken;
}
