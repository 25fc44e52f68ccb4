#pragma once

#include <vector>

#include "engine/audio/AudioSpatial.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;

// Plays clips on its object: loudness, pitch, looping, 2D panning or 3D
// placement (or a blend), into a mixer group. Setting a new clip while one
// is sounding lets the old one finish; the new clip plays at the next Play.
class AudioSource final : public Behaviour {
  ENGINE_TYPE(AudioSource, Behaviour)

 public:
  ~AudioSource() override;

  AudioClip* clip() const;
  void SetClip(AudioClip* clip);
  float volume() const { return _volume; }
  void SetVolume(float volume);
  float pitch() const { return _pitch; }
  void SetPitch(float pitch);
  bool loop() const { return _loop; }
  void SetLoop(bool loop) { _loop = loop; }
  bool mute() const { return _mute; }
  void SetMute(bool mute) { _mute = mute; }
  // Plays by itself whenever it is enabled on an active object.
  bool playOnAwake() const { return _playOnAwake; }
  void SetPlayOnAwake(bool on) { _playOnAwake = on; }
  float panStereo() const { return _pan; }
  void SetPanStereo(float pan);
  // 0 = 2D (panned, same loudness everywhere), 1 = 3D (placed in the world).
  float spatialBlend() const { return _spatialBlend; }
  void SetSpatialBlend(float blend);
  float minDistance() const { return _minDistance; }
  void SetMinDistance(float distance);
  float maxDistance() const { return _maxDistance; }
  void SetMaxDistance(float distance);
  AudioRolloffMode rolloffMode() const { return _rolloff; }
  void SetRolloffMode(AudioRolloffMode mode) { _rolloff = mode; }
  // Kept for the data that sets them; the output does not use them.
  float dopplerLevel() const { return _doppler; }
  void SetDopplerLevel(float level) { _doppler = level; }
  float spread() const { return _spread; }
  void SetSpread(float degrees) { _spread = degrees; }
  float reverbZoneMix() const { return _reverbZoneMix; }
  void SetReverbZoneMix(float mix) { _reverbZoneMix = mix; }
  int priority() const { return _priority; }
  void SetPriority(int priority) { _priority = priority; }
  AudioMixerGroup* outputAudioMixerGroup() const;
  void SetOutputAudioMixerGroup(AudioMixerGroup* group);

  // From the start of the clip (restarting it when it is playing).
  void Play();
  // After `seconds` of unscaled time; it counts as playing meanwhile.
  void PlayDelayed(float seconds);
  // Plays a clip once beside the main one, at `volumeScale` of the volume.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1);
  // Stops the main clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // The main clip is playing or waiting for its delay (one-shots aside).
  bool isPlaying() const;
  // Play position of the main clip, in seconds.
  float time() const;
  void SetTime(float seconds);
  int timeSamples() const;

  // Linear loudness after mute, mixer groups and the listener's volume.
  float EffectiveGain() const;
  // The engine's per-frame step.
  void UpdateOutput(const Vector3& listenerPosition, const Quaternion& listenerRotation, float unscaledDelta);

  void OnEnable() override;
  void OnDisable() override;

  // The main clip and the clip bound to its voice.
  void CollectAssetReferences(std::vector<ObjectHandle>& out) const override;

 private:
  bool EnsureVoice(int& voice, unsigned& generation);
  void StartNow();
  void ApplyMix(int voice, float gain, bool loop, const Vector3& listenerPosition, const Quaternion& listenerRotation);
  void ReleaseVoices();

  struct OneShot {
    int voice = -1;
    unsigned generation = 0;
    float volumeScale = 1;
    bool started = false;
  };

  Ref<AudioClip> _clip;
  Ref<AudioClip> _boundClip;
  Ref<AudioMixerGroup> _group;
  float _volume = 1;
  float _pitch = 1;
  bool _loop = false;
  bool _mute = false;
  bool _playOnAwake = true;
  float _pan = 0;
  float _spatialBlend = 0;
  float _minDistance = 1;
  float _maxDistance = 500;
  AudioRolloffMode _rolloff = AudioRolloffMode::Logarithmic;
  float _doppler = 1;
  float _spread = 0;
  float _reverbZoneMix = 1;
  int _priority = 128;

  int _voice = -1;
  unsigned _voiceGeneration = 0;
  bool _scheduled = false;
  float _delayRemaining = 0;
  std::vector<OneShot> _oneShots;
};

}  // namespace engine
