#pragma once

#include <cstdint>
#include <string>

namespace engine {

class AudioListener;
class AudioSource;
class IAudioBackend;

// Where sound goes.
enum class AudioOutput {
  None,      // nothing opened yet: the default device opens when sound is first needed
  Device,    // the system's default output device
  Loopback,  // rendered on request by the program (tests, benchmarks)
  Silent,    // no device: everything runs, nothing is heard
};

// The engine's sound output and its per-frame step, which hands every
// source's loudness, pitch and direction to the output after the frame's
// late updates and end-of-frame routines (so followed listeners are in
// place). With no device the application runs on silently and says so once.
class AudioEngine {
 public:
  // Opens the loopback device (float samples); replaces any output. False,
  // with the output left silent, when it cannot open.
  static bool OpenLoopback(int sampleRate = 48000, int channels = 2);
  // Renders the next `frames` frames (interleaved) from the loopback device.
  static bool RenderLoopback(float* interleaved, int frames);
  // Drops the output for silence (voices still keep time).
  static void UseSilentOutput();
  static AudioOutput output();
  // Changes whenever the output is replaced, so voices of an old output
  // are known to be gone.
  static unsigned outputGeneration();
  static int outputSampleRate();
  static int outputChannels();

  // The per-frame step; the frame loop runs it, tests may call it directly.
  static void Update();
  static void Reset();

  // For sources, listeners and clips.
  static IAudioBackend& Backend();
  static void Register(AudioSource* source);
  static void Unregister(AudioSource* source);
  static void SetListener(AudioListener* listener);
  static void ClearListener(AudioListener* listener);
  static AudioListener* listener();
  static void ForgetClip(int64_t clipId);
};

}  // namespace engine
