/*
 * Puts the object's rigid body to sleep on waking and wakes it at a collision; without a body both
 * do nothing.
 */
#include "gameplay/hazards/CollisionObject.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

ENGINE_REGISTER_TYPE(CollisionObject) {}

void CollisionObject::Awake() {
  _body = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = _body.Get()) body->Sleep();
}

void CollisionObject::OnCollisionEnter(const engine::Collision& /*collision*/) {
  if (engine::Rigidbody* body = _body.Get()) body->WakeUp();
}
