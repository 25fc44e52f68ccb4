#pragma once

#include <functional>
#include <vector>

#include "engine/math/Math.h"
#include "gameplay/level/LevelEndCause.h"

struct LevelData;

// What the level's objects ask of the game's other parts (the level
// sequencer, the in-game screen and overlays, the tutorial, the shelving
// collapse, analytics). Each part installs its answer when it exists; an
// answer left empty means that part is absent and the caller goes on
// without it, as the game does without a sound front door.
struct LevelServices {
  // The in-game screen is registered and showing; empty: no screen system,
  // the level starts showing its objectives at once.
  std::function<bool()> isInGameScreenShowing;
  std::function<void(const std::vector<LevelData>& levelData)> showLevelObjectives;
  std::function<void()> showGameOverOverlay;
  std::function<void()> showLevelCompleteOverlay;
  std::function<void(int levelNumber)> sendLevelCompleteEvent;
  // The tutorial holds the player's input / shows its own path.
  std::function<bool()> isTutorialInputDisabled;
  std::function<bool()> isTutorialOverrideLineDrawerActive;
  // The level sequencer: the 0-based level index and its pickup pause.
  std::function<int()> currentLevelIndex;
  std::function<float()> pickupCooldownSeconds;
  // The shelving collapse: present, collapsing, wobble and collapse.
  std::function<bool()> isCollapsing;
  std::function<void(const engine::Vector3& position, const engine::Vector3& direction)> triggerWobble;
  // `cause` names what ended the level, for the level runner.
  std::function<void(const engine::Vector3& position, ELevelEndCause cause)> triggerCollapse;
  // Leaves a level scene that was refused at load; empty: back to the title
  // scene when the build has one.
  std::function<void()> leaveRefusedLevel;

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
