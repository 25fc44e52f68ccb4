/*
 * Fills the sound records and picks clips from them: the registrations bind field names to
 * members, Resolve turns the named files into clip references, and GetClip draws one of those for
 * a play request. Effect and music records share the three helpers below. Resolve appends while
 * SetClips replaces, so clips set at run time have to come before Resolve if both are to be kept.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/math/Random.h"
#include "shell/sound/SoundFacadeMusicInfo.h"
#include "shell/sound/SoundFacadeSoundEffectInfo.h"

namespace VeltoEngine {

// The clip references and the mixer group are not registered; they are run-time state filled by
// Resolve or the setters.
ENGINE_REGISTER_STRUCT(SoundFacadeSoundEffectInfo) {
  t.Field("soundGroupName", &SoundFacadeSoundEffectInfo::soundGroupName);
  t.Field("audioClips", &SoundFacadeSoundEffectInfo::audioClips);
  t.Field("mixer", &SoundFacadeSoundEffectInfo::mixer);
  t.Field("poolPriority", &SoundFacadeSoundEffectInfo::poolPriority);
  t.Field("volume", &SoundFacadeSoundEffectInfo::volume);
  t.Field("pitch", &SoundFacadeSoundEffectInfo::pitch);
  t.Field("pan", &SoundFacadeSoundEffectInfo::pan);
  t.Field("space", &SoundFacadeSoundEffectInfo::space);
  t.Field("reverbZoneMix", &SoundFacadeSoundEffectInfo::reverbZoneMix);
  t.Field("dopplerLevel", &SoundFacadeSoundEffectInfo::dopplerLevel);
  t.Field("rolloffMode", &SoundFacadeSoundEffectInfo::rolloffMode);
  t.Field("minDistance", &SoundFacadeSoundEffectInfo::minDistance);
  t.Field("spread", &SoundFacadeSoundEffectInfo::spread);
  t.Field("maxDistance", &SoundFacadeSoundEffectInfo::maxDistance);
}

ENGINE_REGISTER_STRUCT(SoundFacadeMusicInfo) {
  t.Field("musicGroupName", &SoundFacadeMusicInfo::musicGroupName);
  t.Field("audioClips", &SoundFacadeMusicInfo::audioClips);
  t.Field("resourceLoadedAudioClips", &SoundFacadeMusicInfo::resourceLoadedAudioClips);
  t.Field("volume", &SoundFacadeMusicInfo::volume);
  t.Field("pan", &SoundFacadeMusicInfo::pan);
}

namespace {
// Adds the named clips to those the record already holds.
void LoadClips(const std::vector<std::string>& names, std::vector<engine::Ref<engine::AudioClip>>& clips) {
  // A name whose load gives null adds nothing, so three names with one bad file leave two clips.
  for (const std::string& name : names)
    if (engine::AudioClip* clip = engine::AudioClip::Load(name)) clips.emplace_back(clip);
}

std::vector<engine::Ref<engine::AudioClip>> AsRefs(const std::vector<engine::AudioClip*>& clips) {
  std::vector<engine::Ref<engine::AudioClip>> refs;
  for (engine::AudioClip* clip : clips)
    if (engine::IsPresent(clip)) refs.emplace_back(clip);
  return refs;
}

engine::AudioClip* PickClip(const std::vector<engine::Ref<engine::AudioClip>>& clips) {
  if (clips.empty()) return nullptr;
  // Range gets 0 and the clip count, so its upper end must be exclusive: with three clips the
  // valid indexes are 0 to 2.
  return clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))].Get();
}
}  // namespace

void SoundFacadeSoundEffectInfo::Resolve(engine::AudioMixer* mixerAsset) {
  LoadClips(audioClips, _clips);
  // The group is overwritten either way: a null mixer asset or an empty name clears one given
  // earlier through SetMixerGroup.
  _mixerGroup = mixerAsset && !mixer.empty() ? mixerAsset->FindGroup(mixer) : nullptr;
}

void SoundFacadeSoundEffectInfo::SetClips(std::vector<engine::AudioClip*> clips) { _clips = AsRefs(clips); }

engine::AudioClip* SoundFacadeSoundEffectInfo::GetClip() const { return PickClip(_clips); }
engine::AudioMixerGroup* SoundFacadeSoundEffectInfo::mixerGroup() const { return _mixerGroup.Get(); }
void SoundFacadeSoundEffectInfo::SetMixerGroup(engine::AudioMixerGroup* group) { _mixerGroup = group; }

void SoundFacadeMusicInfo::Resolve() { LoadClips(audioClips, _clips); }

void SoundFacadeMusicInfo::SetClips(std::vector<engine::AudioClip*> clips) { _clips = AsRefs(clips); }

engine::AudioClip* SoundFacadeMusicInfo::GetClip() const {
  // Clips already held win. Only when there are none is a name drawn from resourceLoadedAudioClips
  // and loaded at that moment, so the result can be null even though the name list is not empty.
  if (!_clips.empty()) return PickClip(_clips);
  if (resourceLoadedAudioClips.empty()) return nullptr;
  const auto index = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(resourceLoadedAudioClips.size())));
  return engine::AudioClip::Load(resourceLoadedAudioClips[index]);
}

}  // namespace VeltoEngine
