#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "foundation/startup/InitialisationTypes.h"
#include "shell/pools/PrefabPool.h"

// The game's set of named pools, set up as a start-up job: at its start it
// makes its pool objects from templates as children, then sets up one named
// pool per pass. Each pool lives on the child named after its member of
// ePooledObjects.
class ObjectPoolProject : public engine::Behaviour, public InitialisationProxyBase::ITarget {
  ENGINE_TYPE(ObjectPoolProject, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "ObjectPoolProject - ";

  enum class ePooledObjects : int32_t { DOT = 0, NUM_POOLS = 1 };
  static const char* PoolName(ePooledObjects pool);

  static ObjectPoolProject* _pInstance() { return _sInstanceGamePlay().Get(); }
  bool _pPoolsReadyForUse() const { return _poolChildrenPopulated; }

  static engine::GameObject* GetObjectFromPool(ePooledObjects pool);
  static void ReturnObjectToPool(ePooledObjects pool, engine::GameObject* object);
  static int GetActiveObjectCount(ePooledObjects pool);
  void OfflineCreateInstances();

  // Start-up job, driven by the start-up proxy.
  InitialisationState _pInitialisationState() const override { return _initialisationState; }
  void _pInitialisationState(InitialisationState state) override { _initialisationState = state; }
  void OnStartInitialising() override;
  InitialisationState OnUpdateInitialising() override;

  // Set in the scene: templates of the pool objects to create.
  std::vector<engine::Ref<engine::GameObject>> _poolObject;

 protected:
  void Awake() override;

 private:
  static engine::Ref<engine::Transform>& _sInstancePrivate();
  static engine::Ref<ObjectPoolProject>& _sInstanceGamePlay();
  static PrefabPool* FindPool(ePooledObjects pool);

  InitialisationState _initialisationState = InitialisationState::WAITING_TO_START;
  ePooledObjects _currentPoolInit = ePooledObjects::DOT;
  bool _poolObjectsPopulated = false;
  bool _poolChildrenPopulated = false;
};
