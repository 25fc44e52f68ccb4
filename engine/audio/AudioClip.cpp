/*
 * Builds sounds from samples in memory or from files found by name. A WAV file is decoded whole
 * into the clip, while an Ogg file is only probed for its format and length and the clip keeps its
 * path. Load shares one clip per name through a cache, and a dying clip tells the audio engine so
 * that the output can let go of it.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/content/Content.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"

namespace engine {

namespace {
// The transparent comparator lets Load search by string_view without building a string.
std::map<std::string, Ref<AudioClip>, std::less<>>& LoadedClips() {
  static std::map<std::string, Ref<AudioClip>, std::less<>> clips;
  return clips;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : _data(std::move(samples)), _channels(std::clamp(channels, 1, 8)), _frequency(std::max(frequency, 1)) {
  SetName(std::move(name));
  // Drops a trailing incomplete frame: 7 samples in 2 channels become 6. The clamped channel count
  // is used, so the divisor is at least 1.
  _data.resize(_data.size() - _data.size() % static_cast<size_t>(_channels));
}

// The frame count is held within 32 bits because samples() narrows it to int.
AudioClip::AudioClip(std::string name, std::string streamPath, int channels, int frequency, int64_t frames)
    : _streamPath(std::move(streamPath)),
      _streamFrames(std::clamp<int64_t>(frames, 0, INT32_MAX)),
      _channels(std::clamp(channels, 1, 8)),
      _frequency(std::max(frequency, 1)) {
  SetName(std::move(name));
}

AudioClip::~AudioClip() { AudioEngine::ForgetClip(GetInstanceID()); }

AudioClip* AudioClip::Create(std::string name, std::vector<float> samples, int channels, int frequency) {
  return ObjectTable::Create<AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

AudioClip* AudioClip::Load(std::string_view name) {
  auto& clips = LoadedClips();
  // An entry whose clip has been destroyed tests false, so the sound is loaded again and the entry
  // replaced below.
  if (auto it = clips.find(name); it != clips.end() && it->second) return it->second.Get();
  if (!Content::IsSafeName(name)) {
    Log::Error("[AudioClip] Load: refused sound name '" + std::string(name) + "'");
    return nullptr;
  }
  const std::string base = Paths::ContentPath() + "/sounds/" + std::string(name);
  const std::string path = base + ".wav";
  std::string error;
  AudioClip* clip = nullptr;
  std::error_code ec;
  // WAV wins when both files exist. With neither, the WAV branch runs and its read error is what
  // gets logged.
  if (!std::filesystem::exists(path, ec) && std::filesystem::exists(base + ".ogg", ec)) {
    // Streamed: only the header is read now, to know the sound's length.
    std::unique_ptr<AudioStream> probe = AudioStream::OpenOggVorbis(base + ".ogg", error);
    if (!probe) {
      Log::Error("[AudioClip] Load: " + base + ".ogg: " + error);
      return nullptr;
    }
    clip = ObjectTable::Create<AudioClip>(std::string(name), base + ".ogg", probe->channels(), probe->frequency(),
                                          probe->frames());
  } else {
    PcmData pcm;
    if (!ReadWavFile(path, pcm, error)) {
      Log::Error("[AudioClip] Load: " + path + ": " + error);
      return nullptr;
    }
    clip = Create(std::string(name), std::move(pcm.samples), pcm.channels, pcm.sampleRate);
  }
  clip->_loadedByName = true;
  // Only successful loads are cached, so a failed name is tried again on the next call.
  clips[std::string(name)] = Ref<AudioClip>(clip);
  return clip;
}

ENGINE_STATIC_RESET("engine.AudioClipCache", [] { LoadedClips().clear(); });

}  // namespace engine
