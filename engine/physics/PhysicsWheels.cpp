// Wheels: one raycast vehicle of the simulation library per body with
// wheels, rebuilt when its wheels or its body change; the wheels' torques
// and steering handed over and the suspension and tyres worked out before
// each step, their contacts read back after it.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

using namespace physics_internal;

namespace {

// The library caps the suspension force per wheel; the spring rate decides here.
constexpr btScalar kNoSuspensionLimit = 1e12f;
// Bullet compares the forward impulse at half weight with the grip limit.
constexpr float kForwardGripShare = 2.0f;
// An infinite brake torque, or a huge one over a small radius, would reach Bullet as infinity;
// DriveWheels stops the impulse here instead, well inside a float's range.
constexpr btScalar kMostBrakeImpulse = 1e20f;

const ObjectInfo* InfoOf(const btCollisionObject* o) { return static_cast<const ObjectInfo*>(o->getUserPointer()); }

// The closest solid, non-trigger object under a wheel on a layer the
// vehicle collides with, never the vehicle's own body.
struct WheelRay final : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* self, uint32_t layers)
      : ClosestRayResultCallback(from, to), _self(self), _layers(layers) {}

  // The layer test runs on the object's whole layer mask, so a body made of several pieces passes
  // when one of its layers collides with the vehicle's. Bullet's own group and mask test still has
  // the last word.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == _self) return false;
    const ObjectInfo* info = InfoOf(object);
    if (!info || info->trigger || !Settings::LayerSetsCollide(_layers, info->layers)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Compared before the base call, which lowers m_closestHitFraction to this hit's own fraction;
    // afterwards no hit would count as closer. For a compound shape Bullet passes the child index
    // in m_triangleIndex, and ColliderOf needs it to tell the pieces of a body apart.
    if (r.m_hitFraction < m_closestHitFraction) child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }

  int child = -1;

 private:
  const btCollisionObject* _self;
  uint32_t _layers;
};

// Answers the vehicle's ray casts through WheelRay and notes the collider under each wheel, which
// Bullet's wheel info has no place for. One instance serves one vehicle; DriveWheels empties hits
// before a step and ReadWheels reads it by wheel index afterwards.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(btDynamicsWorld& world, const btCollisionObject& chassis, uint32_t layers)
      : _world(world), _chassis(chassis), _layers(layers) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    WheelRay ray(from, to, &_chassis, _layers);
    _world.rayTest(from, to, ray);
    Collider* ground = nullptr;
    void* body = nullptr;
    if (ray.hasHit()) {
      const btRigidBody* hit = btRigidBody::upcast(ray.m_collisionObject);
      // Only rigid bodies with contact response carry a wheel. Another closest hit counts as a
      // miss, and the ray does not go on to look behind it.
      if (hit && hit->hasContactResponse()) {
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        // Normalizing a zero normal would divide by zero and spread NaN into the suspension force,
        // so straight up takes its place.
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.length2() > 0 ? ray.m_hitNormalWorld.normalized()
                                                                        : btVector3(0, 1, 0);
        result.m_distFraction = ray.m_closestHitFraction;
        ground = PhysicsWorld::ColliderOf(ray.m_collisionObject, ray.child);
        body = const_cast<btRigidBody*>(hit);
      }
    }
    // A miss is pushed too, as null: the entry's position is the wheel's index, and a skipped
    // entry would shift the ground of the wheels after it.
    hits.push_back(ground);
    return body;
  }

  // What each wheel hit, in the order the vehicle casts them in one step.
  std::vector<Collider*> hits;

 private:
  btDynamicsWorld& _world;
  const btCollisionObject& _chassis;
  uint32_t _layers;
};

// The search begins at the wheel's own object and passes over bodies that are not registered, so a
// wheel can end up on a registered body further up.
Rigidbody* BodyAbove(Transform* transform) {
  for (Transform* t = transform; t; t = t->parent()) {
    Rigidbody* body = t->gameObject()->GetComponent<Rigidbody>();
    if (body && Access::Of(*body).registered) return body;
  }
  return nullptr;
}

