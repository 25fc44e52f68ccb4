#pragma once

#include "engine/core/Routine.h"
#include "shell/pools/OnDemandPrefabPool.h"

namespace VeltoEngine {

// A self-creating pool of copies of one template that takes every lent copy
// back at the end of each frame (after rendering), so that a debug drawing
// lasts one frame unless drawn again. A copy lent after that point of a
// frame (from a post-render callback) lasts until the next frame's end.
template <typename PoolType, typename PrefabType>
class DebugRenderPrefabPool : public OnDemandPrefabPool<PoolType, PrefabType> {
 public:
  static constexpr const char* LOG_TAG = "[DebugRenderPrefabPool] ";

 protected:
  void OnEnable() override {
    // One checker at a time: a checker of an earlier enabling that has not
    // yet seen the pool disabled is stopped first.
    this->StopRoutine(_checker);
    _checker = this->StartRoutine([this]() -> engine::Routine { return EndOfFrameChecker(); });
  }

 private:
  engine::Routine EndOfFrameChecker() {
    while (this->isActiveAndEnabled()) {
      co_await engine::EndOfFrame{};
      if (!this->isActiveAndEnabled()) break;
      this->DestroyAllInstances();
    }
  }

  engine::RoutineHandle _checker;
};

}  // namespace VeltoEngine
