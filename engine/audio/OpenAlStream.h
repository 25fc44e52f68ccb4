#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace engine {

class AudioStream;

// One voice's streamed playback on OpenAL: a few short buffers queued on
// the source and refilled from the decoder as they finish, looping back to
// the start when asked. The source plays on as long as the queue is kept
// topped up (each engine frame and before every loopback render).
class OpenAlStream {
 public:
  // nullptr when the file cannot be opened (the reason is logged).
  static std::unique_ptr<OpenAlStream> Open(const std::string& path, bool floatFormat);
  ~OpenAlStream();
  OpenAlStream(const OpenAlStream&) = delete;
  OpenAlStream& operator=(const OpenAlStream&) = delete;

  // Starts on `source` from frame `startFrame`.
  void Play(unsigned source);
  void Stop(unsigned source);
  // Tops up the queue; restarts a source that ran dry before the end.
  void Refill(unsigned source);
  // Playing, or waiting for more data before the end.
  bool IsPlaying(unsigned source) const;
  double Offset(unsigned source) const;
  // Moves to `seconds` (kept to the sound), restarting when playing.
  void SetOffset(unsigned source, double seconds);
  void SetLoop(bool loop) { _loop = loop; }
  int frequency() const;

 private:
  OpenAlStream() = default;
  // Decodes the next piece into `buffer`; false at the end of a one-shot.
  bool Fill(unsigned buffer);
  void Unqueue(unsigned source);

  std::unique_ptr<AudioStream> _decoder;
  unsigned _buffers[4] = {};
  std::deque<std::pair<unsigned, int64_t>> _queued;  // buffer and its first frame
  int64_t _nextFrame = 0;  // the decoder's position
  int64_t _startFrame = 0;
  bool _loop = false;
  bool _playing = false;
  bool _ended = false;
  bool _floatFormat = true;
};

}  // namespace engine