void ReportOnce(WheelState& w, const std::string& message) {
  // The flag is cleared when the wheel is added and when it gets onto a vehicle, so a wheel that
  // worked in between reports again if it fails later.
  if (w.errorReported) return;
  w.errorReported = true;
  Log::Error(std::string(WheelCollider::LOG_TAG) + message);
}

}  // namespace

void PhysicsWorld::AddWheel(WheelCollider* wheel) {
  WheelState& w = *wheel->_state;
  if (w.registered) return;
  w.registered = true;
  w.errorReported = false;
  w.index = _wheels.size();
  _wheels.push_back(&w);
  _wheelsDirty = true;
}

void PhysicsWorld::RemoveWheel(WheelCollider* wheel) {
  WheelState& w = *wheel->_state;
  if (!w.registered) return;
  // A Bullet vehicle cannot drop a single wheel, so the whole vehicle goes. Its other wheels stay
  // in _wheels and get a new one at the next ApplyWheels.
  if (w.vehicle) RemoveVehicleOf(w.vehicle->body);
  const size_t i = w.index;
  if (i < _wheels.size() && _wheels[i] == &w) {
    // The last wheel fills the gap and takes over its index. If the removed wheel is itself the
    // last, it is copied onto itself and then popped.
    _wheels[i] = _wheels.back();
    _wheels[i]->index = i;
    _wheels.pop_back();
  }
  w.registered = false;
  w.vehicle = nullptr;
  w.grounded = false;
  _wheelsDirty = true;
}

// Does nothing for a body without a vehicle. The body's simulation object must still exist here,
// because its activation state is reset before the vehicle is erased.
void PhysicsWorld::RemoveVehicleOf(const Rigidbody* body) {
  for (auto it = _vehicles.begin(); it != _vehicles.end(); ++it) {
    VehicleState& v = **it;
    if (v.body != body) continue;
    for (WheelState* w : v.wheels) {
      w->vehicle = nullptr;
      w->wheelIndex = -1;
      w->grounded = false;
    }
    // Undoes the DISABLE_DEACTIVATION set by ApplyWheels so the body can sleep again. It has to be
    // forced: Bullet's plain setActivationState ignores changes while deactivation is disabled.
    Access::Of(*v.body).body->forceActivationState(ACTIVE_TAG);
    _vehicles.erase(it);
    _wheelsDirty = true;
    return;
  }
}

