#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// A compressed sound file decoded piece by piece while it plays (Ogg
// Vorbis through libvorbisfile), so a long tune never sits decoded in
// memory. Each playing voice reads through its own stream.
class AudioStream {
 public:
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // nullptr, with the reason in `error`, when the file is missing, is not
  // Ogg Vorbis or is damaged.
  static std::unique_ptr<AudioStream> OpenOggVorbis(const std::string& path, std::string& error);

  int channels() const { return _channels; }
  int frequency() const { return _frequency; }
  // Sample frames per channel in the whole file.
  int64_t frames() const { return _frames; }

  // Decodes up to `frames` interleaved float frames into `out`: the frames
  // read, 0 at the end, -1 when the data is damaged.
  int Read(float* out, int frames);
  // Moves to a frame; false when the file cannot seek there.
  bool Seek(int64_t frame);

 private:
  AudioStream() = default;
  struct Decoder;
  std::unique_ptr<Decoder> _decoder;
  int _channels = 0;
  int _frequency = 0;
  int64_t _frames = 0;
};

}  // namespace engine
