#pragma once

#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace engine {

// No sound at all, but voices keep their play positions with the clock, so
// a clip that plays once still ends after its length.
class SilentAudioBackend final : public IAudioBackend {
 public:
  const char* Name() const override { return "silent"; }
  int CreateVoice() override;
  void DestroyVoice(int voice) override { _voices.erase(voice); }
  void SetClip(int voice, const AudioClip* clip) override;
  void Play(int voice) override;
  void Pause(int voice) override;
  void Stop(int voice) override;
  void Apply(int voice, const VoiceMix& mix) override;
  bool IsPlaying(int voice) const override;
  bool IsPaused(int voice) const override;
  double Offset(int voice) const override;
  void SetOffset(int voice, double seconds) override;
  void ForgetClip(int64_t clipId) override;
  void Advance(double seconds) override;
  int SampleRate() const override { return 48000; }
  int Channels() const override { return 2; }

 private:
  struct Voice {
    int64_t clipId = 0;
    double length = 0;
    double offset = 0;
    float pitch = 1;
    bool loop = false;
    bool playing = false;
    bool paused = false;
  };
  std::unordered_map<int, Voice> _voices;
  int _nextId = 1;
};

}  // namespace engine
