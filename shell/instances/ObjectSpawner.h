#pragma once

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "shell/pools/IObjectInstantiator.h"

namespace VeltoEngine {

// Spawns objects at positions through any object instantiator (a pool or a
// plain cloner), tells an owner and the spawned object's own component of
// each spawn and despawn, and can take positions from spawn points.
class ObjectSpawner : public engine::Behaviour {
  ENGINE_TYPE(ObjectSpawner, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[ObjectSpawner] ";

  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual void OnSpawned(engine::Object* obj) = 0;
    virtual void OnDespawn(engine::Object* obj) = 0;
  };

  class ISpawnObject {
   public:
    virtual ~ISpawnObject() = default;
    virtual engine::GameObject* _pGameObject() const = 0;
    virtual ObjectSpawner* _pSpawner() const = 0;
    virtual void _pSpawner(ObjectSpawner* spawner) = 0;
    virtual void OnSpawned() = 0;
    virtual void OnDespawn() = 0;
  };

  class ISpawnPoints {
   public:
    virtual ~ISpawnPoints() = default;
    // Writes a chosen point into `position`; false when none was chosen.
    virtual bool ChooseSpawnPoint(engine::Vector3& position) = 0;
  };

  // Always chooses its one point.
  class SimpleSpawnPoint : public ISpawnPoints {
   public:
    bool ChooseSpawnPoint(engine::Vector3& position) override {
      position = _pos;
      return true;
    }
    engine::Vector3 _pos;
  };

  struct ObjectData {
    engine::Ref<engine::GameObject> _gameObject;
    ISpawnObject* _spawnObject = nullptr;
    // The component behind _spawnObject, so that a destroyed one is never called.
    engine::Ref<engine::Component> _spawnComponent;
    ISpawnObject* SpawnObject() const { return _spawnComponent ? _spawnObject : nullptr; }
  };

  using DSpawnedCallback = std::function<void(engine::GameObject*)>;

  bool _pIsValid() const { return _objectInstantiatorInt != nullptr && _hasObjectList; }
  void Initialize();

  engine::GameObject* SpawnObject(const engine::Vector3& position);
  void SpawnObjects(int count, const engine::Vector3& position, const DSpawnedCallback& callback = {});
  // Without spawn points the default ones are used; without those, the spawner's position.
  void SpawnObjects(int count, ISpawnPoints* spawnPoints, const DSpawnedCallback& callback = {});
  void DespawnObject(engine::GameObject* obj);
  void DespawnAll();

  // The objects spawned and not despawned, in spawn order.
  const std::vector<ObjectData>& _pObjects() const { return _objects; }

  // Set in the scene.
  engine::Ref<engine::GameObject> _owner;
  engine::Ref<engine::GameObject> _objectInstantiator;
  engine::Ref<engine::GameObject> _objectContainer;
  engine::Ref<engine::GameObject> _defaultSpawnPoints;
  bool _isFailedSpawnError = false;

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::GameObject* SpawnOne(const engine::Vector3& position, const DSpawnedCallback& callback);
  void NotifyDespawn(const ObjectData& data);
  ObjectData* FindEntry(const engine::GameObject* obj);
  // Interfaces are held only while their components live.
  IOwner* Owner() const;
  IObjectInstantiator* Instantiator() const;
  ISpawnPoints* DefaultSpawnPoints() const;

  IOwner* _ownerInt = nullptr;
  engine::Ref<engine::Component> _ownerComponent;
  IObjectInstantiator* _objectInstantiatorInt = nullptr;
  engine::Ref<engine::Component> _instantiatorComponent;
  ISpawnPoints* _defaultSpawnPointsInt = nullptr;
  engine::Ref<engine::Component> _spawnPointsComponent;
  std::vector<ObjectData> _objects;
  bool _hasObjectList = false;
  bool _isCheckRespawn = false;
};

// Lets a spawned object despawn itself through the spawner that spawned it.
struct SpawnObjectUtils {
  static void Despawn(ObjectSpawner::ISpawnObject* spawnObject);
};

}  // namespace VeltoEngine
