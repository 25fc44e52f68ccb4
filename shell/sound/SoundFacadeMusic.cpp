// The sound facade's music tracks and cross-fades, and the game-effects fade.
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "foundation/easing/Easing.h"
#include "shell/sound/SoundFacade.h"

namespace VeltoEngine {

namespace {
// Plays music on two sources that take turns, and fades their mixer channels and the game-effects
// channel in decibels. PlayMusic starts the new tune on the source that is not current, and
// FadeMusicOut sets the state to NONE; both note the start time and levels, from which
// MusicFadeStep works out each later level. That step has to be called repeatedly while
// _isMusicFading is set, and GameSfxFadeStep likewise for _isGameSfxFading. The game-effects fade
// can also be undone by the next scene change.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Both curves only see a progress below 1. From 1 on the fade steps write the final levels
// themselves, so the end of a fade does not hang on a curve's last value.
float FadeIn(float p) { return Easing::Ease(Easing::EaseType::EaseOutCircle, p, 1, 0, 1); }
float FadeOut(float p) { return Easing::Ease(Easing::EaseType::EaseInCircle, p, 1, 0, 1); }
// A fade time of zero or less, or one that is not a number, fades at once:
// a negative time would never end.
bool IsTimed(float fadeTime) { return std::isfinite(fadeTime) && fadeTime > 0; }
}  // namespace

void SoundFacade::PlayMusic(const std::string& soundGroupID, float crossFadeTime, bool allowRetrigger) {
  auto it = _musicLookup.find(soundGroupID);
  if (it == _musicLookup.end()) {
    engine::Log::Error("No Music with Group ID Key: " + soundGroupID);
    return;
  }
  const SoundFacadeMusicInfo* group = it->second;
  // Keeps a repeated request from starting the current tune over.
  if (group == _currentMusicGroup && !allowRetrigger) return;
  _currentMusicGroup = group;

  // TRACK1 gives the new tune to source 2; TRACK2 and NONE give it to source 1.
  const bool idleIsTrack2 = _currentMusicState == eMusicState::TRACK1;
  engine::AudioSource* idle = (idleIsTrack2 ? _asMusic2 : _asMusic1).Get();
  engine::AudioSource* other = (idleIsTrack2 ? _asMusic1 : _asMusic2).Get();
  const eMusicState idleState = idleIsTrack2 ? eMusicState::TRACK2 : eMusicState::TRACK1;
  if (!idle || !other) return;

  if (crossFadeTime != 0 && IsTimed(crossFadeTime)) {
    // Starting from the mixer's present levels lets a fade that interrupts another go on from
    // where that one had got to, without a jump.
    _music1FadeStartDB = MixerGet(MIXER_PARAM_VOL_MUSIC1);
    _music2FadeStartDB = MixerGet(MIXER_PARAM_VOL_MUSIC2);
    _musicFadeStartTime = _pRealTime();
    _musicFadeDuration = crossFadeTime;
    // Set before the fade runs, because MusicFadeStep reads the state to know which channel rises.
    _currentMusicState = idleState;
    // This source may still sound from a fade that is being interrupted, so it is stopped before
    // it gets the new clip. The other one plays on until MusicFadeStep ends the fade.
    idle->Stop();
    idle->SetClip(group->GetClip());
    idle->SetPanStereo(group->pan);
    idle->SetVolume(group->volume);
    idle->Play();
    _isMusicFading = true;
    return;
  }
  idle->Stop();
  idle->SetClip(group->GetClip());
  idle->SetVolume(group->volume);
  other->SetVolume(0);
  other->Stop();
  // Levels are set before Play, or the tune would begin at whatever level its channel was left at.
  MixerSet(idleIsTrack2 ? MIXER_PARAM_VOL_MUSIC2 : MIXER_PARAM_VOL_MUSIC1, VOLUME_DB_MAX);
  MixerSet(idleIsTrack2 ? MIXER_PARAM_VOL_MUSIC1 : MIXER_PARAM_VOL_MUSIC2, VOLUME_DB_MIN);
  idle->SetPanStereo(group->pan);
  idle->Play();
  _currentMusicState = idleState;
}

void SoundFacade::FadeMusicOut(float fadeTime) {
  if (IsTimed(fadeTime)) {
    _isMusicFading = true;
    // NONE makes MusicFadeStep lower both channels. The current group is cleared only when that
    // fade ends.
    _currentMusicState = eMusicState::NONE;
    _musicFadeStartTime = _pRealTime();
    _musicFadeDuration = fadeTime;
    _music1FadeStartDB = MixerGet(MIXER_PARAM_VOL_MUSIC1);
    _music2FadeStartDB = MixerGet(MIXER_PARAM_VOL_MUSIC2);
    return;
  }
  for (engine::AudioSource* source : {_asMusic1.Get(), _asMusic2.Get()}) {
    if (!source) continue;
    source->SetVolume(0);
    source->Stop();
  }
  MixerSet(MIXER_PARAM_VOL_MUSIC1, VOLUME_DB_MIN);
  MixerSet(MIXER_PARAM_VOL_MUSIC2, VOLUME_DB_MIN);
  _currentMusicGroup = nullptr;
  _currentMusicState = eMusicState::NONE;
}

void SoundFacade::MusicFadeStep() {
  const float t = static_cast<float>(_pRealTime() - _musicFadeStartTime);
  // The duration is above zero, as fades are set up only after IsTimed. With a duration of 2 and
  // 0.5 seconds gone, p is 0.25.
  const float p = t / _musicFadeDuration;
  if (p < 1) {
    const float in = FadeIn(p);
    const float out = FadeOut(p);
    switch (_currentMusicState) {
      case eMusicState::TRACK1:
        MixerSet(MIXER_PARAM_VOL_MUSIC1, Lerp(_music1FadeStartDB, VOLUME_DB_MAX, in));
        MixerSet(MIXER_PARAM_VOL_MUSIC2, Lerp(_music2FadeStartDB, VOLUME_DB_MIN, out));
        break;
      case eMusicState::TRACK2:
        MixerSet(MIXER_PARAM_VOL_MUSIC1, Lerp(_music1FadeStartDB, VOLUME_DB_MIN, out));
        MixerSet(MIXER_PARAM_VOL_MUSIC2, Lerp(_music2FadeStartDB, VOLUME_DB_MAX, in));
        break;
      case eMusicState::NONE:
        MixerSet(MIXER_PARAM_VOL_MUSIC1, Lerp(_music1FadeStartDB, VOLUME_DB_MIN, out));
        MixerSet(MIXER_PARAM_VOL_MUSIC2, Lerp(_music2FadeStartDB, VOLUME_DB_MIN, out));
        break;
    }
    return;
  }
  switch (_currentMusicState) {
    case eMusicState::TRACK1:
      MixerSet(MIXER_PARAM_VOL_MUSIC2, VOLUME_DB_MIN);
      MixerSet(MIXER_PARAM_VOL_MUSIC1, VOLUME_DB_MAX);
      // The outgoing source is stopped only now, when its channel is at the minimum, so it stays
      // audible during the cross-fade.
      if (_asMusic2) _asMusic2->Stop();
      break;
    case eMusicState::TRACK2:
      MixerSet(MIXER_PARAM_VOL_MUSIC1, VOLUME_DB_MIN);
      MixerSet(MIXER_PARAM_VOL_MUSIC2, VOLUME_DB_MAX);
      if (_asMusic1) _asMusic1->Stop();
      break;
    case eMusicState::NONE:
      MixerSet(MIXER_PARAM_VOL_MUSIC1, VOLUME_DB_MIN);
      MixerSet(MIXER_PARAM_VOL_MUSIC2, VOLUME_DB_MIN);
      if (_asMusic1) _asMusic1->Stop();
      if (_asMusic2) _asMusic2->Stop();
      // Lets the same group be played again without allowRetrigger.
      _currentMusicGroup = nullptr;
      break;
  }
  _isMusicFading = false;
}

void SoundFacade::SubscribeSceneChange(bool subscribe) {
  using Handler = engine::Event<engine::Scene*, engine::Scene*>::Handler;
  const Handler handler = Handler::Bind<&SoundFacade::OnActiveSceneChanged>(this);
  // Removing the earlier handler first means that subscribing twice still leaves just one.
  if (_sceneChangeSubscribed) engine::SceneManager::activeSceneChanged().Remove(handler);
  _sceneChangeSubscribed = subscribe;
  if (subscribe) engine::SceneManager::activeSceneChanged().Add(handler);
}

void SoundFacade::FadeGameSFXOut(float fadeTime, bool resetFadeOnActiveSceneChange) {
  // Drops the reset an earlier call may have asked for; only this call's flag decides.
  SubscribeSceneChange(false);
  if (IsTimed(fadeTime)) {
    _isGameSfxFading = true;
    _gameSfxFadeStartTime = _pRealTime();
    _gameSfxFadeDuration = fadeTime;
    _gameSfxFadeStartDB = MixerGet(MIXER_PARAM_VOL_SFX_GAME);
  } else {
    // Ends a running timed fade, whose next step would otherwise raise the level again.
    _isGameSfxFading = false;
    MixerSet(MIXER_PARAM_VOL_SFX_GAME, VOLUME_DB_MIN);
  }
  if (resetFadeOnActiveSceneChange) SubscribeSceneChange(true);
}

void SoundFacade::GameSfxFadeStep() {
  const float p = static_cast<float>(_pRealTime() - _gameSfxFadeStartTime) / _gameSfxFadeDuration;
  if (p < 1) {
    MixerSet(MIXER_PARAM_VOL_SFX_GAME, Lerp(_gameSfxFadeStartDB, VOLUME_DB_MIN, FadeOut(p)));
    return;
  }
  MixerSet(MIXER_PARAM_VOL_SFX_GAME, VOLUME_DB_MIN);
  _isGameSfxFading = false;
}

void SoundFacade::OnActiveSceneChanged(engine::Scene*, engine::Scene*) {
  // The handler serves one scene change and then removes itself.
  SubscribeSceneChange(false);
  ResetGameSFXFade();
}

void SoundFacade::ResetGameSFXFade() {
  // A reset made by hand also cancels the one waiting for a scene change.
  SubscribeSceneChange(false);
  _isGameSfxFading = false;
  // 0 dB whatever the SFX_GAME channel's level or mute; the channel's own
  // value returns with its next volume change.
  MixerSet(MIXER_PARAM_VOL_SFX_GAME, 0.0f);
}

}  // namespace VeltoEngine
