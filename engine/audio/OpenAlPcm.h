#pragma once

#include <vector>

namespace engine {

// Samples as OpenAL takes them: mono stays mono, stereo stays stereo, wider
// sounds are folded down to stereo (even channels left, odd right).
int OpenAlChannelsFor(int channels);
std::vector<float> FoldForOpenAl(const float* interleaved, int frames, int channels);

// Fills an OpenAL buffer with those samples, as floats when the device
// takes them, else as 16-bit integers. False when OpenAL refused the data.
bool UploadToOpenAlBuffer(unsigned buffer, const std::vector<float>& pcm, int channels, int frequency, bool asFloat);

}  // namespace engine
