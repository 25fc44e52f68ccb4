/*
 * Keeps the single sound output and the lists of sources and listeners that use it. Backend()
 * opens an output when one is first needed, falling back to silence, and replacing the output
 * raises a generation number so that holders of old voice ids can tell they are stale. Update then
 * advances the output's clock and passes the current listener's pose to every live source. Clips
 * and sources may outlive this state at exit, so the calls their teardown makes check a flag
 * first.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
constexpr const char* LOG_TAG = "[Audio] ";
// "silent" keeps the application from opening a sound device at all.
constexpr const char* OUTPUT_VARIABLE = "WAREHOUSE_AUDIO_OUTPUT";

// Set once the state below is gone at process exit, so that engine objects
// destroyed later (clips, sources) leave it alone.
bool sStateGone = false;

// The backend is destroyed before the flag is raised. The flag is a plain bool outside the struct,
// so it can still be read after this object is gone.
struct EngineState {
  ~EngineState() {
    backend.reset();
    sStateGone = true;
  }
  std::unique_ptr<IAudioBackend> backend;
  AudioOutput output = AudioOutput::None;
  unsigned generation = 1;
  bool toldSilent = false;
  std::vector<Ref<AudioSource>> sources;
  std::vector<Ref<AudioListener>> listeners;  // the last is in use
};

EngineState& State() {
  static EngineState state;
  return state;
}

// Every replacement of the output passes through here, which keeps the backend, its kind and the
// generation in step.
void Install(std::unique_ptr<IAudioBackend> backend, AudioOutput output) {
  EngineState& s = State();
  s.backend = std::move(backend);
  s.output = output;
  ++s.generation;  // voices of the old output are gone
}

void GoSilent(const std::string& why) {
  EngineState& s = State();
  Install(std::make_unique<SilentAudioBackend>(), AudioOutput::Silent);
  // The reason is logged once; later fallbacks stay quiet until Reset clears the flag.
  if (!s.toldSilent) {
    s.toldSilent = true;
    Log::Info(std::string(LOG_TAG) + why + "; running without sound");
  }
}
}  // namespace

unsigned AudioEngine::outputGeneration() { return State().generation; }

bool AudioEngine::OpenLoopback(int sampleRate, int channels) {
  State().backend.reset();  // one OpenAL context at a time
  std::string error;
  auto backend = OpenAlBackend::OpenLoopback(sampleRate, channels, error);
  if (!backend) {
    GoSilent(error);
    return false;
  }
  Install(std::move(backend), AudioOutput::Loopback);
  return true;
}

bool AudioEngine::RenderLoopback(float* interleaved, int frames) {
  EngineState& s = State();
  // The kind is checked first, so a device or silent output returns false without being asked to
  // render.
  return s.output == AudioOutput::Loopback && s.backend && s.backend->Render(interleaved, frames);
}

void AudioEngine::UseSilentOutput() {
  State().backend.reset();
  Install(std::make_unique<SilentAudioBackend>(), AudioOutput::Silent);
}

// Reports the current kind without opening a device, unlike Backend().
AudioOutput AudioEngine::output() { return sStateGone ? AudioOutput::None : State().output; }
int AudioEngine::outputSampleRate() { return State().backend ? State().backend->SampleRate() : 0; }
int AudioEngine::outputChannels() { return State().backend ? State().backend->Channels() : 0; }

// Opens the output on first use: silence if the environment variable says so, else the default
// device, else silence. One of these always installs a backend, so the reference is valid, but
// only until the output is replaced or reset.
IAudioBackend& AudioEngine::Backend() {
  EngineState& s = State();
  if (!s.backend) {
      const char* wanted = std::getenv(OUTPUT_VARIABLE);
    if (wanted && std::strcmp(wanted, "silent") == 0) {
      GoSilent(std::string(OUTPUT_VARIABLE) + " asks for silence");
    } else {
      std::string error;
      if (auto device = OpenAlBackend::OpenDefaultDevice(error))
        Install(std::move(device), AudioOutput::Device);
      else
        GoSilent(error);
    }
  }
  return *s.backend;
}

void AudioEngine::Register(AudioSource* source) {
  auto& list = State().sources;
  // A source that registers twice is kept once, so Update steps it once per frame.
  if (std::find(list.begin(), list.end(), Ref<AudioSource>(source)) == list.end()) list.emplace_back(source);
}

void AudioEngine::Unregister(AudioSource* source) {
  if (!sStateGone) std::erase(State().sources, Ref<AudioSource>(source));
}

void AudioEngine::SetListener(AudioListener* listener) {
  auto& list = State().listeners;
  // Removing the listener before appending it moves a re-enabled one to the end: A, B becomes B, A
  // when A is enabled again.
  std::erase(list, Ref<AudioListener>(listener));
  // Destroyed listeners go before the check below, so the warning counts only others that still
  // exist.
  std::erase_if(list, [](const Ref<AudioListener>& l) { return !l; });
  if (!list.empty())
    Log::Warning(std::string(LOG_TAG) + "More than one audio listener is enabled; the newest one is used");
  list.emplace_back(listener);
}

void AudioEngine::ClearListener(AudioListener* listener) { std::erase(State().listeners, Ref<AudioListener>(listener)); }

// Searches from newest to oldest and skips destroyed or inactive listeners, so an older one takes
// over when the newest is inactive.
AudioListener* AudioEngine::listener() {
  auto& list = State().listeners;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (AudioListener* l = it->Get(); l && l->isActiveAndEnabled()) return l;
  return nullptr;
}

void AudioEngine::ForgetClip(int64_t clipId) {
  // Uses the backend directly, since Backend() would open a device just to forget a clip.
  if (!sStateGone && State().backend) State().backend->ForgetClip(clipId);
}

void AudioEngine::Update() {
  EngineState& s = State();
  if (!s.backend) return;  // nothing has asked for sound yet
  const float dt = Time::unscaledDeltaTime();
  // Time moves before the sources are stepped, so they see this frame's play positions on the
  // silent output.
  s.backend->Advance(dt);
  // Without a listener, sound is heard from the world origin with no rotation.
  Vector3 position(0, 0, 0);
  Quaternion rotation = IdentityRotation();
  if (AudioListener* l = listener()) {
    position = l->transform()->position();
    rotation = l->transform()->rotation();
  }
  // The loop runs over a copy, so a source that registers or unregisters during its update cannot
  // invalidate the iteration.
  const std::vector<Ref<AudioSource>> sources = s.sources;
  for (const Ref<AudioSource>& ref : sources)
    if (AudioSource* src = ref.Get()) src->UpdateOutput(position, rotation, dt);
  std::erase_if(s.sources, [](const Ref<AudioSource>& r) { return !r; });
}

void AudioEngine::Reset() {
  EngineState& s = State();
  s.sources.clear();
  s.listeners.clear();
  s.backend.reset();
  s.output = AudioOutput::None;
  // The generation is raised, not set back to 1, so a number remembered from before the reset
  // cannot match a new output.
  ++s.generation;
  s.toldSilent = false;
}

ENGINE_STATIC_RESET("engine.AudioEngine", [] { AudioEngine::Reset(); });

}  // namespace engine
