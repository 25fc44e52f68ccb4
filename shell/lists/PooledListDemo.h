#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "shell/lists/ScrollingPooledListBase.h"

namespace VeltoEngine {

// The owner of the pooled-list demo scene: numbered rows, each view's label
// set to "Item N" and its background tinted from N.
class PooledListDemo : public engine::Behaviour, public ScrollingPooledListBase::IOwner {
  ENGINE_TYPE(PooledListDemo, engine::Behaviour)

 public:
  int _pElementCount() const override { return _itemCount; }
  void InitialiseElementUI(engine::GameObject* elementUI, int elementIdx) override;
  void UninitialiseElementUI(engine::GameObject* elementUI, int elementIdx) override;

  // Set in the scene.
  int32_t _itemCount = 0;
};

}  // namespace VeltoEngine
