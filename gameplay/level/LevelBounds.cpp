/*
 * Turns a forklift-tagged collider entering this trigger into GAME_OVER with cause BOUNDS; other
 * colliders, or a scene without a GameController, change nothing.
 */
#include "gameplay/level/LevelBounds.h"

#include "engine/physics/Collider.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/level/GameController.h"

ENGINE_REGISTER_TYPE(LevelBounds) {}

void LevelBounds::OnTriggerEnter(engine::Collider* other) {
  if (!GameController::_pExists() || !other) return;
  if (other->CompareTag(GameDefines::GlobalDefines::TAG_FORKLIFT))
    GameController::_pInstance()->SwitchGameState(GameController::EGameState::GAME_OVER, ELevelEndCause::BOUNDS);
}
