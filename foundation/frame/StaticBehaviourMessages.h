#pragma once

#include "engine/core/Event.h"

namespace VeltoEngine {

// A static per-frame message hub: code hangs a callback on it to be called
// once every frame, or once on the next frame only, without owning a scene
// component. Its component lives on a kept scene object named
// "StaticBehaviourMessages", made by a load-time initialiser.
class StaticBehaviourMessages {
 public:
  // Called every frame; never cleared by the hub.
  static engine::Event<>& _OnUpdate();
  // Called once, on the next frame, then dropped. The one-shot callbacks run
  // before the persistent ones of that frame.
  static engine::Event<>& _OnNextUpdate();

  // The load-time initialiser: makes the hub's scene object and component.
  static void Init();

  static constexpr const char* OBJECT_NAME = "StaticBehaviourMessages";

 private:
  class Behaviour;
  static void Step();
};

}  // namespace VeltoEngine
