#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace physics_internal {
struct Access;
struct ColliderState;
}

// A collision volume on a scene object. It belongs to the nearest enabled
// Rigidbody on its own object or an ancestor and moves with it; without one
// it is static. A trigger reports overlaps and never pushes anything.
// Collision, trigger and pointer callbacks go to the behaviours of the
// collider's object and, when different, of its body's object.
class Collider : public Behaviour {
  ENGINE_TYPE(Collider, Behaviour)

 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool trigger);

  // Centre of the volume in the object's local space.
  const Vector3& center() const { return _center; }
  void SetCenter(const Vector3& centre);

  // The body this collider moves with (null when static).
  Rigidbody* attachedRigidbody() const;

  // The volume in its own frame, with the object's scale applied.
  virtual ColliderShape Shape(const Vector3& lossyScale) const = 0;
  // Where the volume's frame sits in the world (centre and rotation).
  Vector3 WorldCenter() const;

  // The point of this collider nearest to `point` (the point itself when inside).
  Vector3 ClosestPoint(const Vector3& point) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Derived setters call this when the volume changes.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct physics_internal::Access;
  std::unique_ptr<physics_internal::ColliderState> _state;
  bool _isTrigger = false;
  Vector3 _center{0, 0, 0};
};

}  // namespace engine
