#pragma once

#include <functional>
#include <string>

namespace engine {
class Transform;
}

// The one door through which game objects play sounds (by group id, delay
// 0 unless given, no callback, no tag, always a new voice) and vibrate the
// device. Until a sound front door is installed, `_pExists` is false and
// callers skip their sounds, as they do on a device without one; the same
// holds for vibration.
class GameSound {
 public:
  // A voice the front door handed out; 0 is none.
  using VoiceId = int;

  struct Backend {
    std::function<VoiceId(const std::string& group, engine::Transform* follow, float delay, bool loop)> play;
    std::function<void(VoiceId voice)> stop;
    std::function<void(VoiceId voice)> resume;
    std::function<bool(VoiceId voice)> isLive;
    std::function<void(const std::string& group, float crossFade)> playMusic;
    std::function<void(float fadeSeconds)> fadeOutMusic;
    std::function<void(engine::Transform* listener)> setListenerFollow;
  };

  // Installs (or, with an empty backend, removes) the front door.
  static void Install(Backend backend);
  static bool _pExists();

  static VoiceId PlayOneShotSFX(const std::string& group, engine::Transform* follow = nullptr, float delay = 0.0f);
  static VoiceId PlayLoopingSFX(const std::string& group, engine::Transform* follow = nullptr);
  static void Stop(VoiceId voice);
  static void Resume(VoiceId voice);
  // A field "holds" a voice while it names a live one.
  static bool IsHeld(VoiceId voice);
  static void PlayMusic(const std::string& group, float crossFadeSeconds);
  static void FadeOutMusic(float seconds);
  static void SetListenerFollow(engine::Transform* listener);
};

enum class eHapticType { SELECTION, SUCCESS, WARNING, FAILURE, LIGHT_IMPACT, MEDIUM_IMPACT, HEAVY_IMPACT };

class GameHaptics {
 public:
  static void Install(std::function<void(eHapticType)> vibrate);
  static void DoHaptic(eHapticType type);
};
