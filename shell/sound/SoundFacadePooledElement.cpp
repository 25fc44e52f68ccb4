/*
 * Runs one pooled voice through its life: loaded with a request, perhaps waiting for its delay,
 * playing, then completed. LoadAudio stores the request and starts it at once when there is no
 * delay; otherwise UpdateElement starts it when _startTime is reached. The same update later sees
 * the source fall silent and tells first the requester and then the pool. _startTime and
 * _startedPlaying together hold the voice's stage, and Stop and OnHijack work by changing them.
 */
#include "shell/sound/SoundFacadePooledElement.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "shell/sound/SoundFacadeSoundEffectInfo.h"
#include "shell/sound/SoundSpawnBehaviours.h"

namespace VeltoEngine {

ENGINE_REGISTER_TYPE(SoundFacadePooledElement) {}

namespace {
// The unscaled clock every sound timer runs on, so the game's time scale
// never changes sound timing.
double Now() { return engine::Time::unscaledTime(); }
}  // namespace

// A voice that has had no sound yet counts as priority 0.
int SoundFacadePooledElement::_pPriority() const { return _soundEffectInfo ? _soundEffectInfo->poolPriority : 0; }

engine::AudioSource* SoundFacadePooledElement::LoadAudio(const SoundFacadeSoundEffectInfo& src, float delay,
                                                         DOnCompleted onCompleted, DOnCompletedBespoke onCompletedBespoke,
                                                         std::string tagName,
                                                         std::shared_ptr<SoundSpawnBehaviourBase> behaviour,
                                                         const engine::Vector3& position, engine::Transform* tf,
                                                         bool isModified, bool isLoop) {
  engine::AudioSource* source = _audioSource.Get();
  if (source) {
    // A sounding source keeps its clip until it is played again.
    source->SetClip(src.GetClip());
    source->SetOutputAudioMixerGroup(src.mixerGroup());
    source->SetLoop(isLoop);
  }
  _spawnBehaviour = std::move(behaviour);
  // When a voice in use is modified, the earlier request's callback is replaced without being
  // called.
  _onCompletedBespoke = std::move(onCompletedBespoke);
  _tag = std::move(tagName);
  _soundEffectInfo = &src;
  _onCompleted = std::move(onCompleted);

  transform()->SetPosition(position);
  _trackableTransform = tf;
  if (engine::IsPresent(tf)) transform()->SetPosition(tf->position());

  // A modified voice without retrigger keeps its start time and stage, so a sounding one plays on
  // and a waiting one still starts when first planned.
  const bool restart = !isModified || (_spawnBehaviour && _spawnBehaviour->_pRetrigger());
  if (restart) {
    // At clock 10 with a delay of 1.5 this is 11.5, and UpdateElement does nothing before then.
    _startTime = Now() + static_cast<double>(delay);
    _startedPlaying = false;
  }
  if (delay == 0) {
    if (restart) {
      _startedPlaying = true;
      ApplySettings();
      if (source) {
        source->Stop();
        source->SetTime(0);
        source->Play();
      }
      if (_spawnBehaviour) _spawnBehaviour->OnSoundPlay(source);
    } else if (_spawnBehaviour) {
      _spawnBehaviour->OnSoundContinue(source);
    }
  } else if (!restart && _spawnBehaviour) {
    _spawnBehaviour->OnSoundContinue(source);
  }
  return source;
}

// Read from the group when the sound starts, not when it is requested, so a delayed voice uses the
// values valid at its start.
void SoundFacadePooledElement::ApplySettings() {
  engine::AudioSource* source = _audioSource.Get();
  if (!source || !_soundEffectInfo) return;
  const SoundFacadeSoundEffectInfo& r = *_soundEffectInfo;
  source->SetVolume(r.volume);
  source->SetPanStereo(r.pan);
  source->SetSpatialBlend(r.space);
  source->SetDopplerLevel(r.dopplerLevel);
  source->SetSpread(r.spread);
  source->SetReverbZoneMix(r.reverbZoneMix);
  source->SetRolloffMode(r.rolloffMode);
  source->SetMinDistance(r.minDistance);
  source->SetMaxDistance(r.maxDistance);
  source->SetPitch(r.pitch);
}

void SoundFacadePooledElement::UpdateElement() {
  if (Now() < _startTime) return;
  engine::AudioSource* source = _audioSource.Get();
  // A negative start time is the mark Stop() leaves on a voice that was still waiting; it
  // completes without having played.
  if (_startTime < 0 || _startedPlaying) {
    if (source && source->isPlaying()) return;
    // Ended: the requester first, then the pool. Both are taken before the
    // calls, as the pool may hand this voice to a new request inside them.
    DOnCompletedBespoke bespoke = std::move(_onCompletedBespoke);
    _onCompletedBespoke = nullptr;
    DOnCompleted completed = _onCompleted;
    if (bespoke && _soundEffectInfo) bespoke(*_soundEffectInfo);
    if (completed) completed(this);
    return;
  }
  ApplySettings();
  _startedPlaying = true;
  if (source) source->Play();
  if (_spawnBehaviour) _spawnBehaviour->OnSoundPlay(source);
}

// Without a target the voice stays where it was last put.
void SoundFacadePooledElement::LateUpdateElement() {
  if (engine::Transform* tf = _trackableTransform.Get()) transform()->SetPosition(tf->position());
}

void SoundFacadePooledElement::Stop() {
  if (engine::AudioSource* source = _audioSource.Get()) source->Stop();
  // Makes the next UpdateElement complete a waiting voice instead of starting it. One that has
  // started needs no mark, as its silent source is enough.
  if (!_startedPlaying) _startTime = -1;
}

void SoundFacadePooledElement::OnHijack() {
  if (engine::AudioSource* source = _audioSource.Get()) source->Stop();
  _startedPlaying = false;
  // The requester that loses the voice is not told. _onCompleted stays, since the voice is still
  // in use and LoadAudio sets it anew.
  _onCompletedBespoke = nullptr;
}

}  // namespace VeltoEngine
