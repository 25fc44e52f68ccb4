#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"

namespace audiotest {

constexpr int RATE = 48000;

// A mono sine clip at the output rate.
inline engine::AudioClip* Sine(float frequency, float seconds, float amplitude = 0.5f, const char* name = "sine") {
  std::vector<float> samples(static_cast<size_t>(seconds * RATE));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = amplitude * std::sin(2 * std::numbers::pi_v<float> * frequency * static_cast<float>(i) / RATE);
  return engine::AudioClip::Create(name, std::move(samples), 1, RATE);
}

// The game's mixer layout: Master above the music and the effects branches.
inline engine::AudioMixer* GameMixer() {
  return engine::AudioMixer::Create("Mixer", {{"Master", "", "MasterVolume"},
                                              {"MusicMaster", "Master", "MusicMasterVolume"},
                                              {"Music1", "MusicMaster", "Music1Volume"},
                                              {"Music2", "MusicMaster", "Music2Volume"},
                                              {"SFXMaster", "Master", "SFXMaster"},
                                              {"SFXGUI", "SFXMaster", "SFXGUIVolume"},
                                              {"SFXGame", "SFXMaster", "SFXGameVolume"}});
}

// Stereo frames from the loopback device.
inline std::vector<float> Render(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  engine::AudioEngine::RenderLoopback(out.data(), frames);
  return out;
}

// Root mean square of one channel (0 left, 1 right) from frame `from` on.
inline double Rms(const std::vector<float>& stereo, int channel, size_t from = 0) {
  double sum = 0;
  size_t n = 0;
  for (size_t f = from; f * 2 + 1 < stereo.size(); ++f, ++n) sum += double(stereo[f * 2 + channel]) * stereo[f * 2 + channel];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

inline int ZeroCrossings(const std::vector<float>& stereo, int channel, size_t from = 0) {
  int crossings = 0;
  for (size_t f = from + 1; f * 2 + 1 < stereo.size(); ++f)
    if ((stereo[(f - 1) * 2 + channel] < 0) != (stereo[f * 2 + channel] < 0)) ++crossings;
  return crossings;
}

// Amplitude of one frequency in a channel (Goertzel over a Hann window, so
// neighbouring tones leak little into it).
inline double ToneLevel(const std::vector<float>& stereo, int channel, double frequency) {
  const double w = 2 * std::numbers::pi * frequency / RATE;
  const double k = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  const size_t frames = stereo.size() / 2;
  for (size_t f = 0; f < frames; ++f) {
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(f) / static_cast<double>(frames));
    const double s0 = window * stereo[f * 2 + channel] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / static_cast<double>(frames);
}

}  // namespace audiotest
