/*
 * Turns a source's settings and play calls into commands on backend voices: one lasting voice for
 * the main clip and a short-lived one for each one-shot. A voice number is kept together with the
 * output generation it was made under, and BackendOf turns down a pair from another generation, so
 * a number from a replaced output never reaches the new one. Starting a sound goes in a fixed
 * order: get a voice, stop or bind it, apply the mix, then play. After that UpdateOutput counts
 * down a delayed start, renews the mix of live voices and drops finished one-shots.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_TYPE(engine::AudioSource) {}

namespace engine {

namespace {
constexpr const char* LOG_TAG = "[AudioSource] ";

// std::clamp lets NaN through, because every comparison with it is false, so the setters filter
// here first. Infinity takes the fallback too: SetVolume(infinity) keeps the old volume rather
// than going to 1.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// The backend of the current output, or nullptr when the voice belongs to
// an output that has since been replaced (or none was ever opened).
IAudioBackend* BackendOf(int voice, unsigned generation) {
  if (voice < 0 || generation != AudioEngine::outputGeneration() || AudioEngine::output() == AudioOutput::None) return nullptr;
  return &AudioEngine::Backend();
}
}  // namespace

AudioSource::~AudioSource() { ReleaseVoices(); }

// Voices of a replaced output are only forgotten, since BackendOf gives nullptr for them and their
// numbers mean nothing to the current backend.
void AudioSource::ReleaseVoices() {
  if (IAudioBackend* b = BackendOf(_voice, _voiceGeneration)) b->DestroyVoice(_voice);
  _voice = -1;
  for (OneShot& s : _oneShots)
    if (IAudioBackend* b = BackendOf(s.voice, s.generation)) b->DestroyVoice(s.voice);
  _oneShots.clear();
  _scheduled = false;
}

AudioClip* AudioSource::clip() const { return _clip.Get(); }
void AudioSource::SetClip(AudioClip* clip) { _clip = Ref<AudioClip>(clip); }
void AudioSource::SetVolume(float volume) { _volume = std::clamp(Finite(volume, _volume), 0.0f, 1.0f); }
// Zero is accepted here; OpenAlBackend::Apply raises it to the smallest pitch it sends.
void AudioSource::SetPitch(float pitch) { _pitch = std::clamp(Finite(pitch, _pitch), 0.0f, 8.0f); }
void AudioSource::SetPanStereo(float pan) { _pan = std::clamp(Finite(pan, _pan), -1.0f, 1.0f); }
void AudioSource::SetSpatialBlend(float blend) { _spatialBlend = std::clamp(Finite(blend, _spatialBlend), 0.0f, 1.0f); }
// The two distances are not checked against each other, so the minimum may exceed the maximum;
// DistanceAttenuation copes with that order.
void AudioSource::SetMinDistance(float distance) { _minDistance = std::max(Finite(distance, _minDistance), 0.0f); }
void AudioSource::SetMaxDistance(float distance) { _maxDistance = std::max(Finite(distance, _maxDistance), 0.0f); }
AudioMixerGroup* AudioSource::outputAudioMixerGroup() const { return _group.Get(); }
void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group) { _group = Ref<AudioMixerGroup>(group); }

// Takes the number and generation by reference so that the main voice and a new one-shot share it.
// A voice from the current generation is reused, otherwise a new one is made. On failure `voice`
// stays negative, so the next call tries again.
bool AudioSource::EnsureVoice(int& voice, unsigned& generation) {
  IAudioBackend& backend = AudioEngine::Backend();
  if (voice >= 0 && generation == AudioEngine::outputGeneration()) return true;
  voice = backend.CreateVoice();
  generation = AudioEngine::outputGeneration();
  if (voice < 0) {
    Log::Warning(std::string(LOG_TAG) + "No voice left in the sound output for '" + GetName() + "'");
    return false;
  }
  return true;
}

// The factors multiply: volume 0.5, group gain 0.5 and listener volume 0.8 give 0.2. Mute only
// makes this 0 and leaves the voice running, so unmuting comes back in at the place playback has
// reached.
float AudioSource::EffectiveGain() const {
  if (_mute) return 0;
  const AudioMixerGroup* group = _group.Get();
  return _volume * (group ? group->EffectiveGain() : 1.0f) * AudioListener::volume();
}

// Distance changes only the gain (0.5 at attenuation 0.5 is sent as 0.25), while panning and
// placement both travel in the direction. `loop` is a parameter because one-shots pass false
// whatever the source's own setting.
void AudioSource::ApplyMix(int voice, float gain, bool loop, const Vector3& listenerPosition,
                           const Quaternion& listenerRotation) {
  SpatialInput in;
  in.sourcePosition = transform()->position();
  in.listenerPosition = listenerPosition;
  in.listenerRotation = listenerRotation;
  in.spatialBlend = _spatialBlend;
  in.panStereo = _pan;
  in.minDistance = _minDistance;
  in.maxDistance = _maxDistance;
  in.rolloff = _rolloff;
  const SpatialResult spatial = ComputeSpatial(in);
  VoiceMix mix;
  mix.gain = gain * spatial.attenuation;
  mix.pitch = _pitch;
  mix.loop = loop;
  mix.direction = spatial.direction;
  AudioEngine::Backend().Apply(voice, mix);
}

namespace {
// Without a listener the ear is at the world origin, unrotated, so 3D sources are still heard
// relative to that point.
void ListenerPose(Vector3& position, Quaternion& rotation) {
  position = Vector3(0, 0, 0);
  rotation = IdentityRotation();
  if (AudioListener* l = AudioEngine::listener()) {
    position = l->transform()->position();
    rotation = l->transform()->rotation();
  }
}
}  // namespace

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning(std::string(LOG_TAG) + "Cannot play a disabled audio source ('" + GetName() + "')");
    return;
  }
  AudioEngine::Register(this);
  // Drops a pending delayed start, which would otherwise restart the clip when its time ran out.
  _scheduled = false;
  StartNow();
}

void AudioSource::PlayDelayed(float seconds) {
  if (!isActiveAndEnabled()) {
    Log::Warning(std::string(LOG_TAG) + "Cannot play a disabled audio source ('" + GetName() + "')");
    return;
  }
  // A delay that is not finite counts as 0 and plays at once.
  const float delay = Finite(seconds, 0);
  if (delay <= 0) {
    Play();
    return;
  }
  AudioEngine::Register(this);
  // The main clip falls silent for the wait; one-shots already sounding carry on.
  if (IAudioBackend* b = BackendOf(_voice, _voiceGeneration)) b->Stop(_voice);
  _scheduled = true;
  _delayRemaining = delay;
}

// Shared by Play and the end of a delay, with the enabled check and the scheduling left to the
// callers. Stopping the voice first is what makes a playing or paused clip begin again instead of
// carrying on.
void AudioSource::StartNow() {
  if (!EnsureVoice(_voice, _voiceGeneration)) return;
  IAudioBackend& backend = AudioEngine::Backend();
  backend.Stop(_voice);
  if (_boundClip != _clip || !_boundClip) {
    backend.SetClip(_voice, _clip.Get());
    _boundClip = _clip;
  }
  // With no clip the voice has already been stopped above, so there is nothing to mix or start.
  if (!_clip) return;
  Vector3 position;
  Quaternion rotation;
  ListenerPose(position, rotation);
  // The mix goes in before Play; otherwise the first moments would sound with the gain, pitch and
  // direction of the last use.
  ApplyMix(_voice, EffectiveGain(), _loop, position, rotation);
  backend.Play(_voice);
}

// Each call takes a voice of its own, so repeated shots overlap instead of cutting each other off.
// When no voice can be had, the shot is dropped and nothing is recorded.
void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!IsPresent(clip)) return;
  if (!isActiveAndEnabled()) {
    Log::Warning(std::string(LOG_TAG) + "Cannot play a disabled audio source ('" + GetName() + "')");
    return;
  }
  AudioEngine::Register(this);
  OneShot shot;
  // There is no upper limit, so 2 doubles the source's gain; a negative scale becomes 0 and one
  // that is not finite becomes 1.
  shot.volumeScale = std::max(Finite(volumeScale, 1), 0.0f);
  if (!EnsureVoice(shot.voice, shot.generation)) return;
  IAudioBackend& backend = AudioEngine::Backend();
  backend.SetClip(shot.voice, clip);
  Vector3 position;
  Quaternion rotation;
  ListenerPose(position, rotation);
  ApplyMix(shot.voice, EffectiveGain() * shot.volumeScale, false, position, rotation);
  backend.Play(shot.voice);
  shot.started = true;
  _oneShots.push_back(shot);
}

// The main voice is kept for the next Play, while one-shot voices are destroyed because nothing
// would use them again. A delayed start is cancelled as well.
void AudioSource::Stop() {
  _scheduled = false;
  if (IAudioBackend* b = BackendOf(_voice, _voiceGeneration)) b->Stop(_voice);
  for (OneShot& s : _oneShots)
    if (IAudioBackend* b = BackendOf(s.voice, s.generation)) b->DestroyVoice(s.voice);
  _oneShots.clear();
}

// Acts on the main voice alone: one-shots keep sounding and a delayed start keeps counting down.
void AudioSource::Pause() {
  if (IAudioBackend* b = BackendOf(_voice, _voiceGeneration)) b->Pause(_voice);
}

void AudioSource::UnPause() {
  IAudioBackend* b = BackendOf(_voice, _voiceGeneration);
  // The paused check matters because Play on a stopped voice would start the clip from the
  // beginning. StartNow is not used here, as its Stop would lose the paused position.
  if (b && b->IsPaused(_voice)) b->Play(_voice);
}

bool AudioSource::isPlaying() const {
  if (_scheduled) return true;
  const IAudioBackend* b = BackendOf(_voice, _voiceGeneration);
  return b && b->IsPlaying(_voice);
}

float AudioSource::time() const {
  const IAudioBackend* b = BackendOf(_voice, _voiceGeneration);
  return b ? static_cast<float>(b->Offset(_voice)) : 0.0f;
}

// Can be called before the first Play, as it makes the voice itself. If SetClip has named another
// clip since the last binding, that clip is bound here at once, which cuts off the old one instead
// of letting it finish.
void AudioSource::SetTime(float seconds) {
  if (!_clip || !EnsureVoice(_voice, _voiceGeneration)) return;
  IAudioBackend& backend = AudioEngine::Backend();
  if (_boundClip != _clip) {
    backend.SetClip(_voice, _clip.Get());
    _boundClip = _clip;
  }
  // Kept within the clip: for a 3 s clip, 5 becomes 3 and -1 becomes 0, as does NaN.
  backend.SetOffset(_voice, std::clamp(Finite(seconds, 0), 0.0f, _clip->length()));
}

// Uses the bound clip, not the one last set, because time() measures the clip the voice holds and
// the rate has to match it. At 44100 Hz, 0.5 s gives 22050; rounding absorbs small float errors.
int AudioSource::timeSamples() const {
  const AudioClip* c = _boundClip.Get();
  return c ? static_cast<int>(std::lround(time() * static_cast<float>(c->frequency()))) : 0;
}

void AudioSource::UpdateOutput(const Vector3& listenerPosition, const Quaternion& listenerRotation,
                               float unscaledDelta) {
  if (_scheduled) {
    // A delay of 0.05 s with frames of 0.02 s leaves 0.03, 0.01 and then -0.01, so the clip starts
    // on the third frame. A start therefore falls on a frame, up to one frame late.
    _delayRemaining -= unscaledDelta;
    if (_delayRemaining <= 0) {
      _scheduled = false;
      StartNow();
    }
  }
  const float gain = EffectiveGain();
  // Paused voices are kept current too, so that they resume with the present gain and direction.
  if (IAudioBackend* b = BackendOf(_voice, _voiceGeneration); b && (b->IsPlaying(_voice) || b->IsPaused(_voice)))
    ApplyMix(_voice, gain, _loop, listenerPosition, listenerRotation);
  // The index moves on only when a shot is kept: erasing slides the next one into place `i`, and
  // stepping past it would skip it for this frame.
  for (size_t i = 0; i < _oneShots.size();) {
    OneShot& s = _oneShots[i];
    IAudioBackend* b = BackendOf(s.voice, s.generation);
    // A shot ends when its voice stops or its output has been replaced; in the second case there
    // is no voice left to destroy.
    if (!b || !b->IsPlaying(s.voice)) {
      if (b) b->DestroyVoice(s.voice);
      _oneShots.erase(_oneShots.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ApplyMix(s.voice, gain * s.volumeScale, false, listenerPosition, listenerRotation);
    ++i;
  }
}

void AudioSource::OnEnable() {
  AudioEngine::Register(this);
  if (_playOnAwake && _clip) Play();
}

// Stops rather than pauses, so with playOnAwake set the clip starts over when the source is
// enabled again.
void AudioSource::OnDisable() { Stop(); }

// The two differ after SetClip during playback: the voice may still be sounding the old clip, so
// both are reported.
void AudioSource::CollectAssetReferences(std::vector<ObjectHandle>& out) const {
  out.push_back(_clip.Handle());
  out.push_back(_boundClip.Handle());
}

}  // namespace engine