void PhysicsWorld::ApplyWheels() {
  if (!_wheelsDirty) return;
  _wheelsDirty = false;
  while (!_vehicles.empty()) RemoveVehicleOf(_vehicles.front()->body);
  // RemoveVehicleOf raised the flag again for each vehicle it dropped; left up, it would make the
  // next call rebuild everything once more.
  _wheelsDirty = false;

  // Wheels by body, in the order they joined.
  std::vector<WheelState*> wheels = _wheels;
  // Swap removal shuffles _wheels, so the instance ID decides the order: owners 7, 12, 9 become 7,
  // 9, 12. Wheel indices then don't depend on which wheels were removed before.
  std::stable_sort(wheels.begin(), wheels.end(), [](const WheelState* a, const WheelState* b) {
    return a->owner->GetInstanceID() < b->owner->GetInstanceID();
  });
  for (WheelState* w : wheels) {
    WheelCollider* wheel = w->owner;
    Rigidbody* body = BodyAbove(wheel->transform());
    if (!body) {
      ReportOnce(*w, wheel->GetName() + " has no Rigidbody on its object or above it; the wheel does nothing");
      continue;
    }
    if (body->isKinematic()) {
      ReportOnce(*w, wheel->GetName() + ": the body " + body->GetName() +
                         " is kinematic; a wheel needs a dynamic body and does nothing");
      continue;
    }
    // Skipped without a report, since nothing is wrong with the setup; the wheel just has no
    // vehicle from this rebuild.
    if (!Access::Of(*body).inWorld) continue;
    auto found = std::find_if(_vehicles.begin(), _vehicles.end(), [&](const auto& v) { return v->body == body; });
    if (found == _vehicles.end()) {
      _vehicles.push_back(std::make_unique<VehicleState>());
      _vehicles.back()->body = body;
      found = _vehicles.end() - 1;
    }
    (*found)->wheels.push_back(w);
    w->errorReported = false;
  }

  // Second pass, once the wheels are grouped. The raycaster is made before the vehicle, which
  // keeps a plain pointer to it and to the chassis.
  for (auto& v : _vehicles) {
    BodyState& b = Access::Of(*v->body);
    // A body without solid colliders has an empty layer mask, which could not collide with
    // anything; bit 0 stands in, so its rays test as layer 0.
    v->raycaster = std::make_unique<WheelRaycaster>(*_world, *b.body, b.info.layers ? b.info.layers : 1u);
    btRaycastVehicle::btVehicleTuning tuning;
    v->vehicle = std::make_unique<btRaycastVehicle>(tuning, b.body.get(), v->raycaster.get());
    // Right x, up y, forward z, as in the engine's world.
    v->vehicle->setCoordinateSystem(0, 1, 2);
    const Quaternion inverse = glm::inverse(b.transform->rotation());
    for (WheelState* w : v->wheels) {
      const WheelCollider& wheel = *w->owner;
      // Only position and rotation are taken out, so the scale of the scene objects stays in the
      // offset. Subtracting com moves it from the object's origin to the centre of mass, where
      // Bullet has the body's origin.
      const Vector3 mount = inverse * (wheel.transform()->TransformPoint(wheel.center()) - b.transform->position());
      btWheelInfo& info = v->vehicle->addWheel(ToBt(mount - b.com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                               wheel.suspensionDistance(), wheel.radius(), tuning, false);
      // Bullet wants the travel in centimetres: 0.3 m becomes 30, which lets the suspension
      // shorten from 0.3 m to 0.
      info.m_maxSuspensionTravelCm = wheel.suspensionDistance() * 100.0f;
      info.m_maxSuspensionForce = kNoSuspensionLimit;
      info.m_raycastInfo.m_suspensionLength = wheel.suspensionDistance();
      // Carries the rolling angle over from the previous vehicle, so a rebuild neither snaps the
      // visible wheel back nor shows up as a jump in rpm.
      info.m_rotation = w->rotation;
      w->vehicle = v.get();
      w->wheelIndex = v->vehicle->getNumWheels() - 1;
    }
    // A sleeping chassis would gather the suspension's pushes and leap when woken.
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  }
}

// Settings are read from the components at each step, so spring, damper, grip, torque and steering
// changes need no rebuild. updateVehicle then casts the rays, which fills hits, and applies the
// suspension and tyre impulses to the chassis.
void PhysicsWorld::DriveWheels(float dt) {
  for (auto& v : _vehicles) {
    static_cast<WheelRaycaster*>(v->raycaster.get())->hits.clear();
    const float mass = v->body->mass();
    for (WheelState* w : v->wheels) {
      const WheelCollider& wheel = *w->owner;
      btWheelInfo& info = v->vehicle->getWheelInfo(w->wheelIndex);
      // The library's suspension works per unit of the chassis' mass.
      info.m_suspensionStiffness = wheel.suspensionSpring() / mass;
      info.m_wheelsDampingCompression = info.m_wheelsDampingRelaxation = wheel.suspensionDamper() / mass;
      info.m_frictionSlip = wheel.grip();
      v->vehicle->setSteeringValue(glm::radians(wheel.steerAngle()), w->wheelIndex);
      // The brake holds against the motor first; what is left drives or brakes.
      const double net = std::abs(static_cast<double>(wheel.motorTorque())) - wheel.brakeTorque();
      // At most one of the two is non-zero, because Bullet ignores a wheel's brake while it has an
      // engine force. The drive is a force but the brake is an impulse per step, hence dt in the
      // brake alone.
      double force = 0, brake = 0;
      if (net > 0)
        force = std::copysign(net / wheel.radius(), static_cast<double>(wheel.motorTorque()));
      else
        brake = std::min(-net / wheel.radius() * dt, static_cast<double>(kMostBrakeImpulse));
      v->vehicle->applyEngineForce(static_cast<btScalar>(force), w->wheelIndex);
      v->vehicle->setBrake(static_cast<btScalar>(brake), w->wheelIndex);
      w->driveForce = static_cast<float>(force);
    }
    // Before the step rather than as one of the library's actions after it:
    // the suspension's push and gravity then meet in the same step, and the
    // body's velocity between steps is its real one (not one step of gravity
    // too fast upwards while at rest).
    v->vehicle->updateVehicle(dt);
  }
}

// Contact point, normal and ground date from the rays cast before the step, while the chassis
// rotation is the one after it. dt must be above zero, which Step checks.
void PhysicsWorld::ReadWheels(float dt) {
  for (auto& v : _vehicles) {
    const auto& hits = static_cast<WheelRaycaster*>(v->raycaster.get())->hits;
    const btTransform& chassis = Access::Of(*v->body).body->getWorldTransform();
    const Quaternion chassisRotation = FromBt(chassis.getRotation());
    for (WheelState* w : v->wheels) {
      const WheelCollider& wheel = *w->owner;
      const btWheelInfo& info = v->vehicle->getWheelInfo(w->wheelIndex);
      // Needs the angle of the previous step, so it comes before w->rotation is overwritten. A
      // turn of 0.2 rad in 0.02 s is 10 rad/s, about 95.5 rpm.
      w->rpm = (info.m_rotation - w->rotation) / dt * 60.0f / (2.0f * std::numbers::pi_v<float>);
      w->rotation = info.m_rotation;
      w->grounded = info.m_raycastInfo.m_isInContact;
      const size_t hit = static_cast<size_t>(w->wheelIndex);
      w->ground = w->grounded && hit < hits.size() ? hits[hit] : nullptr;
      if (!w->grounded) {
        w->force = 0;
        w->forwardSlip = 0;
        continue;
      }
      w->point = FromBt(info.m_raycastInfo.m_contactPointWS);
      w->normal = FromBt(info.m_raycastInfo.m_contactNormalWS);
      const Quaternion steered = chassisRotation * AngleAxisDegrees(wheel.steerAngle(), Vec3::Up);
      w->sidewaysDir = steered * Vec3::Right;
      // Right crossed with the ground normal gives forward: (1,0,0) x (0,1,0) = (0,0,1). On a
      // slope the result lies in the ground plane rather than along the chassis.
      w->forwardDir = glm::normalize(glm::cross(w->sidewaysDir, w->normal));
      w->force = info.m_wheelsSuspensionForce;
      // Share of the available grip the drive asks for: grip 1.5 under a force of 3000 gives 9000,
      // so a drive force of 4500 is a slip of 0.5. Without capacity, any drive counts as full slip
      // in its direction.
      const float capacity = kForwardGripShare * wheel.grip() * w->force;
      if (capacity > 0)
        w->forwardSlip = w->driveForce / capacity;
      else
        w->forwardSlip = w->driveForce == 0 ? 0.0f : std::copysign(1.0f, w->driveForce);
    }
  }
}

// Leaves both outputs untouched when it returns false. The chassis pose is the current one;
// suspension length and rolling angle are those of the last vehicle update.
bool PhysicsWorld::WheelPose(const WheelState& w, Vector3& position, Quaternion& rotation) const {
  if (!w.vehicle) return false;
  const btWheelInfo& info = w.vehicle->vehicle->getWheelInfo(w.wheelIndex);
  const btTransform& chassis = Access::Of(*w.vehicle->body).body->getWorldTransform();
  position = FromBt(chassis * (info.m_chassisConnectionPointCS +
                               info.m_wheelDirectionCS * info.m_raycastInfo.m_suspensionLength));
  // Read from right to left: the wheel rolls about its axle, the rolling wheel is steered about
  // up, and the chassis turns both. Swapping the first two would make the axle wobble as the wheel
  // rolls.
  rotation = glm::normalize(FromBt(chassis.getRotation()) * AngleAxisDegrees(w.owner->steerAngle(), Vec3::Up) *
                            AngleAxisDegrees(glm::degrees(info.m_rotation), Vec3::Right));
  return true;
}

}  // namespace engine
