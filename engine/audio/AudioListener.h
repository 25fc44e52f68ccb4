#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

// Where the sound is heard from: its object's world position and rotation.
// The most recently enabled listener is the one in use.
class AudioListener final : public Behaviour {
  ENGINE_TYPE(AudioListener, Behaviour)

 public:
  // Overall loudness of everything heard, 0..1.
  static float volume();
  static void SetVolume(float volume);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
