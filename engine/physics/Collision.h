#pragma once

#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

// What a behaviour learns about a contact with another collider: the other
// collider, its body and object, and the contact points seen from this side.
class Collision {
 public:
  Collision() = default;
  Collision(Collider* other, std::vector<ContactPoint> contacts, Vector3 relativeVelocity);

  // The collider that was hit.
  Collider* collider() const { return _collider; }
  // The other collider's body (null for a static collider).
  Rigidbody* rigidbody() const;
  // The other collider's object.
  GameObject* gameObject() const;
  // The other body's transform when it has one, else the other collider's.
  Transform* transform() const;

  int contactCount() const { return static_cast<int>(_contacts.size()); }
  // Contact i; a default point when i is out of range.
  ContactPoint GetContact(int index) const;
  const std::vector<ContactPoint>& contacts() const { return _contacts; }
  // Velocity of the other body relative to this one at the moment of contact.
  Vector3 relativeVelocity() const { return _relativeVelocity; }

 private:
  Collider* _collider = nullptr;
  std::vector<ContactPoint> _contacts;
  Vector3 _relativeVelocity{0, 0, 0};
};

}  // namespace engine
