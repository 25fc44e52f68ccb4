#pragma once

#include "engine/core/Behaviour.h"
#include "shell/pools/IObjectInstantiator.h"

namespace VeltoEngine {

// The plain form of an object instantiator: clones its template on every
// request and destroys what it is given back.
class BasicPrefabInstantiator : public engine::Behaviour, public IObjectInstantiator {
  ENGINE_TYPE(BasicPrefabInstantiator, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[BasicPrefabInstantiator] ";

  engine::Object* CreateInstance() override;
  void DestroyInstance(engine::Object* inst) override;
  bool _pCanReuseInstances() const override { return false; }

  // Set in the scene.
  engine::Ref<engine::Object> _prefab;
};

}  // namespace VeltoEngine
