#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"

namespace engine {

class AudioMixer;

// A bus of a mixer that sources play into. Its volume (in decibels) and
// those of the groups above it multiply into the sources' loudness.
class AudioMixerGroup final : public Object {
 public:
  AudioMixerGroup(AudioMixer* mixer, std::string name);

  AudioMixer* audioMixer() const { return _mixer.Get(); }
  AudioMixerGroup* parent() const { return _parent.Get(); }
  float volumeDb() const { return _volumeDb; }
  // Linear gain of this group and every group above it.
  float EffectiveGain() const;

 private:
  friend class AudioMixer;
  Ref<AudioMixer> _mixer;
  Ref<AudioMixerGroup> _parent;
  float _volumeDb = 0;
  float _defaultDb = 0;
};

// A tree of groups whose volumes are exposed as named parameters in
// decibels. -80 dB or less is silence; gain = 10^(dB / 20).
class AudioMixer final : public Object {
 public:
  struct GroupSpec {
    std::string name;
    std::string parent;          // empty for the root group
    std::string exposedVolume;   // parameter name for this group's volume, may be empty
    float volumeDb = 0;          // the group's own (default) volume
  };

  static constexpr float MIN_DB = -80.0f;
  static constexpr float MAX_DB = 20.0f;

  explicit AudioMixer(std::string name);
  ~AudioMixer() override;

  // A mixer owned by the engine. Groups are made in order, so a parent
  // comes before its children; a group naming an unknown parent hangs from
  // the first group.
  static AudioMixer* Create(std::string name, const std::vector<GroupSpec>& groups);
  // From JSON: {"name", "groups": [{"name", "parent", "exposedVolume",
  // "volume"}]}; problems go to `errors`.
  static AudioMixer* FromJson(const nlohmann::json& json, std::vector<std::string>& errors);
  // content/assets/<name>.mixer.json, loaded once; nullptr when missing.
  static AudioMixer* Load(std::string_view name);

  // Exposed parameters. False (and nothing changes) for an unknown name or
  // a value that is not a number; values are kept to [-80, 20] dB.
  bool SetFloat(std::string_view parameter, float decibels);
  bool GetFloat(std::string_view parameter, float& decibels) const;
  // Back to the group's own volume.
  bool ClearFloat(std::string_view parameter);
  std::vector<std::string> ExposedParameters() const;

  AudioMixerGroup* FindGroup(std::string_view name) const;
  AudioMixerGroup* master() const;
  const std::vector<Ref<AudioMixerGroup>>& groups() const { return _groups; }

  static float DecibelsToGain(float decibels);

 private:
  AudioMixerGroup* GroupOf(std::string_view parameter) const;
  std::vector<Ref<AudioMixerGroup>> _groups;
  std::vector<std::pair<std::string, Ref<AudioMixerGroup>>> _parameters;
};

}  // namespace engine
