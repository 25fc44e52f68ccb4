/*
 * Builds the sound system in one start step, then keeps volumes, fades, voice pools and the
 * listener up to date each frame. Static channel calls find the facade through the shared
 * instance, change a MixerGroupVolume and write the result to the mixer in decibels. Initialise
 * must publish that instance and obtain the mixer before stored levels are loaded, because loading
 * uses the same static calls. Levels are saved at app close and again on destruction.
 */
#include "shell/sound/SoundFacade.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/PreferenceStore.h"
#include "foundation/extensions/SceneExtensions.h"
#include "persistence/lifecycle/AppOpenCloseEvents.h"
#include "shell/sound/SoundFacadePool.h"

namespace VeltoEngine {

ENGINE_REGISTER_TYPE(SoundFacade) {
  t.Field("_saveLevels", &SoundFacade::_saveLevels);
  t.Field("_mixerProject", &SoundFacade::_mixerProject);
  t.Field("_mixerGroupMusicTrack1", &SoundFacade::_mixerGroupMusicTrack1);
  t.Field("_mixerGroupMusicTrack2", &SoundFacade::_mixerGroupMusicTrack2);
  t.Field("_oneShotPoolSize", &SoundFacade::_oneShotPoolSize);
  t.Field("_loopingPoolSize", &SoundFacade::_loopingPoolSize);
  t.Field("_music", &SoundFacade::_music);
  t.Field("_soundEffectGroups", &SoundFacade::_soundEffectGroups);
  t.Field("_debugReportPoolStatus", &SoundFacade::_debugReportPoolStatus);
}

namespace {
// The follow target lives beside the instance rather than in it, so it can be set before a facade
// exists and is picked up once there is a listener.
struct Statics {
  engine::Ref<SoundFacade> instance;
  engine::Ref<engine::Transform> listenerFollow;
};
Statics& S() {
  static Statics s;
  return s;
}

const char* ChannelParameter(int channel) {
  switch (channel) {
    case SoundFacade::MASTER: return SoundFacade::MIXER_PARAM_VOL_MASTER;
    case SoundFacade::MUSIC_MASTER: return SoundFacade::MIXER_PARAM_VOL_MUSIC_MASTER;
    case SoundFacade::SFX_MASTER: return SoundFacade::MIXER_PARAM_VOL_SFX_MASTER;
    case SoundFacade::SFX_GUI: return SoundFacade::MIXER_PARAM_VOL_SFX_GUI;
    case SoundFacade::SFX_GAME: return SoundFacade::MIXER_PARAM_VOL_SFX_GAME;
    default: return "";
  }
}

// Full volume 1 gives 0 dB, 0.5 about -6 dB and 0.0001 gives -80 dB, the same as VOLUME_DB_MIN.
// Zero would give minus infinity, which is why levels are clamped to 0.0001 or more.
float ConvertLinearScalarToLogarithmicValue(float scalar) { return 20.0f * std::log10(scalar); }

engine::AudioSource* MakeMusicSource(engine::Transform* parent, const char* name) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->transform()->SetParent(parent, false);
  auto* source = object->AddComponent<engine::AudioSource>();
  source->SetPlayOnAwake(false);
  // A spatial blend of 0 makes music plain 2D sound, so its loudness does not depend on where the
  // listener is.
  source->SetSpatialBlend(0);
  source->SetLoop(true);
  return source;
}
}  // namespace

ENGINE_STATIC_RESET("VeltoEngine.SoundFacade", [] { S() = Statics{}; });

SoundFacade::SoundFacade() = default;
SoundFacade::~SoundFacade() = default;

SoundFacade* SoundFacade::_pInstance() { return S().instance.Get(); }
bool SoundFacade::_pExists() { return engine::IsPresent(S().instance.Get()); }
engine::Transform* SoundFacade::_pAudioListenerFollowTransform() { return S().listenerFollow.Get(); }
double SoundFacade::_pRealTime() const { return engine::Time::unscaledTime(); }

void SoundFacade::SetMixer(engine::AudioMixer* mixer) { _mixer = mixer; }
engine::AudioMixer* SoundFacade::_pMixer() const { return _mixer.Get(); }
engine::AudioSource* SoundFacade::_pMusicSource1() const { return _asMusic1.Get(); }
engine::AudioSource* SoundFacade::_pMusicSource2() const { return _asMusic2.Get(); }
engine::AudioListener* SoundFacade::_pListener() const { return _listener.Get(); }

