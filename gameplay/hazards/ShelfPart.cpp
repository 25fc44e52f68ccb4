/*
 * Holds a shelf piece still until Shake or Collapse frees its body. Shake leaves the piece counted
 * as standing, so it can be shaken again or collapse later; Collapse happens once and starts a
 * delayed search for neighbours. As each neighbour runs the same search, the fall travels along
 * the shelving in steps of 0.2 s.
 */
#include "gameplay/hazards/ShelfPart.h"

#include <bit>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/GlobalDefines.h"

using GameDefines::GlobalDefines;

ENGINE_REGISTER_TYPE(ShelfPart) {}

void ShelfPart::Awake() {
  // The define is a bit mask but SetLayer takes an index: a mask of 512, for example, gives 9.
  _collapseLayer = std::countr_zero(GlobalDefines::LAYER_SHELVING_COLLASPED);
  _body = GetComponent<engine::Rigidbody>();
  engine::Rigidbody* body = _body.Get();
  if (!body) {
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "shelf piece " + gameObject()->GetName() +
                       " has no Rigidbody; it will neither wobble nor fall");
    return;
  }
  body->SetIsKinematic(true);
  body->SetUseGravity(true);
  body->Sleep();
}

void ShelfPart::Shake(engine::Vector3 shake) {
  engine::Rigidbody* body = _body.Get();
  if (!body || _isCollapsing) return;
  const float speed = glm::length(body->velocity());
  const float angularSpeed = glm::length(body->angularVelocity());
  // Halves round to even, so windows of about 1.75 s alternate.
  const long window = std::lrint(engine::Time::time() * 0.571);
  // A piece almost at rest gets four times the push in odd windows: at 1 s, 0.571 rounds to 1 and
  // the push grows; at 3 s, 1.713 rounds to 2 and it does not.
  if (speed + angularSpeed <= 0.33f && window % 2 != 0) shake = shake * 4.0f;
  // A kinematic body ignores impulses, so it is freed before the force is added.
  body->SetIsKinematic(false);
  body->WakeUp();
  body->AddForce(shake, engine::EForceMode::IMPULSE);
}

void ShelfPart::Collapse() {
  if (_isCollapsing) return;
  engine::Rigidbody* body = _body.Get();
  if (!body) return;
  // Off the shelving layer, the piece is no longer found by the neighbours' searches.
  gameObject()->SetLayer(_collapseLayer);
  body->SetIsKinematic(false);
  body->WakeUp();
  body->AddForce(transform()->right() * SIDE_FORCE, engine::EForceMode::IMPULSE);
  body->AddTorque(transform()->forward() * -1.0f, engine::EForceMode::IMPULSE);
  _isCollapsing = true;
  StartRoutine(CollapseOthersInRadius());
}

engine::Routine ShelfPart::CollapseOthersInRadius() {
  co_await engine::Seconds{CHAIN_DELAY_SECONDS};
  for (engine::Collider* collider :
       engine::Physics::OverlapSphere(transform()->position(), CHAIN_RADIUS, GlobalDefines::LAYER_SHELVING)) {
    ShelfPart* other = collider->GetComponent<ShelfPart>();
    if (other && other != this && !other->_isCollapsing) other->Collapse();
  }
  co_await engine::NextFrame{};
}
