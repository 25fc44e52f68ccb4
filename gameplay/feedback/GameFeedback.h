#pragma once

#include <string>

#include "engine/core/Object.h"
#include "shell/haptics/HapticManager.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

// The one door through which the level's objects play sounds: by group id
// through the sound facade, delay 0 unless given, no completion callback,
// no tag, always a new voice ("SoundSpawnBehaviourBase"). Without a sound
// facade, `_pExists` is false and callers skip their sounds.
class GameSound {
 public:
  // A voice the facade handed out; it reads as absent once the voice is gone.
  using Voice = engine::Ref<engine::AudioSource>;

  static bool _pExists();
  static Voice PlayOneShotSFX(const std::string& group, engine::Transform* follow = nullptr, float delay = 0.0f);
  static Voice PlayLoopingSFX(const std::string& group, engine::Transform* follow = nullptr);
  // A field "holds" a voice while it names a live one.
  static bool IsHeld(const Voice& voice);
  static void Stop(const Voice& voice);
  static void Resume(const Voice& voice);
  static void PlayMusic(const std::string& group, float crossFadeSeconds);
  static void FadeOutMusic(float seconds);
  static void SetListenerFollow(engine::Transform* listener);
};

using eHapticType = VeltoEngine::HapticManager::eHapticType;

// Device vibration of a kind, as the player's vibration setting allows.
class GameHaptics {
 public:
  static void DoHaptic(eHapticType type) { VeltoEngine::HapticManager::DoHaptic(type); }
};
