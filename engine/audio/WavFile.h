#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Decoded PCM: samples as floats in [-1, 1], interleaved by channel.
struct PcmData {
  int channels = 0;
  int sampleRate = 0;
  std::vector<float> samples;

  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Reads a RIFF/WAVE file held in memory: integer PCM of 8, 16, 24 or 32
// bits, or 32/64-bit float, plain or in the extensible header. Every size
// field is checked against the bytes present; a damaged file gives an
// error text and false.
bool DecodeWav(std::span<const uint8_t> bytes, PcmData& out, std::string& error);
bool ReadWavFile(const std::string& path, PcmData& out, std::string& error);

// 16-bit PCM WAVE bytes of `pcm` (samples clipped to [-1, 1]).
std::vector<uint8_t> EncodeWav16(const PcmData& pcm);

}  // namespace engine
