#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioSpatial.h"
#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {
class AudioClip;
class AudioMixer;
class AudioMixerGroup;
}  // namespace engine

namespace VeltoEngine {

// One effect group of the sound data: the clips a play request picks from
// and how a voice sounds while playing them. Content names the clips (files
// under content/sounds) and the mixer group; the facade resolves both once
// at its start, so effects are decoded once and shared by every voice.
struct SoundFacadeSoundEffectInfo {
  ENGINE_STRUCT(SoundFacadeSoundEffectInfo)

  std::string soundGroupName;
  std::vector<std::string> audioClips;  // clip names
  std::string mixer;                    // output mixer group name
  int poolPriority = 0;                 // higher takes voices from lower
  float volume = 1;
  float pitch = 1;
  float pan = 0;
  float space = 0;  // spatial blend: 0 fully 2D, 1 fully positional
  float reverbZoneMix = 1;
  float dopplerLevel = 0;
  engine::AudioRolloffMode rolloffMode = engine::AudioRolloffMode::Logarithmic;
  float minDistance = 1;
  float spread = 0;
  float maxDistance = 500;

  // Loads the named clips (a missing or damaged file is logged once by the
  // loader and left out) and finds the mixer group in `mixer`.
  void Resolve(engine::AudioMixer* mixerAsset);
  // Run-time clips: those set here, then those Resolve loaded.
  void SetClips(std::vector<engine::AudioClip*> clips);
  const std::vector<engine::Ref<engine::AudioClip>>& clips() const { return _clips; }
  engine::AudioMixerGroup* mixerGroup() const;
  void SetMixerGroup(engine::AudioMixerGroup* group);

  // A clip picked uniformly at random, or nullptr when the group has none.
  engine::AudioClip* GetClip() const;

 private:
  std::vector<engine::Ref<engine::AudioClip>> _clips;
  engine::Ref<engine::AudioMixerGroup> _mixerGroup;
};

}  // namespace VeltoEngine
