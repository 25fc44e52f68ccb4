#pragma once

// The baseline of a level's physics replayed in plain Bullet: the bodies of
// a running scene as the engine's components describe them (volumes, poses,
// masses, damping, frozen axes, velocities, layers), the kicks the game gave
// them later (a body let go or sent flying: its velocity right after), the
// physics steps of every frame and, where asked, the poses the game gave
// bodies during a frame (driven along a path, carried) and the rays it cast
// down every step (the resting boxes' support checks). A bare world built
// from the record, with the engine's pair rules, steps the same bodies the
// same number of steps, receives the same kicks and poses at the same frames
// and casts the same rays.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace bench {

struct RecordedVolume {
  engine::ColliderShape shape;
  engine::Vector3 centre;  // relative to the body's transform (world, when static)
  engine::Quaternion rotation{1, 0, 0, 0};
  bool trigger = false;
  int layer = 0;
};

struct RecordedBody {
  std::vector<RecordedVolume> solids;
  std::vector<RecordedVolume> triggers;
  engine::Vector3 position;  // the body's transform; a static volume's is the origin
  engine::Quaternion rotation{1, 0, 0, 0};
  bool hasBody = false;
  float mass = 0;
  bool kinematic = true;
  bool useGravity = true;
  btVector3 linearFactor{1, 1, 1}, angularFactor{1, 1, 1};
  float drag = 0, angularDrag = 0;
  engine::Vector3 velocity{0, 0, 0}, angularVelocity{0, 0, 0};
  bool sleeping = false;
  uint32_t layers = 0;
};

// A body that the game let go, or pushed, during a frame: its state at the
// end of that frame, applied before the next frame's steps.
struct RecordedKick {
  size_t frame = 0;
  size_t body = 0;
  bool kinematic = false;
  uint32_t layers = 0;
  engine::Vector3 velocity, angularVelocity;
};

// A body the game placed during a frame: its pose at the end of the frame
// (the body's transform), applied before the next frame's steps.
struct RecordedMove {
  size_t frame = 0;
  size_t body = 0;
  engine::Vector3 position;
  engine::Quaternion rotation{1, 0, 0, 0};
};

// A ray the game casts at every physics step of a frame, nearest hit only,
// against the layers of `mask`, triggers included; the casting body's own
// volumes are left out.
struct RecordedRay {
  size_t frame = 0;
  size_t body = 0;
  engine::Vector3 from, to;
  uint32_t mask = ~0u;
};

struct Recording {
  std::vector<RecordedBody> bodies;
  std::vector<RecordedKick> kicks;
  std::vector<RecordedMove> moves;  // in frame order
  std::vector<RecordedRay> rays;    // in frame order
  std::vector<int> stepsPerFrame;
  engine::Vector3 gravity{0, -9.81f, 0};
  float step = 0.02f;
  // Where each moving body's centre of mass stood after the last frame.
  std::vector<std::optional<engine::Vector3>> finalCentres;
};

// Watches the scene's bodies from one frame's end to the next and records
// what changed other than by the simulation.
class BodyRecorder {
 public:
  // With `recordMoves`, a body whose transform changed between two frame
  // ends is recorded as placed there (the simulation's own motion included,
  // so the replay follows the game's bodies).
  void Begin(Recording& recording, bool recordMoves = false) {
    _recording = &recording;
    _recordMoves = recordMoves;
    recording = Recording{};
    recording.gravity = engine::Physics::gravity();
    recording.step = engine::Time::fixedDeltaTime();
    std::map<engine::Rigidbody*, size_t>& index = _index;
    for (engine::Collider* c : engine::FindObjectsOfType<engine::Collider>()) {
      if (!c->isActiveAndEnabled()) continue;
      engine::Rigidbody* rb = c->attachedRigidbody();
      size_t i = 0;
      if (rb) {
        auto found = index.find(rb);
        if (found == index.end()) {
          found = index.emplace(rb, recording.bodies.size()).first;
          recording.bodies.push_back(DescribeBody(*rb));
          _watched.push_back(rb);
        }
        i = found->second;
      } else {
        i = recording.bodies.size();
        recording.bodies.emplace_back();
        _watched.emplace_back(nullptr);
      }
      RecordedBody& b = recording.bodies[i];
      RecordedVolume v;
      v.shape = c->Shape(c->transform()->lossyScale());
      v.trigger = c->isTrigger();
      v.layer = c->gameObject()->layer();
      const engine::Quaternion inverse = glm::inverse(b.rotation);
      v.centre = inverse * (c->WorldCenter() - b.position);
      v.rotation = glm::normalize(inverse * c->transform()->rotation());
      (v.trigger ? b.triggers : b.solids).push_back(v);
      // A body's layers are those of its solid volumes; a trigger keeps its own.
      if (!v.trigger || !rb) b.layers |= 1u << v.layer;
    }
    for (size_t i = 0; i < _watched.size(); ++i) _last.push_back(Mode(i));
    for (size_t i = 0; i < _watched.size(); ++i) _lastPose.push_back(Pose(i));
  }

