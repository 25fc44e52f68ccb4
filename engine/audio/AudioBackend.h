#pragma once

#include <cstdint>

#include "engine/math/Math.h"

namespace engine {

class AudioClip;

// What one playing voice sounds like this frame.
struct VoiceMix {
  float gain = 1;
  float pitch = 1;
  bool loop = false;
  // Direction of the sound from the listener, in the listener's own frame
  // (+x right, +y up, +z ahead); zero means "inside the head".
  Vector3 direction{0, 0, 1};
};

// The sound output the sources play through: a real device, the loopback
// device for measurements, or silence (which still keeps time, so clips end
// when they should).
class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;
  virtual const char* Name() const = 0;
  // A new voice id, or -1 when the output has no more voices.
  virtual int CreateVoice() = 0;
  virtual void DestroyVoice(int voice) = 0;
  // Binds a clip to a stopped voice (nullptr unbinds).
  virtual void SetClip(int voice, const AudioClip* clip) = 0;
  virtual void Play(int voice) = 0;
  virtual void Pause(int voice) = 0;
  virtual void Stop(int voice) = 0;
  virtual void Apply(int voice, const VoiceMix& mix) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  virtual bool IsPaused(int voice) const = 0;
  // Play position in seconds of the clip.
  virtual double Offset(int voice) const = 0;
  virtual void SetOffset(int voice, double seconds) = 0;
  // A clip is going away: unbind it everywhere and free its data.
  virtual void ForgetClip(int64_t clipId) = 0;
  // Moves time forward by a frame (only the silent output needs it).
  virtual void Advance(double /*seconds*/) {}
  // Loopback only: renders `frames` frames of interleaved float samples.
  virtual bool Render(float* /*out*/, int /*frames*/) { return false; }
  virtual int SampleRate() const = 0;
  virtual int Channels() const = 0;
};

}  // namespace engine
