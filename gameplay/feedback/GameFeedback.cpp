/*
 * Forwards the level's sound requests to the sound facade and controls the voices it returns.
 * Every request that needs the facade checks that it exists first, so without one a play call
 * returns an empty voice and a music or listener call does nothing.
 */
#include "gameplay/feedback/GameFeedback.h"

#include "engine/audio/AudioSource.h"
#include "shell/sound/SoundFacade.h"

using VeltoEngine::SoundFacade;

bool GameSound::_pExists() { return SoundFacade::_pExists(); }

GameSound::Voice GameSound::PlayOneShotSFX(const std::string& group, engine::Transform* follow, float delay) {
  if (!SoundFacade::_pExists()) return {};
  SoundFacade* facade = SoundFacade::_pInstance();
  // A follow transform selects the overload that takes one; null selects the plain one.
  return follow ? facade->PlayOneShotSFX(group, follow, delay) : facade->PlayOneShotSFX(group, delay);
}

GameSound::Voice GameSound::PlayLoopingSFX(const std::string& group, engine::Transform* follow) {
  if (!SoundFacade::_pExists()) return {};
  SoundFacade* facade = SoundFacade::_pInstance();
  return follow ? facade->PlayLoopingSFX(group, follow) : facade->PlayLoopingSFX(group);
}

bool GameSound::IsHeld(const Voice& voice) { return static_cast<bool>(voice); }

void GameSound::Stop(const Voice& voice) {
  // Get gives null once the voice is gone, so a stale voice is ignored here and in Resume.
  if (engine::AudioSource* source = voice.Get()) source->Stop();
}

void GameSound::Resume(const Voice& voice) {
  if (engine::AudioSource* source = voice.Get()) source->Play();
}

void GameSound::PlayMusic(const std::string& group, float crossFadeSeconds) {
  if (SoundFacade::_pExists()) SoundFacade::_pInstance()->PlayMusic(group, crossFadeSeconds, false);
}

void GameSound::FadeOutMusic(float seconds) {
  if (SoundFacade::_pExists()) SoundFacade::_pInstance()->FadeMusicOut(seconds);
}

void GameSound::SetListenerFollow(engine::Transform* listener) {
  if (SoundFacade::_pExists()) SoundFacade::MakeAudioListenerTrackTransform(listener);
}