void SoundFacade::MixerSet(const char* parameter, float decibels) {
  if (engine::AudioMixer* mixer = _mixer.Get()) mixer->SetFloat(parameter, decibels);
}

float SoundFacade::MixerGet(const char* parameter) const {
  float value = VOLUME_DB_MIN;
  // A parameter the mixer cannot read counts as silent, just like a missing mixer.
  if (engine::AudioMixer* mixer = _mixer.Get(); !mixer || !mixer->GetFloat(parameter, value)) return VOLUME_DB_MIN;
  return value;
}

void SoundFacade::Awake() {
  InitialisationObject::Awake();
  engine::DontDestroyOnLoad(gameObject());
  // Started before the listener is built; FollowListener simply returns until Initialise has made
  // one.
  StartRoutine(ListenerFollowRoutine());
}

void SoundFacade::startInitialising() {
  // The state is set before the work begins, so a call made while Initialise is still running
  // returns here instead of building everything twice.
  if (_currentState == InitialisationState::INITIALISING) return;
  _currentState = InitialisationState::INITIALISING;
  Initialise();
  _currentState = InitialisationState::FINISHED;
}

void SoundFacade::Initialise() {
  engine::Log::Info(std::string(LOG_TAG) + "Initialising Sound Facade");
  // Published first because LoadStoredLevels below goes through static setters, which do nothing
  // while there is no instance.
  S().instance = this;
  SoundSpawnBehaviourRegistrar::Register();
  // A mixer passed to SetMixer beforehand wins over the named asset. A failed load is logged and
  // the rest of the step goes on without a mixer.
  if (!_mixer && !_mixerProject.empty()) {
    _mixer = engine::AudioMixer::Load(_mixerProject);
    if (!_mixer) engine::Log::Error(std::string(LOG_TAG) + "Initialise: no mixer named '" + _mixerProject + "'; sound plays unmixed");
  }
  _oneShotPool = std::make_unique<SoundFacadePool>(_oneShotPoolSize, "OneShot", transform());
  _loopingPool = std::make_unique<SoundFacadePool>(_loopingPoolSize, "Looping", transform());

  engine::AudioMixerGroup* track1 = _mixer ? _mixer->FindGroup(_mixerGroupMusicTrack1) : nullptr;
  engine::AudioMixerGroup* track2 = _mixer ? _mixer->FindGroup(_mixerGroupMusicTrack2) : nullptr;
  _asMusic1 = MakeMusicSource(transform(), "Music1");
  _asMusic2 = MakeMusicSource(transform(), "Music2");
  _asMusic1->SetOutputAudioMixerGroup(track1);
  _asMusic2->SetOutputAudioMixerGroup(track2);

  engine::GameObject* listenerObject = nullptr;
  // Looks at direct children only and takes the first one named "Listener", so a listener object
  // prepared in the scene is reused rather than doubled.
  for (engine::Transform* child : transform()->children())
    if (child->gameObject()->GetName() == "Listener") {
      listenerObject = child->gameObject();
      break;
    }
  if (!listenerObject) {
    listenerObject = engine::GameObject::Create("Listener");
    listenerObject->transform()->SetParent(transform(), false);
  }
  _listener = Extensions::EnsureComponent<engine::AudioListener>(listenerObject);

  if (!track1) engine::Log::Error("mixerMusicTrack1 has not been set on SoundFacade");
  if (!track2) engine::Log::Error("mixerMusicTrack2 has not been set on SoundFacade");

  _musicLookup.clear();
  for (SoundFacadeMusicInfo& music : _music) {
    music.Resolve();
    // The map points into the _music vector, so adding or removing entries after this step would
    // leave dangling pointers. If two records share a group name, the later one is found. The
    // effects lookup below follows the same rules.
    _musicLookup[music.musicGroupName] = &music;
  }
  _sfxLookup.clear();
  for (SoundFacadeSoundEffectInfo& sfx : _soundEffectGroups) {
    sfx.Resolve(_mixer.Get());
    // Logged only when a mixer is loaded and the record names a group; with no mixer at all, every
    // named group would be reported.
    if (!sfx.mixer.empty() && !sfx.mixerGroup() && _mixer)
      engine::Log::Error(std::string(LOG_TAG) + "Initialise: group '" + sfx.soundGroupName + "' names mixer group '" +
                         sfx.mixer + "', which the mixer has not");
    _sfxLookup[sfx.soundGroupName] = &sfx;
  }

  // Both tracks start at -80 dB, so neither is heard at the mixer's own default level before music
  // is started.
  MixerSet(MIXER_PARAM_VOL_MUSIC1, VOLUME_DB_MIN);
  MixerSet(MIXER_PARAM_VOL_MUSIC2, VOLUME_DB_MIN);
  if (_saveLevels) {
    LoadStoredLevels();
    // Stored at every app close as well: a phone usually ends the process
    // without destroying anything.
    AppOpenCloseEvents::_pOnAppClose().Add(AppOpenCloseEvents::LifecycleEvent::Handler::Bind<&SoundFacade::SaveLevels>(this));
  }
  // Set last, because Update and LateUpdate use the pools without a null check and OnDestroy saves
  // levels only when this is true. A facade destroyed before its start step therefore leaves the
  // stored levels alone.
  _initialised = true;
}

