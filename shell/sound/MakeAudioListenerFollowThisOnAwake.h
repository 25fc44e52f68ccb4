#pragma once

#include "engine/core/Behaviour.h"

namespace VeltoEngine {

// Put on a camera (or any object): when created, it makes the sound
// facade's listener follow this object. A later setter replaces it.
class MakeAudioListenerFollowThisOnAwake final : public engine::Behaviour {
  ENGINE_TYPE(MakeAudioListenerFollowThisOnAwake, engine::Behaviour)

 public:
  void Awake() override;
};

}  // namespace VeltoEngine