  // A ray cast down every step of the coming frame by the body of `caster`
  // (a body outside the record casts nothing).
  void AddRay(engine::Rigidbody* caster, const engine::Vector3& from, const engine::Vector3& to, uint32_t mask) {
    const auto found = _index.find(caster);
    if (found == _index.end()) return;
    _recording->rays.push_back({_recording->stepsPerFrame.size(), found->second, from, to, mask});
  }

  // After each frame: the frame's steps, and the bodies whose mode changed.
  void EndFrame(int steps) {
    Recording& r = *_recording;
    const size_t frame = r.stepsPerFrame.size();
    r.stepsPerFrame.push_back(steps);
    for (size_t i = 0; i < _watched.size(); ++i) {
      engine::Rigidbody* rb = _watched[i].Get();
      if (!rb) continue;
      if (_recordMoves) {
        const auto pose = Pose(i);
        if (pose != _lastPose[i]) {
          _lastPose[i] = pose;
          r.moves.push_back({frame, i, pose.first, pose.second});
        }
      }
      const auto now = Mode(i);
      if (now == _last[i]) continue;
      _last[i] = now;
      r.kicks.push_back({frame, i, rb->isKinematic(), now.second, rb->velocity(), rb->angularVelocity()});
    }
  }

  static RecordedBody DescribeBody(const engine::Rigidbody& rb) {
    RecordedBody b;
    b.hasBody = true;
    b.position = rb.transform()->position();
    b.rotation = rb.transform()->rotation();
    b.mass = rb.mass();
    b.kinematic = rb.isKinematic();
    b.useGravity = rb.useGravity();
    using C = engine::ERigidbodyConstraints;
    const C c = rb.constraints();
    auto on = [c](C flag) { return engine::HasAny(c, flag) ? 0.0f : 1.0f; };
    b.linearFactor = btVector3(on(C::FREEZE_POSITION_X), on(C::FREEZE_POSITION_Y), on(C::FREEZE_POSITION_Z));
    b.angularFactor = btVector3(on(C::FREEZE_ROTATION_X), on(C::FREEZE_ROTATION_Y), on(C::FREEZE_ROTATION_Z));
    b.drag = rb.drag();
    b.angularDrag = rb.angularDrag();
    b.velocity = rb.velocity();
    b.angularVelocity = rb.angularVelocity();
    b.sleeping = rb.IsSleeping();
    return b;
  }

  // After the last frame: where the bodies ended up, to check the replay against.
  void End() {
    for (auto& ref : _watched) {
      engine::Rigidbody* rb = ref.Get();
      _recording->finalCentres.push_back(rb && !rb->isKinematic() ? std::optional(rb->worldCenterOfMass())
                                                                  : std::nullopt);
    }
  }

 private:
  std::pair<bool, uint32_t> Mode(size_t i) const {
    engine::Rigidbody* rb = _watched[i].Get();
    if (!rb) return {true, 0};
    uint32_t layers = 0;
    for (engine::Collider* c : rb->GetComponentsInChildren<engine::Collider>())
      if (c->isActiveAndEnabled() && !c->isTrigger() && c->attachedRigidbody() == rb) layers |= 1u << c->gameObject()->layer();
    return {rb->isKinematic(), layers};
  }

  std::pair<engine::Vector3, engine::Quaternion> Pose(size_t i) const {
    engine::Rigidbody* rb = _watched[i].Get();
    if (!rb) return {};
    return {rb->transform()->position(), rb->transform()->rotation()};
  }

  Recording* _recording = nullptr;
  bool _recordMoves = false;
  std::map<engine::Rigidbody*, size_t> _index;
  std::vector<engine::Ref<engine::Rigidbody>> _watched;
  std::vector<std::pair<bool, uint32_t>> _last;
  std::vector<std::pair<engine::Vector3, engine::Quaternion>> _lastPose;
};

