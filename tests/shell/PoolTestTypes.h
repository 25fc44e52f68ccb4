#pragma once

// Components for the pool tests, registered in PoolTestTypes.cpp.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "shell/pools/OnDemandPrefabPool.h"
#include "shell/pools/PrefabPool.h"

namespace pool_test {

// What the probes heard, in order: "created C1", "lent C1", "returned C1".
std::vector<std::string>& Heard();

class PoolProbe : public engine::Behaviour, public PrefabPool::IPoolCallbacks {
  ENGINE_TYPE(PoolProbe, engine::Behaviour)

 public:
  void OnInstantiated(PrefabPool* pool) override;
  void OnAllocatedFromPool() override;
  void OnReturnToPool() override;
  void Awake() override;

  std::string label;
  int awakes = 0;
};

// A self-creating pool whose template the test sets.
class ProbePool : public VeltoEngine::OnDemandPrefabPool<ProbePool, PoolProbe> {
  ENGINE_TYPE(ProbePool, PrefabPool)

 public:
  static engine::GameObject*& Template();

 protected:
  engine::GameObject* _pPrefab() override { return Template(); }
};

}  // namespace pool_test
