/*
 * Ties a collision volume to the physics world: it registers while enabled, reports changes to its
 * shape, and answers queries about its body and nearest point. The derived class supplies the
 * geometry through Shape(), and its setters report through ShapeChanged(), which does nothing
 * until the collider is registered.
 */
#include "engine/physics/Collider.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER_TYPE(Collider) {
  t.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
  t.Property("center", &Collider::center, &Collider::SetCenter);
}

Collider::Collider() : _state(std::make_unique<physics_internal::ColliderState>()) { _state->owner = this; }

Collider::~Collider() {
  if (_state->registered)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool trigger) {
  // Setting the same value again costs the world no change notice.
  if (_isTrigger == trigger) return;
  _isTrigger = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vector3& centre) {
  if (!physics_internal::IsFinite(centre)) {
    Log::Error("[Collider] SetCenter: non-finite centre refused on " + GetName());
    return;
  }
  _center = centre;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (_state->registered)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->ColliderChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The stored body is used only while the state is current; otherwise the hierarchy is searched.
  if (_state->registered && !_state->dirty) return _state->attached;
  // Not simulated yet (or changed since): the body it will join.
  for (Transform* t = transform(); t; t = t->parent()) {
    Rigidbody* body = t->gameObject()->GetComponent<Rigidbody>();
    // A disabled body is passed over and the search goes on upwards, so an enabled one on a
    // grandparent can still be found.
    if (body && body->isActiveAndEnabled()) return body;
  }
  return nullptr;
}

Vector3 Collider::WorldCenter() const { return transform()->TransformPoint(_center); }

Vector3 Collider::ClosestPoint(const Vector3& point) const {
  const Transform* t = transform();
  const Quaternion rotation = t->rotation();
  const Vector3 centre = WorldCenter();
  const ColliderShape shape = Shape(t->lossyScale());
  // Only position and rotation are undone here, because Shape() has already applied the scale;
  // dividing by it again would give a wrong point.
  const Vector3 local = glm::inverse(rotation) * (point - centre);
  return centre + rotation * shape.ClosestPoint(local);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

void Collider::OnDestroy() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

}  // namespace engine
