/*
 * Creates objects through an instantiator, keeps an entry for each in _objects, and tells the
 * owner and the object's own component when a spawn starts and ends. Awake runs Initialize, which
 * turns the scene references into interface pointers, and the public spawn and despawn calls do
 * nothing useful until an instantiator was found. The spawn calls go through SpawnOne, while both
 * despawn paths share NotifyDespawn before the instance goes back to the instantiator. Notices can
 * call back into the spawner, so the code works on copies of entries while they run.
 */
#include "shell/instances/ObjectSpawner.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_TYPE(VeltoEngine::ObjectSpawner) {
  t.Field("_owner", &VeltoEngine::ObjectSpawner::_owner);
  t.Field("_objectInstantiator", &VeltoEngine::ObjectSpawner::_objectInstantiator);
  t.Field("_objectContainer", &VeltoEngine::ObjectSpawner::_objectContainer);
  t.Field("_defaultSpawnPoints", &VeltoEngine::ObjectSpawner::_defaultSpawnPoints);
  t.Field("_isFailedSpawnError", &VeltoEngine::ObjectSpawner::_isFailedSpawnError);
}

namespace VeltoEngine {

namespace {

// The first component of the object that implements I, with that component.
template <typename I>
I* FindInterface(engine::GameObject* go, engine::Ref<engine::Component>& component) {
  // Clearing the reference first means a failed search leaves it empty, so the accessors below
  // then return null.
  component.Reset();
  if (!engine::IsPresent(go)) return nullptr;
  for (engine::Component* candidate : go->components()) {
    if (I* found = dynamic_cast<I*>(candidate); found && engine::IsPresent(candidate)) {
      component = candidate;
      return found;
    }
  }
  return nullptr;
}

void Error(const char* message) { engine::Log::Error(std::string(ObjectSpawner::LOG_TAG) + message); }
void Warn(const char* message) { engine::Log::Warning(std::string(ObjectSpawner::LOG_TAG) + message); }

}  // namespace

void ObjectSpawner::Awake() { Initialize(); }

// The owner and the spawn points are optional and only complain when set but unusable; a missing
// instantiator is an error in itself, since _pIsValid depends on it. Running this again forgets
// the current entries without sending despawn notices or destroying the objects.
void ObjectSpawner::Initialize() {
  _ownerInt = nullptr;
  if (_owner) {
    _ownerInt = FindInterface<IOwner>(_owner.Get(), _ownerComponent);
    if (!_ownerInt) Error("Bad owner");
  }
  _objectInstantiatorInt = nullptr;
  if (_objectInstantiator) {
    _objectInstantiatorInt = FindInterface<IObjectInstantiator>(_objectInstantiator.Get(), _instantiatorComponent);
    if (!_objectInstantiatorInt) Error("Bad object instantiator");
  } else {
    Error("No object instantiator");
  }
  _defaultSpawnPointsInt = nullptr;
  if (_defaultSpawnPoints) {
    _defaultSpawnPointsInt = FindInterface<ISpawnPoints>(_defaultSpawnPoints.Get(), _spawnPointsComponent);
    if (!_defaultSpawnPointsInt) Error("Bad spawn points");
  }
  _objects.clear();
  _hasObjectList = true;
  // An instantiator that reuses instances may hand out an object that is still listed, so SpawnOne
  // must then search for it. Without reuse that linear search is skipped.
  if (IObjectInstantiator* instantiator = Instantiator()) _isCheckRespawn = instantiator->_pCanReuseInstances();
}

// A raw interface pointer cannot tell that its component was destroyed, so the reference stored
// beside it is tested on each access. Use these accessors rather than the pointers themselves.
ObjectSpawner::IOwner* ObjectSpawner::Owner() const { return _ownerComponent ? _ownerInt : nullptr; }
IObjectInstantiator* ObjectSpawner::Instantiator() const {
  return _instantiatorComponent ? _objectInstantiatorInt : nullptr;
}
ObjectSpawner::ISpawnPoints* ObjectSpawner::DefaultSpawnPoints() const {
  return _spawnPointsComponent ? _defaultSpawnPointsInt : nullptr;
}

// Drops entries whose object was destroyed without going through the spawner. Neither the owner
// nor the component is told about these.
void ObjectSpawner::Update() {
  std::erase_if(_objects, [](const ObjectData& data) { return !data._gameObject; });
}

ObjectSpawner::ObjectData* ObjectSpawner::FindEntry(const engine::GameObject* obj) {
  for (ObjectData& data : _objects) {
    if (data._gameObject.Get() == obj) return &data;
  }
  return nullptr;
}

engine::GameObject* ObjectSpawner::SpawnOne(const engine::Vector3& position, const DSpawnedCallback& callback) {
  IObjectInstantiator* instantiator = Instantiator();
  auto* obj = instantiator ? dynamic_cast<engine::GameObject*>(instantiator->CreateInstance()) : nullptr;
  if (!engine::IsPresent(obj)) {
    if (_isFailedSpawnError) Warn("Failed to instantiate object");
    return nullptr;
  }
  // A copy, not a pointer into _objects: the notices below may spawn or
  // despawn and so move or shrink the list.
  ObjectData entry;
  if (const ObjectData* spawned = _isCheckRespawn ? FindEntry(obj) : nullptr) {
    // The instantiator took back an object that was still spawned.
    entry = *spawned;
    // The earlier life ends first, so listeners get OnDespawn before the next OnSpawned. The entry
    // is already in _objects and must not be added twice.
    NotifyDespawn(entry);
  } else {
    entry._gameObject = obj;
    entry._spawnObject = FindInterface<ISpawnObject>(obj, entry._spawnComponent);
    _objects.push_back(entry);
  }
  if (engine::GameObject* container = _objectContainer.Get()) obj->transform()->SetParent(container->transform(), true);
  // The position is set after the parent, so that it holds under the new container, and before
  // activation, so that the object does not become active at its old place.
  obj->transform()->SetPosition(position);
  obj->SetActive(true);

  // The owner hears first, then the component, then the callback. The component gets its spawner
  // before OnSpawned, so it can already despawn itself from there, and SpawnObject() is asked only
  // after the owner's notice because that may have destroyed the component.
  if (IOwner* owner = Owner()) owner->OnSpawned(obj);
  if (ISpawnObject* spawnObject = entry.SpawnObject()) {
    spawnObject->_pSpawner(this);
    spawnObject->OnSpawned();
  }
  if (callback) callback(obj);
  return obj;
}

engine::GameObject* ObjectSpawner::SpawnObject(const engine::Vector3& position) {
  if (!_pIsValid()) {
    if (_isFailedSpawnError) Warn("Cannot spawn objects");
    return nullptr;
  }
  return SpawnOne(position, {});
}

// A failed spawn does not end the loop, so fewer than count objects may appear. A count of zero or
// less spawns nothing.
void ObjectSpawner::SpawnObjects(int count, const engine::Vector3& position, const DSpawnedCallback& callback) {
  if (!_pIsValid()) {
    if (_isFailedSpawnError) Warn("Cannot spawn objects");
    return;
  }
  for (int i = 0; i < count; ++i) SpawnOne(position, callback);
}

void ObjectSpawner::SpawnObjects(int count, ISpawnPoints* spawnPoints, const DSpawnedCallback& callback) {
  if (!_pIsValid()) {
    if (_isFailedSpawnError) Warn("Cannot spawn objects");
    return;
  }
  ISpawnPoints* points = spawnPoints ? spawnPoints : DefaultSpawnPoints();
  for (int i = 0; i < count; ++i) {
    // Read anew for each object, so without any spawn points each one lands at the spawner's
    // position at that moment.
    engine::Vector3 position = transform()->position();
    // One failed choice ends the whole request but keeps what was spawned: with a count of 5 and a
    // failure on the third choice, two positions were used.
    if (points && !points->ChooseSpawnPoint(position)) {
      if (_isFailedSpawnError) Warn("Failed to choose spawn point");
      return;
    }
    SpawnOne(position, callback);
  }
}

// Runs in the reverse order of a spawn: component first, owner last. The component can still reach
// its spawner during OnDespawn, and the link is cleared right after.
void ObjectSpawner::NotifyDespawn(const ObjectData& data) {
  engine::GameObject* obj = data._gameObject.Get();
  if (!obj) return;
  if (ISpawnObject* spawnObject = data.SpawnObject()) {
    spawnObject->OnDespawn();
    spawnObject->_pSpawner(nullptr);
  }
  if (IOwner* owner = Owner()) owner->OnDespawn(obj);
}

void ObjectSpawner::DespawnObject(engine::GameObject* obj) {
  if (!_pIsValid()) return;
  // The test for a null obj matters because an entry whose object was destroyed also yields null
  // and would otherwise match.
  auto found = std::find_if(_objects.begin(), _objects.end(),
                            [obj](const ObjectData& data) { return obj && data._gameObject.Get() == obj; });
  if (found == _objects.end()) {
    Warn(("Cannot despawn object" + std::string(engine::IsPresent(obj) ? " '" + obj->GetName() + "'" : "")).c_str());
    return;
  }
  const ObjectData data = *found;
  NotifyDespawn(data);
  // The notices may have changed the list; find the entry again.
  std::erase_if(_objects, [obj](const ObjectData& entry) { return entry._gameObject.Get() == obj; });
  // Asked again through the reference, since a notice may have destroyed the object already.
  if (engine::GameObject* live = data._gameObject.Get()) {
    if (IObjectInstantiator* instantiator = Instantiator()) instantiator->DestroyInstance(live);
  }
}

void ObjectSpawner::DespawnAll() {
  if (!_pIsValid()) return;
  // Iterates over a copy because a notice may spawn or despawn and so change _objects during the
  // loop.
  const std::vector<ObjectData> objects = _objects;
  IObjectInstantiator* instantiator = Instantiator();
  for (const ObjectData& data : objects) {
    NotifyDespawn(data);
    if (engine::GameObject* live = data._gameObject.Get(); live && instantiator) instantiator->DestroyInstance(live);
  }
  _objects.clear();
}

// Does nothing for an object without a spawner, which includes one already despawned, as
// NotifyDespawn clears the link.
void SpawnObjectUtils::Despawn(ObjectSpawner::ISpawnObject* spawnObject) {
  if (!spawnObject) return;
  if (ObjectSpawner* spawner = spawnObject->_pSpawner()) spawner->DespawnObject(spawnObject->_pGameObject());
}

}  // namespace VeltoEngine
