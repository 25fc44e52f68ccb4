/*
 * Plays the engine's voices through OpenAL sources, each found by a number handed out in
 * CreateVoice; a number that is not known is ignored or reads as stopped. An ordinary clip is
 * uploaded once into a buffer that its voices share, while a streamed clip gives each voice its
 * own OpenAlStream, which has to be refilled as it plays. A `clipId` of 0 marks a voice with
 * nothing to play. Apply remembers what it last sent, so any change of clip must reset that
 * record.
 */
#include "engine/audio/OpenAlBackend.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OpenAlPcm.h"

namespace engine {

namespace {
ALCdevice* Dev(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* Ctx(void* c) { return static_cast<ALCcontext*>(c); }
}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDefaultDevice(std::string& error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no audio output device could be opened";
    return nullptr;
  }
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
  // The backend owns the device from here on, so a failed MakeContext closes it through the
  // destructor.
  backend->_device = device;
  const ALCint attributes[] = {0};
  if (!backend->MakeContext(attributes, error)) return nullptr;
  ALCint rate = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  // The rate the device really runs at replaces the default, which stays when the query yields
  // nothing.
  if (rate > 0) backend->_sampleRate = rate;
  return backend;
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int sampleRate, int channels, std::string& error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "the OpenAL library has no loopback device";
    return nullptr;
  }
  // One channel is mono; every other count is rendered as stereo, and `_channels` below follows
  // the same rule.
  const ALCenum layout = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) {
    error = "the loopback device could not be opened";
    return nullptr;
  }
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
  backend->_device = device;
  backend->_loopback = true;
  backend->_sampleRate = sampleRate;
  backend->_channels = channels == 1 ? 1 : 2;
  if (!alcIsRenderFormatSupportedSOFT(device, sampleRate, layout, ALC_FLOAT_SOFT)) {
    error = "the loopback device cannot render float samples at " + std::to_string(sampleRate) + " Hz";
    return nullptr;
  }
  // No limiter and no HRTF, so what is rendered is exactly the mix.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, layout, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                               ALC_HRTF_SOFT, ALC_FALSE, 0};
  if (!backend->MakeContext(attributes, error)) return nullptr;
  return backend;
}

// Expects `_device` to be set. `_context` is stored only on success, so the destructor skips the
// OpenAL calls when there is no context.
bool OpenAlBackend::MakeContext(const int* attributes, std::string& error) {
  ALCcontext* context = alcCreateContext(Dev(_device), attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    error = "the OpenAL context could not be made";
    return false;
  }
  _context = context;
  // Distance is already part of the gain from ComputeSpatial; a distance model here would fade the
  // sound twice.
  alDistanceModel(AL_NONE);
  // Needs the current context set above, as al* queries go to that context.
  _floatFormat = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  alGetError();
  return true;
}

// The order matters: sources go before the buffers they use, since OpenAL refuses to delete an
// attached buffer, then the context, and the device last.
OpenAlBackend::~OpenAlBackend() {
  if (_context) {
    alcMakeContextCurrent(Ctx(_context));
    for (auto& [id, v] : _voices) {
      alSourceStop(v.source);
      if (v.stream) v.stream->Stop(v.source);
      v.stream.reset();
      alDeleteSources(1, &v.source);
    }
    for (auto& [id, buffer] : _buffers) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(_context));
  }
  if (_device) alcCloseDevice(Dev(_device));
}

int OpenAlBackend::CreateVoice() {
  // OpenAL holds an error until it is read, so an old one is cleared first; otherwise it would
  // look like a failure of alGenSources.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return -1;
  // Makes the position relative to the listener, so the mix direction can be used as it is.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  // Numbers count up from 1 and are not reused, so a destroyed voice's number cannot reach a later
  // voice.
  const int id = _nextId++;
  _voices[id] = Voice{source, 0};
  return id;
}

