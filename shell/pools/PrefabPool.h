#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "foundation/pools/ObjectPool.h"
#include "foundation/startup/InitialisationTypes.h"
#include "shell/pools/IObjectInstantiator.h"

// A pool of copies of one or more template objects, made ahead of time and
// kept inactive under a container, lent out on request and taken back, so
// that objects which come and go often are not created and destroyed during
// play. When every copy is lent out a policy decides whether the request
// fails, takes back the copy lent out longest ago, or grows the pool.
class PrefabPool : public engine::Behaviour, public VeltoEngine::IObjectInstantiator {
  ENGINE_TYPE(PrefabPool, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[PrefabPool] ";

  // What an allocation does when no copy is free.
  enum class EInstantiateFailedPolicy : int32_t {
    FAIL = 0,          // nothing is lent
    USE_OLDEST = 1,    // the copy lent out longest ago is taken back and lent again
    GROW_BY_ONE = 2,   // one new copy is made
    GROW_BY_ORIG = 3,  // as many new copies as the pool had after set-up
    GROW_DOUBLE = 4,   // as many new copies as the pool has now
  };

  // One template and the number of copies to make of it.
  struct PrefabInfo {
    ENGINE_STRUCT(PrefabInfo)
    engine::Ref<engine::GameObject> _prefab;
    int32_t _count = 0;
  };

  // Implemented by components on a copy that want to hear of it. Each call
  // reaches the copy's implementing components from the last to the first.
  class IPoolCallbacks {
   public:
    virtual ~IPoolCallbacks() = default;
    virtual void OnInstantiated(PrefabPool* pool) = 0;
    virtual void OnAllocatedFromPool() = 0;
    virtual void OnReturnToPool() = 0;
  };

  // One copy.
  struct InstanceData {
    engine::Ref<engine::GameObject> _instance;
    // The template it was cloned from; none when cloned from another copy.
    engine::Ref<engine::GameObject> _prefab;
    // The copy's components that implement IPoolCallbacks, in component order.
    std::vector<engine::Ref<engine::Component>> _callbackComponents;
    int64_t _instanceId = 0;
  };

  struct UsageData {
    int32_t _minFreeCount = 0;
    int32_t _growCount = 0;
  };

  using DInstanceEvent = engine::Event<engine::GameObject*>;

  // Sets the pool up once; a second call does nothing.
  void Initialize();
  // Initialize, when the pool is set up by its owner (MANUAL).
  void SafeInitialize();

  // Lends a copy, or nothing (logged) when none can be had.
  engine::GameObject* AllocateFromPool(std::optional<engine::Vector3> position = std::nullopt,
                                       std::optional<engine::Quaternion> rotation = std::nullopt,
                                       engine::Transform* parent = nullptr);
  engine::GameObject* Instantiate() { return AllocateFromPool(); }
  engine::GameObject* Instantiate(const engine::Vector3& position, const engine::Quaternion& rotation) {
    return AllocateFromPool(position, rotation);
  }
  // Takes a copy back. The copy must be this frame's pointer, destroyed or not.
  void ReturnToPool(engine::GameObject* instance);
  void Destroy(engine::GameObject* instance) { ReturnToPool(instance); }
  void ReturnAllToPool();
  void DestroyAllInstances() { ReturnAllToPool(); }
  void ShuffleInstances();
  void ReportUsage() const;
  // Authoring tools; refused while the application plays.
  bool OfflineCreateInstances();
  bool OfflineDestroyInstances();

  bool _pIsInitialised() const { return _isInitialized; }
  int _pPoolSize() const { return static_cast<int>(_instanceDatas.size()); }
  int _pActiveCount() const { return _instancePool ? _instancePool->ActiveCount() : 0; }
  int _pFreeCount() const { return _instancePool ? _instancePool->FreeCount() : 0; }
  bool _pCanGrow() const;
  engine::Transform* _pInstanceContainerTransform() const;
  std::string _pLogTag() const;
  const std::optional<UsageData>& _pUsageData() const { return _usageData; }
  // Every copy, in the order they joined the free list.
  std::vector<engine::GameObject*> Instances() const;

  DInstanceEvent& _pOnSetInstanceStateAllocated() { return _OnSetInstanceStateAllocated; }
  DInstanceEvent& _pOnSetInstanceStateFree() { return _OnSetInstanceStateFree; }
  DInstanceEvent& _pOnInstanceCreated() { return _OnInstanceCreated; }

  // As an object instantiator.
  engine::Object* CreateInstance() override { return AllocateFromPool(); }
  void DestroyInstance(engine::Object* inst) override;
  bool _pCanReuseInstances() const override {
    return _onInstantiateFailed == EInstantiateFailedPolicy::USE_OLDEST;
  }

  // Settings, set in the scene or by the owning code before set-up.
  VeltoEngine::EInitializeType _initType = VeltoEngine::EInitializeType::MANUAL;
  std::vector<PrefabInfo> _prefabs;
  std::string _instanceName;
  bool _isShuffleInstances = false;
  bool _isCreateOffline = false;
  bool _isEnableDefaultInstanceStateSetting = true;
  engine::Ref<engine::Transform> _instanceContainerOverride;
  EInstantiateFailedPolicy _onInstantiateFailed = EInstantiateFailedPolicy::FAIL;
  bool _isGrowOk = false;
  bool _isTrackUsage = false;

 protected:
  void Awake() override;
  void Start() override;

 private:
  using InstancePtr = InstanceData*;

  void MakeInstances();
  // Makes one copy from a template or a copy; empty when the clone failed.
  std::unique_ptr<InstanceData> MakeInstance(engine::GameObject* source, bool sourceIsTemplate);
  void AddInstance(std::unique_ptr<InstanceData> data);
  bool Grow();
  InstancePtr AllocateOne();
  InstanceData* GetInstanceData(const engine::GameObject* instance);
  void DropInstance(InstanceData* data);
  void SetAllocatedState(InstanceData& data);
  void SetFreeState(InstanceData& data);
  // "- Has grown N times; currSize=..., origSize=..." (the count with usage tracking).
  std::string GrownText() const;
  // The live callback components of a copy, last component first.
  static std::vector<IPoolCallbacks*> Callbacks(const InstanceData& data);

  DInstanceEvent _OnSetInstanceStateAllocated;
  DInstanceEvent _OnSetInstanceStateFree;
  DInstanceEvent _OnInstanceCreated;

  std::vector<std::unique_ptr<InstanceData>> _instanceDatas;
  std::optional<std::unordered_map<int64_t, InstanceData*>> _instanceDataDict;
  int _origInstanceCount = 0;
  int _growCloneInstanceIdx = 0;
  bool _isInitialized = false;
  std::unique_ptr<VeltoEngine::ObjectPool<InstancePtr>> _instancePool;
  // The next entry of _instanceDatas the object pool takes when it grows.
  size_t _poolFeedIndex = 0;
  std::optional<UsageData> _usageData;
};
