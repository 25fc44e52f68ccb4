#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// A sound: float samples in [-1, 1] in memory, interleaved by channel, or a
// compressed file that each playing voice decodes while it plays (streamed).
class AudioClip final : public Object {
 public:
  AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);
  // A streamed clip of the Ogg Vorbis file at `path`.
  AudioClip(std::string name, std::string streamPath, int channels, int frequency, int64_t frames);
  ~AudioClip() override;

  // A new clip owned by the engine.
  static AudioClip* Create(std::string name, std::vector<float> samples, int channels, int frequency);
  // The sound content/sounds/<name>.wav, decoded once and then shared, or
  // else content/sounds/<name>.ogg, streamed; nullptr (with an error logged)
  // when neither exists or the file is damaged.
  static AudioClip* Load(std::string_view name);

  int channels() const { return _channels; }
  int frequency() const { return _frequency; }
  // Sample frames per channel.
  int samples() const {
    return isStreamed() ? static_cast<int>(_streamFrames) : static_cast<int>(_data.size() / static_cast<size_t>(_channels));
  }
  float length() const { return static_cast<float>(samples()) / static_cast<float>(_frequency); }
  // Empty for a streamed clip.
  const std::vector<float>& data() const { return _data; }
  bool isStreamed() const { return !_streamPath.empty(); }
  // Made by Load, which makes it again after it was unloaded.
  bool isLoadedByName() const { return _loadedByName; }
  const std::string& streamPath() const { return _streamPath; }

 private:
  std::vector<float> _data;
  std::string _streamPath;
  int64_t _streamFrames = 0;
  bool _loadedByName = false;
  int _channels;
  int _frequency;
};

}  // namespace engine
