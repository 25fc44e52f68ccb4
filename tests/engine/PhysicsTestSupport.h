/*
 * Builds ready-made collider objects for tests and records the callbacks they receive. The
 * builders create, place and size an object; those for moving bodies hand back its Rigidbody, from
 * which a test reaches the object through gameObject(). A test adds a Recorder to an object, steps
 * frames, then reads the counters or the ordered log.
 */
#pragma once

// Scene builders and an event recorder shared by the physics and pointer tests.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using engine::GameObject;
using engine::Vector3;

// Counts every physics and pointer callback its object receives.
class Recorder : public engine::Behaviour {
 public:
  int collisionEnter = 0, collisionExit = 0, triggerEnter = 0, triggerExit = 0;
  int mouseDown = 0, mouseUp = 0, mouseEnter = 0, mouseExit = 0;
  // Collision and trigger enters share this list in arrival order. Exits remove nothing, so a
  // collider entered twice is listed twice. The pointers own nothing.
  std::vector<engine::Collider*> others;  // the other collider of each enter
  engine::Collision lastCollision;
  // Keeps the order of calls, which the counters lose: a tap on one box reads Down, Enter, Up.
  std::vector<std::string> log;

  void OnCollisionEnter(const engine::Collision& c) override {
    ++collisionEnter;
    others.push_back(c.collider());
    lastCollision = c;
    log.push_back("CollisionEnter");
  }
  void OnCollisionExit(const engine::Collision&) override {
    ++collisionExit;
    log.push_back("CollisionExit");
  }
  void OnTriggerEnter(engine::Collider* other) override {
    ++triggerEnter;
    others.push_back(other);
    log.push_back("TriggerEnter");
  }
  void OnTriggerExit(engine::Collider*) override {
    ++triggerExit;
    log.push_back("TriggerExit");
  }
  void OnMouseDown() override {
    ++mouseDown;
    log.push_back("Down");
  }
  void OnMouseUp() override {
    ++mouseUp;
    log.push_back("Up");
  }
  void OnMouseEnter() override {
    ++mouseEnter;
    log.push_back("Enter");
  }
  void OnMouseExit() override {
    ++mouseExit;
    log.push_back("Exit");
  }
};

// Adds no Rigidbody, so the object is static until the caller attaches one.
inline GameObject* Box(const std::string& name, const Vector3& position, const Vector3& size = {1, 1, 1},
                       int layer = 0) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(layer);
  go->transform()->SetPosition(position);
  go->AddComponent<engine::BoxCollider>()->SetSize(size);
  return go;
}

inline engine::Rigidbody* DynamicBox(const std::string& name, const Vector3& position, const Vector3& size = {1, 1, 1},
                                     int layer = 0) {
  return Box(name, position, size, layer)->AddComponent<engine::Rigidbody>();
}

inline engine::Rigidbody* Sphere(const std::string& name, const Vector3& position, float radius = 0.5f) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPosition(position);
  go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
  return go->AddComponent<engine::Rigidbody>();
}

// A static slab whose top face is at height `top`.
inline GameObject* Ground(float top = 0.0f, int layer = 0) {
  // The centre lies half the slab's thickness below the top: top = 2 puts it at y = 1.5, and the
  // slab spans 1 to 2.
  return Box("Ground", {0, top - 0.5f, 0}, {50, 1, 50}, layer);
}

}  // namespace physics_test
