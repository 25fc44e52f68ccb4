#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/OpenAlStream.h"

namespace engine {

// Sound through OpenAL Soft: the default output device, or the loopback
// device whose output the program renders itself (tests, benchmarks).
// Every voice is placed relative to the listener; distance and panning are
// worked out by the engine, so OpenAL only pans by direction.
class OpenAlBackend final : public IAudioBackend {
 public:
  ~OpenAlBackend() override;

  // nullptr (and an explanation in `error`) when the device cannot open.
  static std::unique_ptr<OpenAlBackend> OpenDefaultDevice(std::string& error);
  static std::unique_ptr<OpenAlBackend> OpenLoopback(int sampleRate, int channels, std::string& error);

  const char* Name() const override { return _loopback ? "loopback" : "device"; }
  int CreateVoice() override;
  void DestroyVoice(int voice) override;
  void SetClip(int voice, const AudioClip* clip) override;
  void Play(int voice) override;
  void Pause(int voice) override;
  void Stop(int voice) override;
  void Apply(int voice, const VoiceMix& mix) override;
  bool IsPlaying(int voice) const override;
  bool IsPaused(int voice) const override;
  double Offset(int voice) const override;
  void SetOffset(int voice, double seconds) override;
  void ForgetClip(int64_t clipId) override;
  void Advance(double seconds) override;
  bool Render(float* out, int frames) override;
  int SampleRate() const override { return _sampleRate; }
  int Channels() const override { return _channels; }

 private:
  // The source properties last handed to OpenAL. Every property set makes
  // OpenAL copy the source's whole parameter block for the mixer, so a
  // frame sets only what changed; unknown (`applied` false) until the first
  // mix and again after a clip change (a stream sets looping itself).
  struct AppliedMix {
    bool applied = false;
    float gain = 0;
    float pitch = 0;
    bool loop = false;
    float position[3] = {0, 0, 0};
  };
  struct Voice {
    unsigned source = 0;
    int64_t clipId = 0;
    std::unique_ptr<OpenAlStream> stream;  // for a streamed clip
    AppliedMix last;
  };
  OpenAlBackend() = default;
  bool MakeContext(const int* attributes, std::string& error);
  unsigned BufferFor(const AudioClip& clip);
  int State(int voice) const;
  void RefillStreams();

  void* _device = nullptr;   // ALCdevice
  void* _context = nullptr;  // ALCcontext
  bool _loopback = false;
  bool _floatFormat = false;
  int _sampleRate = 48000;
  int _channels = 2;
  std::unordered_map<int, Voice> _voices;
  std::unordered_map<int64_t, unsigned> _buffers;
  int _nextId = 1;
};

}  // namespace engine
