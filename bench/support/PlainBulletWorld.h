#pragma once

// The baseline of the physics goals: box bodies in a plain simulation
// world, stepped at a fixed step with every pose read back, as a game would
// to draw.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/math/Math.h"

namespace bench {

class PlainBulletWorld {
 public:
  PlainBulletWorld() : _dispatcher(&_configuration), _world(&_dispatcher, &_broadphase, &_solver, &_configuration) {
    _world.setGravity(btVector3(0, -9.81f, 0));
  }
  ~PlainBulletWorld() {
    for (auto& b : _bodies) _world.removeRigidBody(b.get());
  }
  PlainBulletWorld(const PlainBulletWorld&) = delete;
  PlainBulletWorld& operator=(const PlainBulletWorld&) = delete;

  // A box of half extents `half` at the pose; mass 0 makes it static. A
  // negative margin keeps the shape's default.
  btRigidBody* AddBox(const engine::Vector3& half, const engine::Vector3& position, const engine::Quaternion& rotation,
                      float mass, float margin = -1.0f) {
    auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    if (margin >= 0) shape->setMargin(margin);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    const btTransform pose(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                           btVector3(position.x, position.y, position.z));
    auto state = std::make_unique<btDefaultMotionState>(pose);
    auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, state.get(), shape.get(), inertia));
    btRigidBody* raw = body.get();
    _shapes.push_back(std::move(shape));
    _states.push_back(std::move(state));
    _bodies.push_back(std::move(body));
    return raw;
  }
  // Call after a body's flags are set.
  void Insert(btRigidBody* body) { _world.addRigidBody(body); }

  // Seconds taken by `steps` fixed steps of `step` seconds.
  double Step(int steps, float step) {
    const auto start = std::chrono::steady_clock::now();
    btTransform pose;
    for (int i = 0; i < steps; ++i) {
      _world.stepSimulation(step, 0, step);
      for (auto& s : _states) s->getWorldTransform(pose);
    }
    benchmark::DoNotOptimize(pose);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  btDefaultCollisionConfiguration _configuration;
  btCollisionDispatcher _dispatcher;
  btDbvtBroadphase _broadphase;
  btSequentialImpulseConstraintSolver _solver;
  btDiscreteDynamicsWorld _world;
  std::vector<std::unique_ptr<btCollisionShape>> _shapes;
  std::vector<std::unique_ptr<btMotionState>> _states;
  std::vector<std::unique_ptr<btRigidBody>> _bodies;
};

}  // namespace bench
