// Any bytes as a WAVE file: decoded sound or an error text, never a read
// past the bytes. Decoded sound encodes and decodes again to as many frames.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/audio/WavFile.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::PcmData pcm;
  std::string error;
  if (!engine::DecodeWav(std::span<const uint8_t>(data, size), pcm, error)) {
    Check(!error.empty());
    return 0;
  }
  Check(pcm.channels > 0 && pcm.sampleRate > 0);
  Check(pcm.samples.size() % static_cast<size_t>(pcm.channels) == 0);
  if (pcm.samples.size() > (1u << 20)) return 0;
  const std::vector<uint8_t> encoded = engine::EncodeWav16(pcm);
  engine::PcmData again;
  Check(engine::DecodeWav(encoded, again, error));
  Check(again.channels == pcm.channels && again.sampleRate == pcm.sampleRate && again.frames() == pcm.frames());
  for (float sample : again.samples) Check(std::isfinite(sample) && sample >= -1.0f && sample <= 1.0f);
  return 0;
}