// The common gate for the static channel calls. A missing facade or mixer gives nullptr without a
// log, while a bad index is logged under the name in operation. After a non-null result the
// instance is known to exist, so callers use it directly.
MixerGroupVolume* SoundFacade::Channel(const char* operation, int channel) {
  SoundFacade* facade = S().instance.Get();
  if (!engine::IsPresent(facade) || !facade->_mixer) return nullptr;
  if (channel < 0 || channel >= NUM_CHANNELS) {
    engine::Log::Error(std::string(LOG_TAG) + operation + ": no volume channel " + std::to_string(channel));
    return nullptr;
  }
  return &facade->_volumes[static_cast<size_t>(channel)];
}

void SoundFacade::ApplyChannel(int channel) {
  const MixerGroupVolume& v = _volumes[static_cast<size_t>(channel)];
  // Muting changes only what is sent to the mixer and leaves _volume as it was, so a channel at
  // 0.5 returns to about -6 dB when unmuted.
  MixerSet(ChannelParameter(channel), v._pMute() ? VOLUME_DB_MIN : ConvertLinearScalarToLogarithmicValue(v._volume));
}

void SoundFacade::SetVolumeLevel(int channel, float volume) {
  MixerGroupVolume* v = Channel("SetVolumeLevel", channel);
  if (!v) return;
  // Checked before the clamp, since std::clamp would let NaN through to the mixer and the stored
  // levels.
  if (!std::isfinite(volume)) {
    engine::Log::Error(std::string(LOG_TAG) + "SetVolumeLevel: volume is not a number; channel " + std::to_string(channel) +
                       " keeps its level");
    return;
  }
  // A volume of 0 is kept as 0.0001 and 1.5 as 1, so GetVolumeLevel may return a different number
  // from the one set.
  v->_volume = std::clamp(volume, VOLUME_SCALAR_MIN, VOLUME_SCALAR_MAX);
  S().instance->ApplyChannel(channel);
}

float SoundFacade::GetVolumeLevel(int channel) {
  MixerGroupVolume* v = Channel("GetVolumeLevel", channel);
  // Gives the stored level even while the channel is muted.
  return v ? v->_volume : 0.0f;
}

void SoundFacade::UserMuteChannel(int channel, bool mute) {
  MixerGroupVolume* v = Channel("UserMuteChannel", channel);
  if (!v) return;
  v->_userMute = mute;
  S().instance->ApplyChannel(channel);
}

void SoundFacade::RequestMuteChannel(int channel, bool mute, BooleanStateRequests::Source requester, int priority) {
  MixerGroupVolume* v = Channel("RequestMuteChannel", channel);
  if (!v) return;
  // Updates _requestedMute through the callbacks of the channel, so ApplyChannel must come after
  // it. Withdrawing a request does not unmute a channel the user has muted.
  v->RequestMute(mute, requester, priority);
  S().instance->ApplyChannel(channel);
}

bool SoundFacade::IsChannelMutedByUser(int channel) {
  MixerGroupVolume* v = Channel("IsChannelMutedByUser", channel);
  return v && v->_userMute;
}