// The recorded bodies in a bare world; Run() replays the recorded frames and
// answers their seconds.
class ReplayWorld {
 public:
  explicit ReplayWorld(const Recording& recording)
      : _recording(recording),
        _dispatcher(&_configuration),
        _world(&_dispatcher, &_broadphase, &_solver, &_configuration) {
    _world.setGravity(ToBt(recording.gravity));
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b)
        if (!engine::Physics::GetIgnoreLayerCollision(a, b)) _collidesWith[a] |= 1u << b;
    _filter.owner = this;
    _broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&_filter);
    for (const RecordedBody& b : recording.bodies) Add(b);
  }
  ~ReplayWorld() {
    for (auto& o : _objects) {
      if (btRigidBody* rb = btRigidBody::upcast(o.get()))
        _world.removeRigidBody(rb);
      else
        _world.removeCollisionObject(o.get());
    }
  }
  ReplayWorld(const ReplayWorld&) = delete;
  ReplayWorld& operator=(const ReplayWorld&) = delete;

  // Seconds of all recorded frames: each frame's steps, each step's rays,
  // every moving body's pose read back as a game would to draw, then the
  // frame's placements and kicks.
  double Run() {
    size_t nextKick = 0, nextMove = 0, nextRay = 0;
    const auto& kicks = _recording.kicks;
    const auto& moves = _recording.moves;
    const auto& rays = _recording.rays;
    btTransform pose;
    int hits = 0;
    _raysCast = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t frame = 0; frame < _recording.stepsPerFrame.size(); ++frame) {
      while (nextRay < rays.size() && rays[nextRay].frame < frame) ++nextRay;
      size_t endRay = nextRay;
      while (endRay < rays.size() && rays[endRay].frame == frame) ++endRay;
      for (int s = 0; s < _recording.stepsPerFrame[frame]; ++s) {
        for (size_t r = nextRay; r < endRay; ++r) hits += CastRay(rays[r]) ? 1 : 0;
        _raysCast += endRay - nextRay;
        _world.stepSimulation(_recording.step, 0, _recording.step);
        for (btRigidBody* rb : _bodies)
          if (rb && rb->isActive()) pose = rb->getWorldTransform();
      }
      for (; nextMove < moves.size() && moves[nextMove].frame == frame; ++nextMove) Place(moves[nextMove]);
      for (; nextKick < kicks.size() && kicks[nextKick].frame == frame; ++nextKick) Apply(kicks[nextKick]);
    }
    benchmark::DoNotOptimize(pose);
    benchmark::DoNotOptimize(hits);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Rays cast by the last Run(), and the bodies and volumes of the world.
  size_t RaysCast() const { return _raysCast; }
  size_t ObjectCount() const { return static_cast<size_t>(_world.getNumCollisionObjects()); }
  size_t RecordedBodyCount() const { return _bodies.size(); }

  // Where the body's centre ended up.
  engine::Vector3 CentreOf(size_t body) const {
    const btRigidBody* rb = _bodies[body];
    if (!rb) return {};
    const btVector3& o = rb->getWorldTransform().getOrigin();
    return {o.x(), o.y(), o.z()};
  }

 private:
  enum EFlag : int { DYNAMIC = 1, TRIGGER = 2, HAS_BODY = 4, SOLID = 8, BODY = 16 };

  static btVector3 ToBt(const engine::Vector3& v) { return btVector3(v.x, v.y, v.z); }
  static btQuaternion ToBt(const engine::Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

  // The engine's pair rule: layers that collide; a trigger needs a body on
  // one side; two solids need a dynamic body on one side.
  struct Filter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
      const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
      const int fa = a->getUserIndex2(), fb = b->getUserIndex2();
      if (!owner->LayersCollide(static_cast<uint32_t>(a->getUserIndex()), static_cast<uint32_t>(b->getUserIndex())))
        return false;
      if ((fa | fb) & TRIGGER) return ((fa | fb) & HAS_BODY) != 0;
      if (((fa & BODY) && !(fa & SOLID)) || ((fb & BODY) && !(fb & SOLID))) return false;
      return ((fa | fb) & DYNAMIC) != 0;
    }
    const ReplayWorld* owner = nullptr;
  };

  // A nearest-hit ray, as the game's query: the layers of the mask, triggers
  // included, the caster's own volumes left out.
  struct NearestRay final : btCollisionWorld::ClosestRayResultCallback {
    NearestRay(const btVector3& from, const btVector3& to, uint32_t mask, int caster)
        : ClosestRayResultCallback(from, to), _mask(mask), _caster(caster) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o->getUserIndex3() != _caster && (static_cast<uint32_t>(o->getUserIndex()) & _mask) != 0;
    }
    uint32_t _mask;
    int _caster;
  };

  bool CastRay(const RecordedRay& ray) {
    NearestRay callback(ToBt(ray.from), ToBt(ray.to), ray.mask, static_cast<int>(ray.body));
    _world.rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
    return callback.hasHit();
  }

  // The body's transform (its centre of mass when it has a body) set as the
  // game placed it.
  void Place(const RecordedMove& move) {
    btRigidBody* rb = _bodies[move.body];
    if (!rb) return;
    const btTransform pose(ToBt(move.rotation), ToBt(move.position + move.rotation * _centres[move.body]));
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    if (rb->getMotionState()) rb->getMotionState()->setWorldTransform(pose);
    rb->activate(true);
  }

  bool LayersCollide(uint32_t a, uint32_t b) const {
    for (int layer = 0; layer < 32; ++layer)
      if (((a >> layer) & 1u) && (_collidesWith[layer] & b)) return true;
    return false;
  }

  std::unique_ptr<btCollisionShape> MakeShape(const engine::ColliderShape& g) {
    constexpr float kMin = 1e-4f;
    switch (g.kind) {
      case engine::ColliderShape::EKind::BOX: {
        const engine::Vector3 he = glm::max(g.halfExtents, engine::Vector3(kMin));
        auto box = std::make_unique<btBoxShape>(ToBt(he));
        box->setMargin(std::min(0.04f, 0.5f * std::min({he.x, he.y, he.z})));
        return box;
      }
      case engine::ColliderShape::EKind::SPHERE: return std::make_unique<btSphereShape>(std::max(g.radius, kMin));
      case engine::ColliderShape::EKind::CAPSULE: {
        const float r = std::max(g.radius, kMin), h = 2.0f * g.halfSegment;
        if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
      }
    }
    return std::make_unique<btSphereShape>(kMin);
  }

  // The damping the engine derives from a drag per second at the fixed step.
  btScalar Damping(float drag) const {
    const double dt = std::max(1e-6, static_cast<double>(_recording.step));
    return static_cast<btScalar>(std::clamp(1.0 - std::pow(1.0 + drag * dt, -1.0 / dt), 0.0, 1.0));
  }

  void Add(const RecordedBody& b) {
    if (!b.hasBody) {
      // A static volume (solid or trigger) on its own.
      const RecordedVolume& v = b.solids.empty() ? b.triggers.front() : b.solids.front();
      auto object = std::make_unique<btCollisionObject>();
      _shapes.push_back(MakeShape(v.shape));
      object->setCollisionShape(_shapes.back().get());
      object->setWorldTransform(btTransform(ToBt(v.rotation), ToBt(v.centre)));
      object->setUserIndex(static_cast<int>(b.layers));
      object->setUserIndex2(v.trigger ? TRIGGER : 0);
      if (v.trigger) object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      // A static volume never moves: it takes part only in pairs with something awake.
      object->setActivationState(ISLAND_SLEEPING);
      object->setUserIndex3(static_cast<int>(_bodies.size()));
      _world.addCollisionObject(object.get());
      _objects.push_back(std::move(object));
      _bodies.push_back(nullptr);
      _centres.emplace_back(0, 0, 0);
      return;
    }
    // The body's shape as the engine builds it: one unturned volume as it
    // is, else a compound about the volume-weighted centre.
    engine::Vector3 com(0, 0, 0);
    float total = 0;
    for (const RecordedVolume& v : b.solids) {
      const float w = std::max(v.shape.Volume(), 1e-9f);
      com += v.centre * w;
      total += w;
    }
    if (total > 0) com /= total;
    btCollisionShape* shape = &_empty;
    if (b.solids.size() == 1 && std::abs(b.solids[0].rotation.w) >= 1.0f - 1e-6f) {
      com = b.solids[0].centre;
      _shapes.push_back(MakeShape(b.solids[0].shape));
      shape = _shapes.back().get();
    } else if (!b.solids.empty()) {
      auto compound = std::make_unique<btCompoundShape>();
      for (const RecordedVolume& v : b.solids) {
        _shapes.push_back(MakeShape(v.shape));
        compound->addChildShape(btTransform(ToBt(v.rotation), ToBt(v.centre - com)), _shapes.back().get());
      }
      shape = compound.get();
      _shapes.push_back(std::move(compound));
    }
    const engine::Vector3 centre = b.position + b.rotation * com;
    auto state = std::make_unique<btDefaultMotionState>(btTransform(ToBt(b.rotation), ToBt(centre)));
    auto rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, state.get(), shape));
    rb->setUserIndex(static_cast<int>(b.layers));
    rb->setUserIndex3(static_cast<int>(_bodies.size()));
    SetMode(*rb, b, b.kinematic);
    rb->setLinearFactor(b.linearFactor);
    rb->setAngularFactor(b.angularFactor);
    rb->setDamping(Damping(b.drag), Damping(b.angularDrag));
    rb->setLinearVelocity(ToBt(b.velocity));
    rb->setAngularVelocity(ToBt(b.angularVelocity));
    if (b.sleeping) rb->setActivationState(ISLAND_SLEEPING);
    _world.addRigidBody(rb.get());
    const int owner = static_cast<int>(_bodies.size());
    _bodies.push_back(rb.get());
    _centres.push_back(com);
    _states.push_back(std::move(state));
    // The body's triggers follow it in the engine; here they stay put.
    for (const RecordedVolume& v : b.triggers) {
      auto object = std::make_unique<btCollisionObject>();
      _shapes.push_back(MakeShape(v.shape));
      object->setCollisionShape(_shapes.back().get());
      object->setWorldTransform(btTransform(ToBt(b.rotation * v.rotation), ToBt(b.position + b.rotation * v.centre)));
      object->setUserIndex(static_cast<int>(1u << v.layer));
      object->setUserIndex2(TRIGGER | HAS_BODY | (b.kinematic ? 0 : DYNAMIC));
      object->setUserIndex3(owner);
      object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
      // As in the engine, a trigger carried by a body stays awake.
      _world.addCollisionObject(object.get());
      _objects.push_back(std::move(object));
    }
    _objects.push_back(std::move(rb));
  }

  void SetMode(btRigidBody& rb, const RecordedBody& b, bool kinematic) const {
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
      rb.setMassProps(0, btVector3(0, 0, 0));
      rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      btVector3 inertia(0.4f * b.mass, 0.4f * b.mass, 0.4f * b.mass);
      if (rb.getCollisionShape() != &_empty) rb.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
      rb.setCollisionFlags(flags);
      rb.setMassProps(b.mass, inertia);
    }
    rb.updateInertiaTensor();
    if (!kinematic && b.useGravity) {
      rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(ToBt(_recording.gravity));
    } else {
      rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(btVector3(0, 0, 0));
    }
    rb.setUserIndex2(BODY | HAS_BODY | (b.solids.empty() ? 0 : SOLID) | (kinematic ? 0 : DYNAMIC));
  }

  void Apply(const RecordedKick& kick) {
    btRigidBody* rb = _bodies[kick.body];
    if (!rb) return;
    const RecordedBody& b = _recording.bodies[kick.body];
    _world.removeRigidBody(rb);  // pairs are filtered anew, as the engine does on a change of mode
    SetMode(*rb, b, kick.kinematic);
    rb->setUserIndex(static_cast<int>(kick.layers));
    _world.addRigidBody(rb);
    rb->setLinearVelocity(ToBt(kick.velocity));
    rb->setAngularVelocity(ToBt(kick.angularVelocity));
    rb->activate(true);
  }

  const Recording& _recording;
  btDefaultCollisionConfiguration _configuration;
  btCollisionDispatcher _dispatcher;
  btDbvtBroadphase _broadphase;
  btSequentialImpulseConstraintSolver _solver;
  btDiscreteDynamicsWorld _world;
  Filter _filter;
  btEmptyShape _empty;
  uint32_t _collidesWith[32] = {};
  std::vector<std::unique_ptr<btCollisionShape>> _shapes;
  std::vector<std::unique_ptr<btMotionState>> _states;
  std::vector<std::unique_ptr<btCollisionObject>> _objects;
  std::vector<btRigidBody*> _bodies;  // per recorded body; null for a static volume
  std::vector<engine::Vector3> _centres;  // per recorded body: its centre of mass in its transform's frame
  size_t _raysCast = 0;
};

}  // namespace bench
