// The sound facade's effects: play requests on the two pools, stops and
// searches.
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "shell/sound/SoundFacade.h"
#include "shell/sound/SoundFacadePool.h"
#include "shell/sound/SoundFacadePooledElement.h"

namespace VeltoEngine {

// Turns a request for a sound group into a playing voice and offers stops and searches over the
// voices in use. The PlayOneShotSFX and PlayLoopingSFX overloads only choose a pool and a
// position; PlaySFX then looks up the group, lets the spawn behaviour decide between a new voice
// and one already playing that group, and hands everything to the voice's LoadAudio. The returned
// source belongs to a pooled voice, so after the sound ends it may carry another request's sound.
// Stops and searches go straight to the pools, and a failed request returns nullptr.
engine::AudioSource* SoundFacade::PlaySFX(SoundFacadePool* pool, bool isLoop, const std::string& soundGroupID,
                                          const engine::Vector3& position, engine::Transform* followTarget, float delay,
                                          DOnCompletedAction onCompletedAction, const std::string& tagName,
                                          const std::string& spawnBehaviour) {
  auto it = _sfxLookup.find(soundGroupID);
  if (it == _sfxLookup.end() || !pool) {
    engine::Log::Error("No SFX with Group ID Key: " + soundGroupID);
    return nullptr;
  }
  const SoundFacadeSoundEffectInfo& group = *it->second;
  std::shared_ptr<SoundSpawnBehaviourBase> behaviour = SoundSpawnBehaviourBase::Find(spawnBehaviour);
  if (!behaviour) {
    engine::Log::Error(std::string(LOG_TAG) + "Play: no spawn behaviour named '" + spawnBehaviour + "'; '" +
                       soundGroupID + "' is not played");
    return nullptr;
  }
  // LoadAudio adds the delay to the clock. With an infinite one the voice would wait without end
  // and hold its place in the pool, so a delay that is no finite number counts as none.
  if (!std::isfinite(delay)) delay = 0;

  SoundFacadePooledElement* voice = nullptr;
  bool isModified = false;
  switch (behaviour->_pCreationBehaviour()) {
    case SoundSpawnBehaviourBase::CREATION_BEHAVIOUR::CREATE_NEW:
      // With no voice free this may take over one in use whose priority is strictly lower, which
      // cuts that sound off.
      voice = pool->GetFreeElement(group.poolPriority);
      break;
    case SoundSpawnBehaviourBase::CREATION_BEHAVIOUR::MODIFY_THEN_CREATE_IF_NONE_EXIST:
      voice = pool->GetExistingElementByGroupName(soundGroupID);
      // Tells LoadAudio that the voice is already in use for this group, so it restarts only if
      // the behaviour retriggers. A voice claimed on the next line leaves this false and starts
      // from the beginning.
      isModified = voice != nullptr;
      if (!voice) voice = pool->GetFreeElement(group.poolPriority);
      break;
    // Claims nothing: if the group has no voice in use, the request ends below without a sound.
    case SoundSpawnBehaviourBase::CREATION_BEHAVIOUR::ALWAYS_MODIFY:
      voice = pool->GetExistingElementByGroupName(soundGroupID);
      isModified = voice != nullptr;
      break;
    default:
      return nullptr;
  }
  if (!voice) {
    // One-shots are dropped silently when no voice is found, while a missing loop is logged.
    if (isLoop) engine::Log::Error("No free elements!");
    return nullptr;
  }
  // The pool lives as long as this facade and its voices, so the pointer
  // stays good for every completion.
  auto returnToPool = [pool](SoundFacadePooledElement* e) { pool->ReturnToPool(e); };
  // The voice keeps the address of `group`, not a copy, so the entry behind _sfxLookup must stay
  // in place as long as a voice uses it.
  return voice->LoadAudio(group, delay, returnToPool, std::move(onCompletedAction), tagName, std::move(behaviour),
                          position, followTarget, isModified, isLoop);
}

engine::AudioSource* SoundFacade::PlayOneShotSFX(const std::string& id, float delay, DOnCompletedAction done,
                                                 const std::string& tag, const std::string& spawn) {
  return PlaySFX(_oneShotPool.get(), false, id, engine::Vector3(0, 0, 0), nullptr, delay, std::move(done), tag, spawn);
}
engine::AudioSource* SoundFacade::PlayOneShotSFX(const std::string& id, const engine::Vector3& location, float delay,
                                                 DOnCompletedAction done, const std::string& tag, const std::string& spawn) {
  return PlaySFX(_oneShotPool.get(), false, id, location, nullptr, delay, std::move(done), tag, spawn);
}
// The zero position is only a placeholder: LoadAudio moves the voice to a present target at once,
// and LateUpdateElement keeps it there.
engine::AudioSource* SoundFacade::PlayOneShotSFX(const std::string& id, engine::Transform* followTarget, float delay,
                                                 DOnCompletedAction done, const std::string& tag, const std::string& spawn) {
  return PlaySFX(_oneShotPool.get(), false, id, engine::Vector3(0, 0, 0), followTarget, delay, std::move(done), tag, spawn);
}
// Loops claim from their own pool, so a takeover by priority is decided among loops and a burst of
// one-shots cannot push one out.
engine::AudioSource* SoundFacade::PlayLoopingSFX(const std::string& id, float delay, DOnCompletedAction done,
                                                 const std::string& tag, const std::string& spawn) {
  return PlaySFX(_loopingPool.get(), true, id, engine::Vector3(0, 0, 0), nullptr, delay, std::move(done), tag, spawn);
}
engine::AudioSource* SoundFacade::PlayLoopingSFX(const std::string& id, const engine::Vector3& location, float delay,
                                                 DOnCompletedAction done, const std::string& tag, const std::string& spawn) {
  return PlaySFX(_loopingPool.get(), true, id, location, nullptr, delay, std::move(done), tag, spawn);
}
engine::AudioSource* SoundFacade::PlayLoopingSFX(const std::string& id, engine::Transform* followTarget, float delay,
                                                 DOnCompletedAction done, const std::string& tag, const std::string& spawn) {
  return PlaySFX(_loopingPool.get(), true, id, engine::Vector3(0, 0, 0), followTarget, delay, std::move(done), tag, spawn);
}

// Stopping does not free the voices here. Each one finds its source silent at its next update,
// runs its completion callback and only then returns to the pool.
void SoundFacade::StopAllLoopingAudio() {
  if (_loopingPool) _loopingPool->StopAll();
}
void SoundFacade::StopAllLoopingAudioByGroupName(const std::string& id) {
  if (_loopingPool) _loopingPool->StopAllByGroupName(id);
}
void SoundFacade::StopAllLoopingAudioByClipName(const std::string& clipName) {
  if (_loopingPool) _loopingPool->StopAllByClipName(clipName);
}
void SoundFacade::StopAllLoopingAudioByTag(const std::string& tagName) {
  if (_loopingPool) _loopingPool->StopAllByTag(tagName);
}
void SoundFacade::StopAllLoopingAudioByTrackedTransform(engine::Transform* followTarget) {
  if (_loopingPool) _loopingPool->StopAllByTransform(followTarget);
}
// Acts on the source alone, without a search in the pool. A voice that has started notices the
// silence at its next update and completes as if its sound had ended.
void SoundFacade::StopLoopingAudioByAudioSource(engine::AudioSource* source) {
  if (engine::IsPresent(source)) source->Stop();
}

// One-shots are searched before loops, so a one-shot wins when both carry the tag. A voice still
// waiting out its delay also counts, since its tag is set when the request is loaded.
engine::AudioSource* SoundFacade::GetPlayingAudioSourceByTag(const std::string& tagName) const {
  engine::AudioSource* found = _oneShotPool ? _oneShotPool->FindActiveAudioSourceByTag(tagName) : nullptr;
  if (!found && _loopingPool) found = _loopingPool->FindActiveAudioSourceByTag(tagName);
  return found;
}

// Compares the name of the clip, not of the group; a group with several clips is found only while
// the named one is loaded in a voice.
engine::AudioSource* SoundFacade::GetPlayingAudioSourceByClipName(const std::string& clipName) const {
  engine::AudioSource* found = _oneShotPool ? _oneShotPool->FindActiveAudioSource(clipName) : nullptr;
  if (!found && _loopingPool) found = _loopingPool->FindActiveAudioSource(clipName);
  return found;
}

// Both list searches clear the caller's list first, also when the one-shot
// pool is idle, so no earlier contents are reported as playing.
void SoundFacade::GetAllPlayingAudioSourcesByTag(const std::string& tagName,
                                                 std::vector<engine::AudioSource*>& targetArray) const {
  // The one-shot pool clears the list only when it has a voice in use.
  if (_oneShotPool) _oneShotPool->FindActiveAudioSourcesByTag(tagName, targetArray, true);
  // Passing false appends the loops behind the one-shots found above; true would throw those away.
  if (_loopingPool) _loopingPool->FindActiveAudioSourcesByTag(tagName, targetArray, false);
}

void SoundFacade::GetAllPlayingAudioSourcesByClipName(const std::string& clipName,
                                                      std::vector<engine::AudioSource*>& targetArray) const {
  if (_oneShotPool) _oneShotPool->FindActiveAudioSources(clipName, targetArray, true);
  if (_loopingPool) _loopingPool->FindActiveAudioSources(clipName, targetArray, false);
}

}  // namespace VeltoEngine
