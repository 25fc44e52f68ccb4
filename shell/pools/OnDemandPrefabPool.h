#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "foundation/singletons/TypeNames.h"
#include "shell/pools/PrefabPool.h"

namespace VeltoEngine {

// A pool of copies of one template that creates itself on first use, on an
// object of its own kept across scene loads, and grows by doubling without
// complaint. PoolType is the deriving pool (which declares
// ENGINE_TYPE(PoolType, PrefabPool) and gives the template), PrefabType a
// component type on the copies.
template <typename PoolType, typename PrefabType>
class OnDemandPrefabPool : public PrefabPool {
 public:
  static constexpr const char* LOG_TAG = "[OnDemandPrefabPool] ";
  static constexpr int INIT_POOL_SIZE = 16;

  static PoolType* _pInstance() {
    PoolType* instance = Slot().Get();
    if (instance) return instance;
    engine::GameObject* object = engine::GameObject::Create(detail::TypeShortName<PoolType>());
    engine::DontDestroyOnLoad(object);
    instance = object->AddComponent<PoolType>();
    Slot() = instance;
    return instance;
  }

  // A copy's PrefabType component, or none when no copy could be had.
  PrefabType* InstantiateTyped() {
    engine::GameObject* copy = AllocateFromPool();
    return copy ? copy->GetComponent<PrefabType>() : nullptr;
  }
  void Destroy(PrefabType* component) {
    if (component) ReturnToPool(component->gameObject());
  }
  using PrefabPool::Destroy;

 protected:
  // The template the copies are made from.
  virtual engine::GameObject* _pPrefab() = 0;

  void Awake() override {
    PrefabPool::Awake();
    engine::GameObject* prefab = _pPrefab();
    if (!prefab) return;  // stays unset: every allocation reports it
    _initType = EInitializeType::MANUAL;
    _prefabs = {PrefabInfo{prefab, INIT_POOL_SIZE}};
    _instanceName = prefab->GetName() + " (Clone)";
    _isShuffleInstances = false;
    _isCreateOffline = false;
    _onInstantiateFailed = EInstantiateFailedPolicy::GROW_DOUBLE;
    _isGrowOk = true;
    Initialize();
  }

 private:
  static engine::Ref<PoolType>& Slot() {
    static engine::Ref<PoolType> slot;
    return slot;
  }
};

}  // namespace VeltoEngine