void OpenAlBackend::DestroyVoice(int voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  alSourceStop(it->second.source);
  if (it->second.stream) it->second.stream->Stop(it->second.source);
  it->second.stream.reset();
  alDeleteSources(1, &it->second.source);
  _voices.erase(it);
}

// Returns the buffer stored under the clip's instance id, or uploads it the first time. The
// samples are not read again until ForgetClip drops the entry. A failed upload returns 0 and is
// not stored, so the next SetClip tries again.
unsigned OpenAlBackend::BufferFor(const AudioClip& clip) {
  const int64_t id = clip.GetInstanceID();
  if (auto it = _buffers.find(id); it != _buffers.end()) return it->second;
  const int outChannels = OpenAlChannelsFor(clip.channels());
  const std::vector<float> pcm = FoldForOpenAl(clip.data().data(), clip.samples(), clip.channels());
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (!UploadToOpenAlBuffer(buffer, pcm, outChannels, clip.frequency(), _floatFormat)) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  _buffers[id] = buffer;
  return buffer;
}

void OpenAlBackend::SetClip(int voice, const AudioClip* clip) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.last = {};
  // OpenAL refuses to change the buffer of a playing or paused source, so it is stopped first.
  alSourceStop(it->second.source);
  if (it->second.stream) {
    it->second.stream->Stop(it->second.source);
    it->second.stream.reset();
  }
  if (clip && clip->isStreamed()) {
    // A source holding a static buffer cannot take queued ones, so it is detached before
    // streaming.
    alSourcei(it->second.source, AL_BUFFER, 0);
    it->second.stream = OpenAlStream::Open(clip->streamPath(), _floatFormat);
    it->second.clipId = it->second.stream ? clip->GetInstanceID() : 0;
    return;
  }
  // A null or empty clip, or a failed upload, gives 0: the voice is left without a buffer and Play
  // ignores it.
  const ALuint buffer = clip && clip->samples() > 0 ? BufferFor(*clip) : 0;
  alSourcei(it->second.source, AL_BUFFER, static_cast<ALint>(buffer));
  it->second.clipId = buffer ? clip->GetInstanceID() : 0;
}

void OpenAlBackend::Play(int voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end() || it->second.clipId == 0) return;
  Voice& v = it->second;
  if (v.stream) {
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // Only a paused stream resumes directly; in any other state the stream itself has to start the
    // source.
    if (state == AL_PAUSED) {
      alSourcePlay(v.source);  // resume where it paused
    } else {
      v.stream->Play(v.source);
    }
    return;
  }
  alSourcePlay(v.source);
}

void OpenAlBackend::Pause(int voice) {
  auto it = _voices.find(voice);
  if (it != _voices.end()) alSourcePause(it->second.source);
}

void OpenAlBackend::Stop(int voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  if (it->second.stream) {
    it->second.stream->Stop(it->second.source);
    return;
  }
  alSourceStop(it->second.source);
  // Rewinding puts the source back in its initial state, so the next Play begins at the start of
  // the clip.
  alSourceRewind(it->second.source);
}

// Sends only the properties that differ from the last mix, or all of them when `last.applied` is
// false. Exact float comparison is enough, since the aim is to skip repeated values.
void OpenAlBackend::Apply(int voice, const VoiceMix& mix) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  Voice& v = it->second;
  const ALuint s = v.source;
  AppliedMix& last = v.last;
  const bool all = !last.applied;
  const float gain = std::max(mix.gain, 0.0f);
  // OpenAL accepts only a pitch above zero, so a source pitch of 0 plays at 0.01, very slowly,
  // rather than standing still.
  const float pitch = std::clamp(mix.pitch, 0.01f, 8.0f);
  // OpenAL's frame is right-handed with -z ahead.
  const float position[3] = {mix.direction.x, mix.direction.y, -mix.direction.z};
  if (all || gain != last.gain) alSourcef(s, AL_GAIN, gain);
  if (all || pitch != last.pitch) alSourcef(s, AL_PITCH, pitch);
  if (v.stream) {
    v.stream->SetLoop(mix.loop);  // the stream loops itself
  } else if (all || mix.loop != last.loop) {
    alSourcei(s, AL_LOOPING, mix.loop ? AL_TRUE : AL_FALSE);
  }
  if (all || position[0] != last.position[0] || position[1] != last.position[1] || position[2] != last.position[2])
    alSource3f(s, AL_POSITION, position[0], position[1], position[2]);
  last.applied = true;
  last.gain = gain;
  last.pitch = pitch;
  last.loop = mix.loop;
  std::copy_n(position, 3, last.position);
}

