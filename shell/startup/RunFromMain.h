#pragma once

#include "engine/core/Behaviour.h"

namespace VeltoEngine {

// Placed in the first scene, it lets later scenes tell whether the
// application was started from there.
class RunFromMain final : public engine::Behaviour {
  ENGINE_TYPE(RunFromMain, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[RunFromMain] ";
  // Warns when the first scene did not run.
  static bool _pDidRunFromMain();
  static void ResetForTests();

 protected:
  void Awake() override;
};

}  // namespace VeltoEngine
