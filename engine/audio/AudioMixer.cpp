/*
 * Builds a tree of volume groups and works out the gain each one ends up with. Load reads a JSON
 * file, FromJson turns it into group specs, and Create makes the groups in list order, with the
 * first as the root. Exposed parameter names map to groups, and SetFloat, GetFloat and ClearFloat
 * reach a group's volume through them. Volumes are stored in decibels within fixed limits and
 * become linear factors only when a gain is asked for.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"

namespace engine {

AudioMixerGroup::AudioMixerGroup(AudioMixer* mixer, std::string name) : _mixer(mixer) { SetName(std::move(name)); }

// Multiplies the linear gains from this group up to the root, which equals adding their decibels:
// two groups with gain 0.1 give 0.01. Silence in any ancestor visited silences the result.
float AudioMixerGroup::EffectiveGain() const {
  float gain = 1;
  int depth = 0;
  // The walk stops after 64 groups, so it ends whatever the parent chain looks like.
  for (const AudioMixerGroup* g = this; g && depth < 64; g = g->parent(), ++depth)
    gain *= AudioMixer::DecibelsToGain(g->_volumeDb);
  return gain;
}

AudioMixer::AudioMixer(std::string name) { SetName(std::move(name)); }

// The mixer owns its groups and releases those that still exist.
AudioMixer::~AudioMixer() {
  for (Ref<AudioMixerGroup>& g : _groups)
    if (g) ObjectTable::Get().Release(g.Get());
}

float AudioMixer::DecibelsToGain(float decibels) {
  // The lower limit itself counts as full silence, not as a very small gain.
  if (!(decibels > MIN_DB)) return 0;  // NaN too
  // Amplitude scale: 0 dB gives 1 and 20 dB of change is a factor of ten. Values above the upper
  // limit are held to it.
  return std::pow(10.0f, std::min(decibels, MAX_DB) / 20.0f);
}

// A parent must be listed before its children, because only the groups made so far are searched.
// That order also keeps the tree free of cycles.
AudioMixer* AudioMixer::Create(std::string name, const std::vector<GroupSpec>& specs) {
  AudioMixer* mixer = ObjectTable::Create<AudioMixer>(std::move(name));
  for (const GroupSpec& spec : specs) {
    AudioMixerGroup* g = ObjectTable::Create<AudioMixerGroup>(mixer, spec.name);
    // NaN and infinity become 0 dB, which leaves the sound unchanged.
    const float db = std::isfinite(spec.volumeDb) ? std::clamp(spec.volumeDb, MIN_DB, MAX_DB) : 0.0f;
    g->_volumeDb = g->_defaultDb = db;
    // The first group becomes the root, and any parent its spec names is ignored.
    if (!mixer->_groups.empty()) {
      AudioMixerGroup* parent = spec.parent.empty() ? nullptr : mixer->FindGroup(spec.parent);
      if (!parent) {
        if (!spec.parent.empty())
          Log::Warning("[AudioMixer] '" + mixer->GetName() + "': group '" + spec.name + "' names unknown parent '" +
                       spec.parent + "'");
        // A missing or unknown parent attaches the group to the root; only an unknown name is
        // worth a warning.
        parent = mixer->_groups.front().Get();
      }
      g->_parent = Ref<AudioMixerGroup>(parent);
    }
    // Added after the parent lookup, so a group that names itself as parent does not find itself.
    mixer->_groups.emplace_back(g);
    if (!spec.exposedVolume.empty()) mixer->_parameters.emplace_back(spec.exposedVolume, Ref<AudioMixerGroup>(g));
  }
  return mixer;
}

// With duplicate names the first group in list order wins.
AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (const Ref<AudioMixerGroup>& g : _groups)
    if (g && g->GetName() == name) return g.Get();
  return nullptr;
}

AudioMixerGroup* AudioMixer::master() const { return _groups.empty() ? nullptr : _groups.front().Get(); }

// The first entry wins when two groups expose the same name. A destroyed group gives nullptr,
// which callers treat like an unknown parameter.
AudioMixerGroup* AudioMixer::GroupOf(std::string_view parameter) const {
  for (const auto& [name, group] : _parameters)
    if (name == parameter) return group.Get();
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  AudioMixerGroup* g = GroupOf(parameter);
  // Non-finite values are refused here, whereas Create replaces them with 0 dB.
  if (!g || !std::isfinite(decibels)) return false;
  g->_volumeDb = std::clamp(decibels, MIN_DB, MAX_DB);
  return true;
}

// Gives the clamped value, which can differ from the one passed to SetFloat. On failure the output
// argument is left untouched.
bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
  const AudioMixerGroup* g = GroupOf(parameter);
  if (!g) return false;
  decibels = g->_volumeDb;
  return true;
}

// Goes back to the volume the group was created with, after clamping.
bool AudioMixer::ClearFloat(std::string_view parameter) {
  AudioMixerGroup* g = GroupOf(parameter);
  if (!g) return false;
  g->_volumeDb = g->_defaultDb;
  return true;
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
  std::vector<std::string> names;
  for (const auto& [name, group] : _parameters) names.push_back(name);
  return names;
}

// Returns a mixer even for bad input: a wrong root or group list gives one without groups, and the
// caller learns of it through the error list.
AudioMixer* AudioMixer::FromJson(const nlohmann::json& json, std::vector<std::string>& errors) {
  std::string name;
  std::vector<GroupSpec> specs;
  if (!json.is_object()) {
    errors.push_back("mixer: expected an object");
    return Create(name, specs);
  }
  if (json.contains("name") && json["name"].is_string()) name = json["name"].get<std::string>();
  if (!json.contains("groups") || !json["groups"].is_array()) {
    errors.push_back("groups: expected a list");
    return Create(name, specs);
  }
  const nlohmann::json& groups = json["groups"];
  for (size_t i = 0; i < groups.size(); ++i) {
    const nlohmann::json& g = groups[i];
    const std::string field = "groups[" + std::to_string(i) + "]";
    if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) {
      errors.push_back(field + ".name: expected text");
      // A group without a valid name is skipped whole. The index in later messages still counts
      // it, so it matches the position in the file.
      continue;
    }
    GroupSpec spec;
    spec.name = g["name"].get<std::string>();
    // An absent key is not an error and keeps the spec's default; a value of the wrong type is
    // reported and keeps it too.
    auto text = [&](const char* key, std::string& out) {
      if (!g.contains(key)) return;
      if (g[key].is_string())
        out = g[key].get<std::string>();
      else
        errors.push_back(field + "." + key + ": expected text");
    };
    text("parent", spec.parent);
    text("exposedVolume", spec.exposedVolume);
    if (g.contains("volume")) {
      if (g["volume"].is_number())
        spec.volumeDb = g["volume"].get<float>();
      else
        errors.push_back(field + ".volume: expected decibels");
    }
    specs.push_back(std::move(spec));
  }
  return Create(name, specs);
}

namespace {
std::map<std::string, Ref<AudioMixer>, std::less<>>& LoadedMixers() {
  static std::map<std::string, Ref<AudioMixer>, std::less<>> mixers;
  return mixers;
}
}  // namespace

AudioMixer* AudioMixer::Load(std::string_view name) {
  auto& mixers = LoadedMixers();
  if (auto it = mixers.find(name); it != mixers.end() && it->second) return it->second.Get();
  if (!Content::IsSafeName(name)) {
    Log::Error("[AudioMixer] Load: refused asset name '" + std::string(name) + "'");
    return nullptr;
  }
  const std::string file = Paths::ContentPath() + "/assets/" + std::string(name) + ".mixer.json";
  std::error_code ec;
  // A missing file returns nullptr without logging, unlike one that exists but cannot be read.
  if (!std::filesystem::exists(file, ec)) return nullptr;
  std::vector<std::string> errors;
  std::string error;
  // Read as the content loader reads its files, within its nesting limit.
  const std::optional<nlohmann::json> doc = Content::ReadJson(file, error);
  AudioMixer* mixer = nullptr;
  if (!doc) {
    errors.push_back(error);
  } else {
    mixer = FromJson(*doc, errors);
    // A mixer without a name in its data takes the asset name.
    if (mixer->GetName().empty()) mixer->SetName(std::string(name));
    // Cached even when some fields had errors, so these are logged on the first load and not on
    // each call. An unreadable file is not cached and is read again next time.
    mixers[std::string(name)] = Ref<AudioMixer>(mixer);
  }
  for (const std::string& e : errors) Log::Error("[AudioMixer] " + file + ": " + e);
  return mixer;
}

ENGINE_STATIC_RESET("engine.AudioMixerCache", [] { LoadedMixers().clear(); });

}  // namespace engine
