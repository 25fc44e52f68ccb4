/*
 * Reports a limb's contact with shelving to the CollapseController, naming no cause, so the level
 * ends with the controller's default one; without a controller, or with a collapse under way, the
 * contact is ignored.
 */
#include "gameplay/hazards/RagdollCollisionCheck.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/hazards/CollapseController.h"

using GameDefines::GlobalDefines;

ENGINE_REGISTER_TYPE(RagdollCollisionCheck) {}

void RagdollCollisionCheck::OnCollisionEnter(const engine::Collision& collision) {
  if (!CollapseController::_pExists()) return;
  CollapseController* controller = CollapseController::_pInstance();
  if (controller->_pIsCollapsing()) return;
  engine::Collider* other = collision.collider();
  if (other && other->CompareTag(GlobalDefines::TAG_SHELVING)) controller->TriggerCollapse(transform()->position());
}