void SoundFacade::MakeAudioListenerTrackTransform(engine::Transform* followTarget) { S().listenerFollow = followTarget; }

void SoundFacade::LoadStoredLevels() {
  for (int n = 0; n < NUM_CHANNELS; ++n) {
    const std::string muteKey = PREFS_KEY_PREFIX_MUTE + std::to_string(n);
    const std::string volumeKey = PREFS_KEY_PREFIX_VOLUME + std::to_string(n);
    // Channel 0 uses the keys "sfm_0" and "sfv_0". A missing key leaves the current value, so a
    // first run keeps full volume and no mute. The number in the key is the enum value, so
    // reordering the channels would mix up stored levels.
    if (engine::PreferenceStore::HasKey(muteKey)) UserMuteChannel(n, engine::PreferenceStore::GetInt(muteKey) > 0);
    if (engine::PreferenceStore::HasKey(volumeKey)) {
      const float level = engine::PreferenceStore::GetFloat(volumeKey, 1.0f);
      if (std::isfinite(level)) {
        SetVolumeLevel(n, level);
      } else {
        engine::Log::Error(std::string(LOG_TAG) + "LoadStoredLevels: stored level '" + volumeKey +
                           "' is not a number; the channel keeps its level");
      }
    }
  }
}

void SoundFacade::SaveLevels() {
  for (int n = 0; n < NUM_CHANNELS; ++n) {
    // Reads the channels directly rather than through Channel, so saving also works without a
    // mixer. Only the user's own mute is stored; a mute from requests is not.
    const MixerGroupVolume& v = _volumes[static_cast<size_t>(n)];
    engine::PreferenceStore::SetFloat(PREFS_KEY_PREFIX_VOLUME + std::to_string(n), v._volume);
    engine::PreferenceStore::SetInt(PREFS_KEY_PREFIX_MUTE + std::to_string(n), v._userMute ? 1 : 0);
  }
}

// Its event handlers end with it; the levels are stored once more.
void SoundFacade::OnDestroy() {
  InitialisationObject::OnDestroy();
  if (_initialised && _saveLevels) SaveLevels();
}

void SoundFacade::Update() {
  if (!_initialised) return;
  // Fades are advanced before the voices, so the pools update after this frame's fade levels are
  // set.
  if (_isMusicFading) MusicFadeStep();
  if (_isGameSfxFading) GameSfxFadeStep();
  _oneShotPool->UpdateUsedElements();
  _loopingPool->UpdateUsedElements();
  if (_debugReportPoolStatus && _oneShotPool) {
    engine::Log::Info(_oneShotPool->ReportPools());
    // Works as a one-time switch: turning the flag on gives one report, of the one-shot pool.
    _debugReportPoolStatus = false;
  }
}

void SoundFacade::CollectAssetReferences(std::vector<engine::ObjectHandle>& out) const {
  // Handles are appended to what the caller already has in the list, and a clip used by several
  // records is added once for each.
  for (const SoundFacadeMusicInfo& music : _music)
    for (const engine::Ref<engine::AudioClip>& clip : music.clips()) out.push_back(clip.Handle());
  for (const SoundFacadeSoundEffectInfo& group : _soundEffectGroups)
    for (const engine::Ref<engine::AudioClip>& clip : group.clips()) out.push_back(clip.Handle());
}

void SoundFacade::LateUpdate() {
  if (!_initialised) return;
  _oneShotPool->LateUpdateUsedElements();
  _loopingPool->LateUpdateUsedElements();
  // Runs after the voices have had their late update, and copies the target once in this phase.
  FollowListener();
}

void SoundFacade::FollowListener() {
  engine::Transform* target = S().listenerFollow.Get();
  engine::AudioListener* listener = _listener.Get();
  if (!target || !listener) return;
  // The pose is copied instead of parenting the listener to the target, so the listener stays
  // under the facade and is not destroyed along with a followed camera.
  listener->transform()->SetPositionAndRotation(target->position(), target->rotation());
}

engine::Routine SoundFacade::ListenerFollowRoutine() {
  while (true) {
    // Follows once more at the end of the frame, to catch a target moved after this facade's
    // LateUpdate. The wait also hands control back on each pass, without which the loop would
    // never end.
    co_await engine::EndOfFrame{};
    FollowListener();
  }
}

}  // namespace VeltoEngine
