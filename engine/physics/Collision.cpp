/*
 * Presents one side's view of a contact. Body, object and transform are looked up through the
 * stored collider at each call, so an absent collider gives null.
 */
#include "engine/physics/Collision.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collision::Collision(Collider* other, std::vector<ContactPoint> contacts, Vector3 relativeVelocity)
    : _collider(other), _contacts(std::move(contacts)), _relativeVelocity(relativeVelocity) {}

Rigidbody* Collision::rigidbody() const { return IsPresent(_collider) ? _collider->attachedRigidbody() : nullptr; }

GameObject* Collision::gameObject() const { return IsPresent(_collider) ? _collider->gameObject() : nullptr; }

Transform* Collision::transform() const {
  if (!IsPresent(_collider)) return nullptr;
  Rigidbody* body = _collider->attachedRigidbody();
  // The body may sit on another object than the collider, so its transform takes precedence.
  return body ? body->transform() : _collider->transform();
}

ContactPoint Collision::GetContact(int index) const {
  // The negative check must come before the cast, which would turn -1 into a huge index.
  if (index < 0 || index >= contactCount()) return {};
  return _contacts[static_cast<size_t>(index)];
}

}  // namespace engine
