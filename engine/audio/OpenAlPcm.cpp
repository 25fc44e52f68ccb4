/*
 * Folds interleaved float samples to mono or stereo and uploads them to an OpenAL buffer as floats
 * or 16-bit integers. The upload picks its format from the channel count, so it needs the folded
 * count.
 */
#include "engine/audio/OpenAlPcm.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdint>

namespace engine {

int OpenAlChannelsFor(int channels) { return channels == 1 ? 1 : 2; }

std::vector<float> FoldForOpenAl(const float* data, int frames, int channels) {
  const int outChannels = OpenAlChannelsFor(channels);
  std::vector<float> pcm(static_cast<size_t>(frames) * static_cast<size_t>(outChannels));
  for (size_t f = 0; f < static_cast<size_t>(frames); ++f) {
    if (channels <= 2) {
      for (int c = 0; c < outChannels; ++c) pcm[f * outChannels + c] = data[f * channels + c];
    } else {
      float left = 0, right = 0;
      for (int c = 0; c < channels; ++c) (c % 2 == 0 ? left : right) += data[f * channels + c];
      // For an even channel count this makes each side an average: 6 channels sum three per side,
      // scaled by 1/3.
      const float scale = 2.0f / static_cast<float>(channels);
      pcm[f * 2] = left * scale;
      pcm[f * 2 + 1] = right * scale;
    }
  }
  return pcm;
}

bool UploadToOpenAlBuffer(unsigned buffer, const std::vector<float>& pcm, int channels, int frequency, bool asFloat) {
  // Clears an error left by an earlier call, so the final check speaks for this upload alone.
  alGetError();
  if (asFloat) {
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(float)), frequency);
  } else {
    std::vector<int16_t> pcm16(pcm.size());
    // Without the clamp, 1.5 would become about 49150, which int16_t cannot hold.
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm16[i] = static_cast<int16_t>(std::clamp(pcm[i], -1.0f, 1.0f) * 32767.0f);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm16.data(),
                 static_cast<ALsizei>(pcm16.size() * sizeof(int16_t)), frequency);
  }
  return alGetError() == AL_NO_ERROR;
}

}  // namespace engine
