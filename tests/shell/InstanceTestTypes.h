#pragma once

// Components for the instance manager and spawner tests, registered in
// InstanceTestTypes.cpp.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "shell/instances/InstanceManager.h"
#include "shell/instances/ObjectSpawner.h"

namespace instance_test {

// What the probes and managers heard, in order ("created Crate", "spawned Crate"...).
std::vector<std::string>& Heard();

class Crate;
using CrateManagerBase = VeltoEngine::InstanceManager<Crate>;

class Crate : public engine::Behaviour,
              public CrateManagerBase::IInstance,
              public VeltoEngine::ObjectSpawner::ISpawnObject {
  ENGINE_TYPE(Crate, engine::Behaviour)

 public:
  // As a managed instance.
  VeltoEngine::InstanceListNode<Crate>& _pInstanceListNode() override { return _node; }
  void _pInstanceDestroyer(IObjectDestroyer<Crate>* destroyer) override { destroyer_ = destroyer; }
  void OnInstanceCreated() override;
  void OnDestroyInstance() override;

  // As a spawned object.
  engine::GameObject* _pGameObject() const override { return gameObject(); }
  VeltoEngine::ObjectSpawner* _pSpawner() const override { return spawner_; }
  void _pSpawner(VeltoEngine::ObjectSpawner* spawner) override { spawner_ = spawner; }
  void OnSpawned() override;
  void OnDespawn() override;

  IObjectDestroyer<Crate>* destroyer_ = nullptr;
  VeltoEngine::ObjectSpawner* spawner_ = nullptr;

 private:
  VeltoEngine::InstanceListNode<Crate> _node{this};
};

// A manager that reports its hooks.
class CrateManager : public CrateManagerBase {
  ENGINE_TYPE(CrateManager, CrateManagerBase)

 protected:
  void OnManagerInitialized() override { Heard().push_back("manager ready"); }
  void OnInstanceCreated(Crate* inst) override { Heard().push_back("manager created " + inst->gameObject()->GetName()); }
  void OnDestroyInstance(Crate* inst) override {
    Heard().push_back("manager destroys " + inst->gameObject()->GetName());
  }
};

class SoleCrateManager;
using SoleCrateManagerBase = VeltoEngine::InstanceManager<SoleCrateManager, Crate>;
class SoleCrateManager : public SoleCrateManagerBase {
  ENGINE_TYPE(SoleCrateManager, SoleCrateManagerBase)
};

// The spawner's owner.
class Yard : public engine::Behaviour, public VeltoEngine::ObjectSpawner::IOwner {
  ENGINE_TYPE(Yard, engine::Behaviour)

 public:
  void OnSpawned(engine::Object* obj) override {
    Heard().push_back("yard spawned " + obj->GetName());
    if (onSpawned) onSpawned(obj);
  }
  void OnDespawn(engine::Object* obj) override { Heard().push_back("yard despawn " + obj->GetName()); }

  // Runs after each spawn notice; an owner may spawn more from here.
  std::function<void(engine::Object*)> onSpawned;
};

}  // namespace instance_test
