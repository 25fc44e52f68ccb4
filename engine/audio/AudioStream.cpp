/*
 * Wraps a libvorbisfile decoder: opening checks the file and records its format, then Read and
 * Seek move one shared position through it.
 */
#include "engine/audio/AudioStream.h"

#include <vorbis/vorbisfile.h>

namespace engine {

struct AudioStream::Decoder {
  OggVorbis_File file{};
  bool open = false;
  ~Decoder() {
    // Only a successfully opened file may be cleared here; ov_fopen leaves nothing to release when
    // it fails.
    if (open) ov_clear(&file);
  }
};

AudioStream::~AudioStream() = default;

std::unique_ptr<AudioStream> AudioStream::OpenOggVorbis(const std::string& path, std::string& error) {
  std::unique_ptr<AudioStream> stream(new AudioStream());
  stream->_decoder = std::make_unique<Decoder>();
  const int result = ov_fopen(path.c_str(), &stream->_decoder->file);
  if (result != 0) {
    error = result == OV_ENOTVORBIS ? "not an Ogg Vorbis file"
            : result == OV_EREAD   ? "cannot be read"
                                   : "damaged Ogg Vorbis header";
    return nullptr;
  }
  stream->_decoder->open = true;
  const vorbis_info* info = ov_info(&stream->_decoder->file, -1);
  const ogg_int64_t total = ov_pcm_total(&stream->_decoder->file, -1);
  if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1 || total <= 0) {
    error = "no sound in the file";
    return nullptr;
  }
  stream->_channels = info->channels;
  stream->_frequency = static_cast<int>(info->rate);
  stream->_frames = total;
  return stream;
}

int AudioStream::Read(float* out, int frames) {
  int done = 0;
  // ov_read_float may return fewer frames than asked for, so this loops until `out` is full or the
  // data ends.
  while (done < frames) {
    float** pcm = nullptr;
    int section = 0;
    const long got = ov_read_float(&_decoder->file, &pcm, frames - done, &section);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data: skip it
    // Frames decoded before the damage are still handed over; -1 means there were none.
    if (got < 0) return done > 0 ? done : -1;
    // Interleaves the separate channels: in stereo, frame 3 of channel 1 lands at index 7.
    for (long f = 0; f < got; ++f)
      for (int c = 0; c < _channels; ++c) out[(done + f) * _channels + c] = pcm[c][f];
    done += static_cast<int>(got);
  }
  return done;
}

bool AudioStream::Seek(int64_t frame) { return ov_pcm_seek(&_decoder->file, frame) == 0; }

}  // namespace engine
