/*
 * Keeps named pools on child objects and lets static calls lend, take back and count copies by
 * pool name. OnStartInitialising clones the templates, then each OnUpdateInitialising call handles
 * one pool until the state is FINISHED. The static calls search under the transform that Awake
 * stores, so they find no pool before it has run.
 */
#include "shell/pools/ObjectPoolProject.h"

#include "engine/content/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_ENUM(ObjectPoolProject::ePooledObjects, {{"DOT", 0}, {"NUM_POOLS", 1}});

ENGINE_REGISTER_TYPE(ObjectPoolProject) { t.Field("_poolObject", &ObjectPoolProject::_poolObject); }

namespace {
// The pool found by the last look-up.
engine::Ref<PrefabPool>& PoolInUse() {
  static engine::Ref<PrefabPool> pool;
  return pool;
}
}  // namespace

ENGINE_STATIC_RESET("ObjectPoolProject", [] {
  PoolInUse() = nullptr;
});

engine::Ref<engine::Transform>& ObjectPoolProject::_sInstancePrivate() {
  static engine::Ref<engine::Transform> instance;
  return instance;
}

engine::Ref<ObjectPoolProject>& ObjectPoolProject::_sInstanceGamePlay() {
  static engine::Ref<ObjectPoolProject> instance;
  return instance;
}

// These strings are look-up keys: a pool is found only when its child object bears exactly this
// name.
const char* ObjectPoolProject::PoolName(ePooledObjects pool) {
  switch (pool) {
    case ePooledObjects::DOT: return "DOT";
    case ePooledObjects::NUM_POOLS: return "NUM_POOLS";
  }
  return "";
}

void ObjectPoolProject::Awake() {
  _sInstancePrivate() = transform();
  _sInstanceGamePlay() = this;
}

void ObjectPoolProject::OnStartInitialising() {
  _initialisationState = InitialisationState::INITIALISING;
  if (_poolObjectsPopulated) return;
  for (size_t i = 0; i < _poolObject.size(); ++i) {
    engine::GameObject* prefab = _poolObject[i].Get();
    if (!prefab) continue;
    auto* copy = engine::Instantiate(prefab);
    if (!engine::IsPresent(copy)) {
      engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "Failed to instantiate pool gameobject " + std::to_string(i) +
                        " from prefab '" + prefab->GetName() + "'");
      continue;
    }
    // Pools are searched for by child name, so the copy must carry its template's name.
    copy->SetName(prefab->GetName());
    copy->transform()->SetParent(transform(), true);
  }
  _poolObjectsPopulated = true;
}

InitialisationState ObjectPoolProject::OnUpdateInitialising() {
  // With one pool, the first call handles DOT and moves the counter from 0 to 1; the second finds
  // 1 >= 1 and finishes.
  if (_currentPoolInit >= ePooledObjects::NUM_POOLS) {
    _poolChildrenPopulated = true;
    _initialisationState = InitialisationState::FINISHED;
    return _initialisationState;
  }
  // A missing child or component is passed over without an error, and pools set to AWAKE or START
  // are left to set themselves up.
  if (engine::Transform* child = transform()->Find(PoolName(_currentPoolInit)))
    if (auto* pool = child->gameObject()->GetComponent<PrefabPool>())
      if (pool->_initType == VeltoEngine::EInitializeType::MANUAL) pool->Initialize();
  _currentPoolInit = static_cast<ePooledObjects>(static_cast<int32_t>(_currentPoolInit) + 1);
  return _initialisationState;
}

PrefabPool* ObjectPoolProject::FindPool(ePooledObjects pool) {
  // Cleared first, so that a failed search gives null and not the pool of an earlier call.
  PoolInUse() = nullptr;
  engine::Transform* root = _sInstancePrivate().Get();
  if (!root) return nullptr;
  if (engine::Transform* child = root->Find(PoolName(pool))) PoolInUse() = child->gameObject()->GetComponent<PrefabPool>();
  return PoolInUse().Get();
}

engine::GameObject* ObjectPoolProject::GetObjectFromPool(ePooledObjects pool) {
  if (PrefabPool* found = FindPool(pool)) return found->AllocateFromPool();
  engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "GetObjectFromPool, pool requested not found: " + PoolName(pool));
  return nullptr;
}

void ObjectPoolProject::ReturnObjectToPool(ePooledObjects pool, engine::GameObject* object) {
  if (!object) return;
  if (PrefabPool* found = FindPool(pool)) {
    found->ReturnToPool(object);
    return;
  }
  engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "ReturnObjectToPool, pool requested not found: " + PoolName(pool));
  // With no pool to take it back, the object is destroyed instead of being left in the scene.
  engine::Destroy(object);
}

int ObjectPoolProject::GetActiveObjectCount(ePooledObjects pool) {
  if (PrefabPool* found = FindPool(pool)) return found->_pActiveCount();
  engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "GetActiveObjectCount, pool requested not found: " +
                    PoolName(pool));
  return 0;
}

void ObjectPoolProject::OfflineCreateInstances() {
  // FindPool needs this transform, which otherwise only Awake stores.
  _sInstancePrivate() = transform();
  if (PrefabPool* found = FindPool(ePooledObjects::DOT)) {
    // The old copies must go first, because creating new ones discards the records through which
    // they are reached.
    found->OfflineDestroyInstances();
    found->OfflineCreateInstances();
  }
}
