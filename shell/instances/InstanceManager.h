#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"
#include "foundation/startup/InitialisationTypes.h"
#include "shell/instances/IObjectDestroyer.h"
#include "shell/instances/InstanceList.h"
#include "shell/pools/PrefabPool.h"

namespace VeltoEngine {

// The member name of an init type, as logs and content files spell it.
const char* InitializeTypeName(EInitializeType type);

template <typename First, typename Second = void>
class InstanceManager;

// Lends copies from a PrefabPool as components of type InstanceT and keeps
// the lent ones in an active list that the instances link into themselves.
// Sets itself up at creation, at its first frame, when told, or as a
// start-up job, as _initType says.
template <typename InstanceT>
class InstanceManager<InstanceT, void> : public engine::Behaviour,
                                         public IObjectDestroyer<InstanceT>,
                                         public InitialisationProxyBase::ITarget {
 public:
  using BaseType = engine::Behaviour;
  using SelfType = InstanceManager;
  static const engine::TypeInfo& StaticType() {
    static engine::TypeInfo* info = engine::detail::DefineType<InstanceManager>(RegistryName().c_str());
    return *info;
  }
  const engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }
  static void DescribeType(engine::TypeBuilder<InstanceManager>& t) {
    t.Field("_initType", &InstanceManager::_initType);
    t.Field("_prefabPool", &InstanceManager::_prefabPool);
  }

  static constexpr const char* LOG_TAG = "[InstanceManager] ";

  // Implemented by the InstanceT components.
  class IInstance {
   public:
    virtual ~IInstance() = default;
    virtual InstanceListNode<InstanceT>& _pInstanceListNode() = 0;
    virtual void _pInstanceDestroyer(IObjectDestroyer<InstanceT>* destroyer) = 0;
    virtual void OnInstanceCreated() = 0;
    virtual void OnDestroyInstance() = 0;
  };

  // Sets up a MANUAL manager; any other init type is an error.
  void Initialize() {
    if (_initType == EInitializeType::MANUAL) {
      _Initialize();
      return;
    }
    engine::Log::Error(std::string(LOG_TAG) + "Initialize: Unexpected init type: " + InitializeTypeName(_initType));
  }

  void SetPrefabPool(PrefabPool* newPrefabPool) {
    if (_prefabPool.Get() == newPrefabPool) return;
    DetachPool();
    _prefabPool = newPrefabPool;
    if (_isInitialized) {
      engine::Log::Warning(std::string(LOG_TAG) + "SetPrefabPool: Reinitializing prefab pool");
      AttachPool();
    }
  }

  // A lent copy's InstanceT, or nullptr when the pool has none to lend.
  InstanceT* CreateInstance() {
    PrefabPool* pool = _prefabPool.Get();
    if (!pool) return nullptr;
    engine::GameObject* copy = pool->AllocateFromPool();
    if (!copy) return nullptr;
    InstanceT* inst = copy->GetComponent<InstanceT>();
    if (!inst) {
      // A copy without the instance component is of no use; it goes straight back.
      engine::Log::Error(std::string(LOG_TAG) + "CreateInstance: pooled copy '" + copy->GetName() +
                         "' has no instance component");
      pool->ReturnToPool(copy);
      return nullptr;
    }
    _activeList.Append(inst->_pInstanceListNode());
    inst->_pInstanceDestroyer(this);
    OnInstanceCreated(inst);
    inst->OnInstanceCreated();
    return inst;
  }

  void DestroyInstance(InstanceT* inst) {
    if (!inst) return;
    if (inst->_pInstanceListNode()._pList() != &_activeList) {
      // Not lent by this manager: taking it would corrupt another list or pool.
      engine::Log::Warning(std::string(LOG_TAG) + "DestroyInstance: instance not lent by this manager");
      return;
    }
    if (!engine::IsPresent(inst)) {
      // Destroyed by others: it only leaves the list (its memory goes later).
      _activeList.Remove(inst->_pInstanceListNode());
      return;
    }
    inst->OnDestroyInstance();
    OnDestroyInstance(inst);
    _activeList.Remove(inst->_pInstanceListNode());
    inst->_pInstanceDestroyer(nullptr);
    if (PrefabPool* pool = _prefabPool.Get()) pool->ReturnToPool(inst->gameObject());
  }
  void DestroyObject(InstanceT* obj) override { DestroyInstance(obj); }
  void DestroyAllInstances() {
    while (InstanceListNode<InstanceT>* oldest = _activeList._pFirst()) DestroyInstance(oldest->_pValue());
  }

  // The live active instances, oldest first.
  std::vector<InstanceT*> _pInstances() const {
    std::vector<InstanceT*> instances;
    for (auto* node = _activeList._pFirst(); node; node = node->_pNext()) {
      if (engine::IsPresent(node->_pValue())) instances.push_back(node->_pValue());
    }
    return instances;
  }
  const InstanceList<InstanceT>& _pInstanceList() const { return _activeList; }
  bool _pIsInitialized() const { return _isInitialized; }

