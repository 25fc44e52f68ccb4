#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// A sound in memory: float samples in [-1, 1], interleaved by channel.
class AudioClip final : public Object {
 public:
  AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);
  ~AudioClip() override;

  // A new clip owned by the engine.
  static AudioClip* Create(std::string name, std::vector<float> samples, int channels, int frequency);
  // The sound content/sounds/<name>.wav, loaded once and then shared;
  // nullptr (with an error logged) when it is missing or damaged.
  static AudioClip* Load(std::string_view name);

  int channels() const { return _channels; }
  int frequency() const { return _frequency; }
  // Sample frames per channel.
  int samples() const { return static_cast<int>(_data.size() / static_cast<size_t>(_channels)); }
  float length() const { return static_cast<float>(samples()) / static_cast<float>(_frequency); }
  const std::vector<float>& data() const { return _data; }

 private:
  std::vector<float> _data;
  int _channels;
  int _frequency;
};

}  // namespace engine
