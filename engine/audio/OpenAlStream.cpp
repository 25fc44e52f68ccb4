/*
 * Plays an Ogg Vorbis file through four OpenAL buffers that are decoded a piece at a time. Play
 * fills and queues them, and Refill, called regularly, takes back finished buffers and decodes
 * into them again. The _queued list mirrors the source's queue in order, which lets Offset turn
 * the source's sample position into a position in the sound.
 */
#include "engine/audio/OpenAlStream.h"

#include <AL/al.h>

#include <algorithm>
#include <vector>

#include "engine/audio/AudioStream.h"
#include "engine/audio/OpenAlPcm.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// At 44100 Hz a buffer holds 11025 frames, so four full buffers cover about one second between
// refills at normal pitch.
constexpr double BUFFER_SECONDS = 0.25;
}

std::unique_ptr<OpenAlStream> OpenAlStream::Open(const std::string& path, bool floatFormat) {
  std::string error;
  std::unique_ptr<AudioStream> decoder = AudioStream::OpenOggVorbis(path, error);
  if (!decoder) {
    Log::Error("[Audio] Stream: " + path + ": " + error);
    return nullptr;
  }
  std::unique_ptr<OpenAlStream> stream(new OpenAlStream());
  stream->_decoder = std::move(decoder);
  stream->_floatFormat = floatFormat;
  alGenBuffers(4, stream->_buffers);
  return stream;
}

// OpenAL does not delete a buffer that is still queued on a source, so the source must be released
// with Stop first.
OpenAlStream::~OpenAlStream() { alDeleteBuffers(4, _buffers); }

int OpenAlStream::frequency() const { return _decoder->frequency(); }

bool OpenAlStream::Fill(unsigned buffer) {
  const int channels = _decoder->channels();
  const int outChannels = OpenAlChannelsFor(channels);
  const int want = static_cast<int>(BUFFER_SECONDS * _decoder->frequency());
  std::vector<float> decoded(static_cast<size_t>(want) * static_cast<size_t>(channels));
  int got = 0;
  // Taken before decoding, because _nextFrame may wrap to 0 while this buffer is being filled.
  const int64_t first = _nextFrame;
  while (got < want) {
    const int n = _decoder->Read(decoded.data() + static_cast<size_t>(got) * channels, want - got);
    if (n > 0) {
      got += n;
      _nextFrame += n;
      continue;
    }
    // The end (or damage): loop back, or stop filling.
    if (!_loop || n < 0 || !_decoder->Seek(0)) break;
    _nextFrame = 0;
    if (got == 0 && n < 0) break;
  }
  if (got == 0) return false;
  // Only the decoded frames are uploaded, so the last buffer of a one-shot may be shorter than the
  // rest.
  UploadToOpenAlBuffer(buffer, FoldForOpenAl(decoded.data(), got, channels), outChannels, _decoder->frequency(),
                       _floatFormat);
  // The caller must queue the buffer on the source right after this, or the two queues fall out of
  // step.
  _queued.emplace_back(buffer, first);
  return true;
}

void OpenAlStream::Unqueue(unsigned source) {
  // OpenAL rejects a change of AL_BUFFER on a playing source, hence the stop first; setting 0 then
  // releases the whole queue.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  _queued.clear();
}

void OpenAlStream::Play(unsigned source) {
  Unqueue(source);
  _decoder->Seek(_startFrame);
  _nextFrame = _startFrame;
  _ended = false;
  // Looping is done in Fill. A looping source would repeat its queue and not report buffers as
  // processed, so Refill would get none back.
  alSourcei(source, AL_LOOPING, AL_FALSE);
  for (unsigned buffer : _buffers) {
    if (!Fill(buffer)) break;
    ALuint b = buffer;
    alSourceQueueBuffers(source, 1, &b);
  }
  _playing = !_queued.empty();
  _ended = _queued.empty();
  if (_playing) alSourcePlay(source);
}

void OpenAlStream::Stop(unsigned source) {
  Unqueue(source);
  _playing = false;
  _startFrame = 0;
}

void OpenAlStream::Refill(unsigned source) {
  if (!_playing) return;
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    // A buffer's entry goes before Fill appends the new one, so the front stays the oldest buffer
    // on the source.
    if (!_queued.empty()) _queued.pop_front();
    if (!_ended && Fill(buffer)) {
      alSourceQueueBuffers(source, 1, &buffer);
    } else {
      _ended = true;
    }
  }
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) {
    if (_queued.empty() || _ended) {
      // The sound is over only once the last queued buffer has been taken back.
      if (_queued.empty()) _playing = false;
    } else {
      alSourcePlay(source);  // ran dry before the end: carry on
    }
  }
}

bool OpenAlStream::IsPlaying(unsigned source) const {
  if (!_playing) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) return state == AL_PLAYING;
  return !_ended;  // waiting for the next refill
}

double OpenAlStream::Offset(unsigned source) const {
  if (!_playing || _queued.empty()) return static_cast<double>(_startFrame) / _decoder->frequency();
  ALint sample = 0;
  alGetSourcei(source, AL_SAMPLE_OFFSET, &sample);
  // The sample offset counts from the oldest queued buffer, and the remainder handles a loop
  // inside the queue: in a sound of 100000 frames, first frame 90000 plus offset 15000 gives frame
  // 5000.
  const int64_t frame = (_queued.front().second + sample) % std::max<int64_t>(_decoder->frames(), 1);
  return static_cast<double>(frame) / _decoder->frequency();
}

void OpenAlStream::SetOffset(unsigned source, double seconds) {
  const double length = static_cast<double>(_decoder->frames()) / _decoder->frequency();
  // Written as a negation so that NaN is refused too.
  if (!(seconds >= 0) || seconds >= length) return;  // past the end: the position stays
  _startFrame = static_cast<int64_t>(seconds * _decoder->frequency());
  if (_playing) Play(source);
}

}  // namespace engine
