#pragma once

#include <vector>

#include "engine/core/OwnedFunction.h"
#include "engine/math/Math.h"
#include "gameplay/level/LevelEndCause.h"

struct LevelData;

// What the level's objects ask of the game's other parts (the level
// sequencer, the in-game screen and overlays, the tutorial, the shelving
// collapse, analytics). Each part sets its answers with itself as their
// owner when it exists, and they empty when it is destroyed; an answer left
// empty means that part is absent and the caller goes on without it, as the
// game does without a sound front door.
struct LevelServices {
  // The in-game screen is registered and showing; empty: no screen system,
  // the level starts showing its objectives at once.
  engine::OwnedFunction<bool()> isInGameScreenShowing;
  engine::OwnedFunction<void(const std::vector<LevelData>& levelData)> showLevelObjectives;
  engine::OwnedFunction<void()> showGameOverOverlay;
  engine::OwnedFunction<void()> showLevelCompleteOverlay;
  engine::OwnedFunction<void(int levelNumber)> sendLevelCompleteEvent;
  // The tutorial holds the player's input / shows its own path.
  engine::OwnedFunction<bool()> isTutorialInputDisabled;
  engine::OwnedFunction<bool()> isTutorialOverrideLineDrawerActive;
  // The level sequencer: the 0-based level index and its pickup pause.
  engine::OwnedFunction<int()> currentLevelIndex;
  engine::OwnedFunction<float()> pickupCooldownSeconds;
  // The shelving collapse: present, collapsing, wobble and collapse.
  engine::OwnedFunction<bool()> isCollapsing;
  engine::OwnedFunction<void(const engine::Vector3& position, const engine::Vector3& direction)> triggerWobble;
  // `cause` names what ended the level, for the level runner.
  engine::OwnedFunction<void(const engine::Vector3& position, ELevelEndCause cause)> triggerCollapse;
  // Leaves a level scene that was refused at load; empty: back to the title
  // scene when the build has one.
  engine::OwnedFunction<void()> leaveRefusedLevel;

  // Pickup pause when no sequencer answers.
  static constexpr float DEFAULT_PICKUP_COOLDOWN = 1.25f;

  static LevelServices& Get();

  bool InGameScreenShowing() const { return !isInGameScreenShowing || isInGameScreenShowing(); }
  bool TutorialInputDisabled() const { return isTutorialInputDisabled && isTutorialInputDisabled(); }
  bool TutorialOverrideLineDrawerActive() const {
    return isTutorialOverrideLineDrawerActive && isTutorialOverrideLineDrawerActive();
  }
  bool CollapseControllerExists() const { return static_cast<bool>(triggerCollapse); }
  // Without a sequencer, the index follows the loaded level scene's number.
  int CurrentLevelIndex() const;
  float PickupCooldownSeconds() const {
    return pickupCooldownSeconds ? pickupCooldownSeconds() : DEFAULT_PICKUP_COOLDOWN;
  }
};
