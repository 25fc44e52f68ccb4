/*
 * Sorts what the box hits into shelving, forklifts and the rest, which is ignored. Shelving is
 * handed to the CollapseController and leaves the box whole; a forklift makes OnCollisionEnter
 * call Explode, throw the driver's vehicle and end the level. Explode sets _hasExploded, after
 * which further collisions are ignored.
 */
#include "gameplay/hazards/ExplosiveBox.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/hazards/CollapseController.h"
#include "gameplay/level/GameController.h"

using GameDefines::GlobalDefines;

ENGINE_REGISTER_TYPE(ExplosiveBox) { t.Field("_explosiveFx", &ExplosiveBox::_explosiveFx); }

void ExplosiveBox::Awake() {
  _body = GetComponent<engine::Rigidbody>();
  if (engine::GameObject* fx = _explosiveFx.Get()) fx->SetActive(false);
}

void ExplosiveBox::OnCollisionEnter(const engine::Collision& collision) {
  if (_hasExploded) return;
  engine::Collider* other = collision.collider();
  if (!other) return;
  if (other->CompareTag(GlobalDefines::TAG_SHELVING)) {
    if (CollapseController::_pExists())
      CollapseController::_pInstance()->TriggerCollapse(transform()->position(), CAUSE);
    return;
  }
  // The collider that was hit may sit on a child of the forklift, so the search goes up through
  // its parents.
  ForkLift* forkLift = other->GetComponentInParent<ForkLift>();
  if (!forkLift) return;
  Explode();
  if (forkLift->GetComponent<engine::Rigidbody>()) {
    forkLift->ActivateRagDoll();
    const engine::Vector3 point =
        collision.contactCount() > 0 ? collision.GetContact(0).point : forkLift->transform()->position();
    const engine::Vector3 away = point - transform()->position();
    // From the contact point towards the box's centre.
    const engine::Vector3 push = glm::dot(away, away) > 0 ? -glm::normalize(away) : engine::Vector3(0, 0, 0);
    forkLift->ThrowAndTumble(push, COLLISION_FORCE, COLLISION_TORQUE);
  }
  // The level ends whenever a forklift sets a box off, body or not.
  if (GameController::_pExists())
    GameController::_pInstance()->SwitchGameState(GameController::EGameState::GAME_OVER, CAUSE);
}

// Covers the blast itself; ending the level is left to OnCollisionEnter. The guard against a
// second blast is there too, so a direct call runs every step again.
void ExplosiveBox::Explode() {
  if (engine::GameObject* fx = _explosiveFx.Get()) fx->SetActive(true);
  if (engine::Rigidbody* body = _body.Get())
    body->AddForce(engine::Vector3(0, EXPLOSIVE_FORCE_UP, 0), engine::EForceMode::IMPULSE);
  if (GameController::_pExists()) GameController::_pInstance()->DoCameraShake();
  if (CollapseController::_pExists()) CollapseController::_pInstance()->TriggerCollapseNearestPoint(transform()->position());
  if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GAME_EXPLOSION, transform());
  _hasExploded = true;
}