// An unknown voice reads as stopped, which makes both IsPlaying and IsPaused false for it.
int OpenAlBackend::State(int voice) const {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return AL_STOPPED;
  ALint state = AL_STOPPED;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  return state;
}

bool OpenAlBackend::IsPlaying(int voice) const {
  auto it = _voices.find(voice);
  // The stream is asked because an OpenAL source that has used up its queued buffers reports
  // stopped even when more of the file is to come.
  if (it != _voices.end() && it->second.stream) return it->second.stream->IsPlaying(it->second.source);
  return State(voice) == AL_PLAYING;
}
bool OpenAlBackend::IsPaused(int voice) const { return State(voice) == AL_PAUSED; }

double OpenAlBackend::Offset(int voice) const {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return 0;
  if (it->second.stream) return it->second.stream->Offset(it->second.source);
  ALfloat seconds = 0;
  alGetSourcef(it->second.source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void OpenAlBackend::SetOffset(int voice, double seconds) {
  auto it = _voices.find(voice);
  if (it == _voices.end() || it->second.clipId == 0) return;
  if (it->second.stream) {
    it->second.stream->SetOffset(it->second.source, seconds);
    return;
  }
  alGetError();
  alSourcef(it->second.source, AL_SEC_OFFSET, static_cast<ALfloat>(std::max(seconds, 0.0)));
  alGetError();  // an offset past the end is refused; the position stays
}

// Has to release every use of the clip. Streams come first, because a streamed clip has no entry
// in `_buffers` and the lookup below returns early for it.
void OpenAlBackend::ForgetClip(int64_t clipId) {
  for (auto& [id, v] : _voices) {
    if (!v.stream || v.clipId != clipId) continue;
    v.stream->Stop(v.source);
    v.stream.reset();
    v.clipId = 0;
    v.last = {};
  }
  auto buffer = _buffers.find(clipId);
  if (buffer == _buffers.end()) return;
  for (auto& [id, v] : _voices) {
    if (v.clipId != clipId) continue;
    alSourceStop(v.source);
    // Detached from each voice before the deletion below, which OpenAL would refuse while a source
    // still holds the buffer.
    alSourcei(v.source, AL_BUFFER, 0);
    v.clipId = 0;
  }
  alDeleteBuffers(1, &buffer->second);
  _buffers.erase(buffer);
}

void OpenAlBackend::RefillStreams() {
  for (auto& [id, v] : _voices)
    if (v.stream) v.stream->Refill(v.source);
}

// The elapsed time is not needed: playback runs on the device's own clock, or through Render for
// the loopback, so only the streams need attention.
void OpenAlBackend::Advance(double) { RefillStreams(); }

// Works only for the loopback device; otherwise it returns false and leaves `out` untouched. `out`
// must hold frames * _channels floats.
bool OpenAlBackend::Render(float* out, int frames) {
  if (!_loopback || frames <= 0) return false;
  // In pieces shorter than a stream buffer, topping the streams up between
  // them, so a long render never runs a stream dry.
  constexpr int PIECE = 4096;
  // 10000 frames are rendered as 4096, 4096 and 1808; in stereo the second piece starts at float
  // 8192.
  for (int done = 0; done < frames; done += PIECE) {
    RefillStreams();
    alcRenderSamplesSOFT(Dev(_device), out + static_cast<size_t>(done) * _channels, std::min(PIECE, frames - done));
  }
  return true;
}

}  // namespace engine
