#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "shell/sound/MixerGroupVolume.h"
#include "shell/sound/SoundFacadeMusicInfo.h"
#include "shell/sound/SoundFacadeSoundEffectInfo.h"
#include "shell/sound/SoundSpawnBehaviours.h"
#include "shell/startup/InitialisationObject.h"

namespace engine {
class AudioListener;
class AudioMixer;
class AudioSource;
class Scene;
class Transform;
}  // namespace engine

namespace VeltoEngine {

class SoundFacadePool;
class SoundFacadePooledElement;

// The one front door to sound: five user volume channels written to the
// mixer in decibels (stored in the preference store), two music tracks
// that cross-fade, a fade of the game-effects channel, a one-shot and a
// looping pool of voices played by group id, and the listener, which
// follows a chosen transform. It is a start-up job that builds everything
// in its start step (and finishes there), and it survives scene loads. Every timer runs on unscaled time.
//
// Every mixer read and write goes through a guard: without a mixer writes
// do nothing and reads give -80 dB, so a missing mixer never stops start-up.
class SoundFacade : public InitialisationObject {
  ENGINE_TYPE(SoundFacade, InitialisationObject)

 public:
  static constexpr const char* LOG_TAG = "[SoundFacade] ";
  static constexpr float VOLUME_DB_MIN = -80.0f;
  static constexpr float VOLUME_DB_MAX = 0.0f;
  static constexpr float VOLUME_SCALAR_MIN = 0.0001f;
  static constexpr float VOLUME_SCALAR_MAX = 1.0f;
  static constexpr const char* MIXER_PARAM_VOL_MASTER = "MasterVolume";
  static constexpr const char* MIXER_PARAM_VOL_MUSIC_MASTER = "MusicMasterVolume";
  static constexpr const char* MIXER_PARAM_VOL_SFX_MASTER = "SFXMaster";
  static constexpr const char* MIXER_PARAM_VOL_SFX_GUI = "SFXGUIVolume";
  static constexpr const char* MIXER_PARAM_VOL_SFX_GAME = "SFXGameVolume";
  static constexpr const char* MIXER_PARAM_VOL_MUSIC1 = "Music1Volume";
  static constexpr const char* MIXER_PARAM_VOL_MUSIC2 = "Music2Volume";
  static constexpr const char* PREFS_KEY_PREFIX_VOLUME = "sfv_";
  static constexpr const char* PREFS_KEY_PREFIX_MUTE = "sfm_";

  enum eVolumeChannels { MASTER = 0, MUSIC_MASTER = 1, SFX_MASTER = 2, SFX_GUI = 3, SFX_GAME = 4, NUM_CHANNELS = 5 };
  enum class eMusicState { NONE = 0, TRACK1 = 1, TRACK2 = 2 };

  using DOnCompletedAction = std::function<void(const SoundFacadeSoundEffectInfo&)>;

  SoundFacade();
  ~SoundFacade() override;

  static SoundFacade* _pInstance();
  // The facade has run its start step and its object lives.
  static bool _pExists();
  static engine::Transform* _pAudioListenerFollowTransform();
  // Unscaled seconds since start-up.
  double _pRealTime() const;

  // Channels. Each does nothing (0 / false) without a facade or a mixer;
  // a channel outside 0..4 or a non-finite volume is refused with a logged
  // error and changes nothing.
  static void SetVolumeLevel(int channel, float volume);
  static float GetVolumeLevel(int channel);
  static void UserMuteChannel(int channel, bool mute);
  // Adds (mute true) or withdraws the requester's mute request.
  static void RequestMuteChannel(int channel, bool mute, BooleanStateRequests::Source requester, int priority);
  static bool IsChannelMutedByUser(int channel);
  // Sets the transform the listener copies; nullptr stops the following.
  static void MakeAudioListenerTrackTransform(engine::Transform* followTarget);

  // Music.
  void PlayMusic(const std::string& soundGroupID, float crossFadeTime = 0, bool allowRetrigger = false);
  void FadeMusicOut(float fadeTime);
  eMusicState _pMusicState() const { return _currentMusicState; }
  const SoundFacadeMusicInfo* _pCurrentMusicGroup() const { return _currentMusicGroup; }
  bool _pIsMusicFading() const { return _isMusicFading; }

  // The game-effects channel fade ("SFXGameVolume").
  void FadeGameSFXOut(float fadeTime, bool resetFadeOnActiveSceneChange = true);
  void ResetGameSFXFade();

  // Effects. Each returns the voice's audio source (still the pool's), or
  // nullptr. The plain form plays at the world origin.
  engine::AudioSource* PlayOneShotSFX(const std::string& soundGroupID, float delay = 0,
                                      DOnCompletedAction onCompletedAction = nullptr, const std::string& tagName = {},
                                      const std::string& spawnBehaviour = SoundSpawnBehaviourBase::NAME);
  engine::AudioSource* PlayOneShotSFX(const std::string& soundGroupID, const engine::Vector3& location, float delay = 0,
                                      DOnCompletedAction onCompletedAction = nullptr, const std::string& tagName = {},
                                      const std::string& spawnBehaviour = SoundSpawnBehaviourBase::NAME);
  engine::AudioSource* PlayOneShotSFX(const std::string& soundGroupID, engine::Transform* followTarget, float delay = 0,
                                      DOnCompletedAction onCompletedAction = nullptr, const std::string& tagName = {},
                                      const std::string& spawnBehaviour = SoundSpawnBehaviourBase::NAME);
  engine::AudioSource* PlayLoopingSFX(const std::string& soundGroupID, float delay = 0,
                                      DOnCompletedAction onCompletedAction = nullptr, const std::string& tagName = {},
                                      const std::string& spawnBehaviour = SoundSpawnBehaviourBase::NAME);
  engine::AudioSource* PlayLoopingSFX(const std::string& soundGroupID, const engine::Vector3& location, float delay = 0,
                                      DOnCompletedAction onCompletedAction = nullptr, const std::string& tagName = {},
                                      const std::string& spawnBehaviour = SoundSpawnBehaviourBase::NAME);
  engine::AudioSource* PlayLoopingSFX(const std::string& soundGroupID, engine::Transform* followTarget, float delay = 0,
                                      DOnCompletedAction onCompletedAction = nullptr, const std::string& tagName = {},
                                      const std::string& spawnBehaviour = SoundSpawnBehaviourBase::NAME);