  // As a start-up job.
  InitialisationState _pInitialisationState() const override { return _initState; }
  void _pInitialisationState(InitialisationState state) override { _initState = state; }
  void OnStartInitialising() override {
    _initState = InitialisationState::INITIALISING;
    if (_initType == EInitializeType::INIT_FACADE) _Initialize();
    _initState = InitialisationState::FINISHED;
  }
  InitialisationState OnUpdateInitialising() override { return _initState; }

  // Set in the scene.
  EInitializeType _initType = EInitializeType::AWAKE;
  engine::Ref<PrefabPool> _prefabPool;

 protected:
  void Awake() override {
    if (_initType == EInitializeType::AWAKE) _Initialize();
  }
  void Start() override {
    if (_initType == EInitializeType::START) _Initialize();
  }

  virtual void OnInitializeManager() {}
  virtual void OnManagerInitialized() {}
  virtual void OnInstanceCreated(InstanceT* /*inst*/) {}
  virtual void OnDestroyInstance(InstanceT* /*inst*/) {}
  virtual void OnSetInstanceStateAllocated(InstanceT* inst) { inst->gameObject()->SetActive(true); }
  virtual void OnSetInstanceStateFree(InstanceT* inst) { inst->gameObject()->SetActive(false); }

 private:
  static const std::string& RegistryName() {
    static const std::string name = std::string("VeltoEngine.InstanceManager<") + typeid(InstanceT).name() + ">";
    return name;
  }

  void _Initialize() {
    if (_isInitialized) engine::Log::Warning(std::string(LOG_TAG) + "_Initialize: Reinitializing");
    OnInitializeManager();
    AttachPool();
    _isInitialized = true;
    OnManagerInitialized();
  }

  void AttachPool() {
    PrefabPool* pool = _prefabPool.Get();
    if (!pool) return;
    DetachPool();
    _attachedPool = pool;
    // Bound to this manager, so they end with it; DetachPool is for a new pool.
    _allocatedToken = pool->_pOnSetInstanceStateAllocated().Add(this, [this](engine::GameObject* copy) {
      if (InstanceT* inst = copy ? copy->GetComponent<InstanceT>() : nullptr) OnSetInstanceStateAllocated(inst);
    });
    _freeToken = pool->_pOnSetInstanceStateFree().Add(this, [this](engine::GameObject* copy) {
      if (InstanceT* inst = copy ? copy->GetComponent<InstanceT>() : nullptr) OnSetInstanceStateFree(inst);
    });
    pool->SafeInitialize();
  }
  void DetachPool() {
    if (PrefabPool* old = _attachedPool.Get()) {
      old->_pOnSetInstanceStateAllocated().Remove(_allocatedToken);
      old->_pOnSetInstanceStateFree().Remove(_freeToken);
    }
    _attachedPool.Reset();
  }

  bool _isInitialized = false;
  InstanceList<InstanceT> _activeList;
  InitialisationState _initState = InitialisationState::WAITING_TO_START;
  engine::Ref<PrefabPool> _attachedPool;
  engine::EventToken _allocatedToken;
  engine::EventToken _freeToken;
};

// An instance manager of which one per SingletonT (the deriving manager
// type) exists: a second one destroys its own object at creation.
template <typename SingletonT, typename InstanceT>
class InstanceManager : public InstanceManager<InstanceT, void> {
 public:
  using BaseType = InstanceManager<InstanceT, void>;
  using SelfType = InstanceManager;
  static const engine::TypeInfo& StaticType() {
    static engine::TypeInfo* info = engine::detail::DefineType<InstanceManager>(RegistryName().c_str());
    return *info;
  }
  const engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }
  static void DescribeType(engine::TypeBuilder<InstanceManager>&) {}

  static SingletonT* _pInstance() { return Instance().Get(); }

 protected:
  void Awake() override {
    if (Instance()) {
      engine::Destroy(this->gameObject());
      return;
    }
    Instance() = static_cast<SingletonT*>(this);
    BaseType::Awake();
  }
  void OnDestroy() override {
    if (Instance().Get() == static_cast<SingletonT*>(this)) Instance().Reset();
    OnDestroySingleton();
    BaseType::OnDestroy();
  }
  virtual void OnDestroySingleton() {}

 private:
  static const std::string& RegistryName() {
    static const std::string name = std::string("VeltoEngine.InstanceManager<") + typeid(SingletonT).name() + "," +
                                    typeid(InstanceT).name() + ">";
    return name;
  }
  static engine::Ref<SingletonT>& Instance() {
    static engine::Ref<SingletonT> instance;
    static const bool resetRegistered =
        (engine::StaticReset::Register(RegistryName(), [] { instance.Reset(); }), true);
    (void)resetRegistered;
    return instance;
  }
};

}  // namespace VeltoEngine