  // Looping pool only.
  void StopAllLoopingAudio();
  void StopAllLoopingAudioByGroupName(const std::string& soundGroupID);
  void StopAllLoopingAudioByClipName(const std::string& clipName);
  void StopAllLoopingAudioByTag(const std::string& tagName);
  void StopAllLoopingAudioByTrackedTransform(engine::Transform* followTarget);
  void StopLoopingAudioByAudioSource(engine::AudioSource* source);

  // Searches over both pools (one-shot first), voices waiting for their
  // delay included. The list forms clear the caller's list only when the
  // one-shot pool has a voice in use; the looping matches are appended.
  engine::AudioSource* GetPlayingAudioSourceByTag(const std::string& tagName) const;
  engine::AudioSource* GetPlayingAudioSourceByClipName(const std::string& clipName) const;
  void GetAllPlayingAudioSourcesByTag(const std::string& tagName, std::vector<engine::AudioSource*>& targetArray) const;
  void GetAllPlayingAudioSourcesByClipName(const std::string& clipName,
                                           std::vector<engine::AudioSource*>& targetArray) const;

  bool _pInitialised() const { return _initialised; }

  // Editor data.
  bool _saveLevels = true;
  std::string _mixerProject;  // name of the mixer asset (content/assets/NAME.mixer.json)
  std::string _mixerGroupMusicTrack1 = "Music1";
  std::string _mixerGroupMusicTrack2 = "Music2";
  int _oneShotPoolSize = 32;
  int _loopingPoolSize = 16;
  std::vector<SoundFacadeMusicInfo> _music;
  std::vector<SoundFacadeSoundEffectInfo> _soundEffectGroups;
  bool _debugReportPoolStatus = false;

  // The mixer in use: the named asset, loaded at the start step, unless one
  // was given here before it.
  void SetMixer(engine::AudioMixer* mixer);
  engine::AudioMixer* _pMixer() const;
  SoundFacadePool* _pOneShotPool() const { return _oneShotPool.get(); }
  SoundFacadePool* _pLoopingPool() const { return _loopingPool.get(); }
  engine::AudioSource* _pMusicSource1() const;
  engine::AudioSource* _pMusicSource2() const;
  engine::AudioListener* _pListener() const;

  void Update() override;
  void LateUpdate() override;

  // The clips resolved from the music and sound-effect records.
  void CollectAssetReferences(std::vector<engine::ObjectHandle>& out) const override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  // The start step: builds pools, music sources, listener and lookups and
  // loads the stored levels, then finishes.
  void startInitialising() override;

 private:
  void Initialise();
  void LoadStoredLevels();
  void SaveLevels();
  void ApplyChannel(int channel);
  void FollowListener();
  engine::Routine ListenerFollowRoutine();

  void MusicFadeStep();
  void GameSfxFadeStep();
  void OnActiveSceneChanged(engine::Scene* from, engine::Scene* to);
  void SubscribeSceneChange(bool subscribe);

  engine::AudioSource* PlaySFX(SoundFacadePool* pool, bool isLoop, const std::string& soundGroupID,
                               const engine::Vector3& position, engine::Transform* followTarget, float delay,
                               DOnCompletedAction onCompletedAction, const std::string& tagName,
                               const std::string& spawnBehaviour);

  void MixerSet(const char* parameter, float decibels);
  float MixerGet(const char* parameter) const;
  static MixerGroupVolume* Channel(const char* operation, int channel);

  std::array<MixerGroupVolume, NUM_CHANNELS> _volumes;
  std::unordered_map<std::string, const SoundFacadeMusicInfo*> _musicLookup;
  std::unordered_map<std::string, const SoundFacadeSoundEffectInfo*> _sfxLookup;
  eMusicState _currentMusicState = eMusicState::NONE;
  const SoundFacadeMusicInfo* _currentMusicGroup = nullptr;
  engine::Ref<engine::AudioSource> _asMusic1, _asMusic2;
  engine::Ref<engine::AudioListener> _listener;
  engine::Ref<engine::AudioMixer> _mixer;

  bool _isMusicFading = false;
  double _musicFadeStartTime = 0;
  float _musicFadeDuration = 0;
  float _music1FadeStartDB = VOLUME_DB_MIN, _music2FadeStartDB = VOLUME_DB_MIN;

  bool _isGameSfxFading = false;
  double _gameSfxFadeStartTime = 0;
  float _gameSfxFadeDuration = 0;
  float _gameSfxFadeStartDB = 0;
  bool _sceneChangeSubscribed = false;

  bool _initialised = false;
  std::unique_ptr<SoundFacadePool> _oneShotPool, _loopingPool;
};

}  // namespace VeltoEngine
