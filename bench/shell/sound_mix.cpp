// Mixing cost of the sound facade with 32 one-shots and 16 loops playing
// (the pools' per-frame and after-update work, the engine working out every
// voice's loudness, pitch and place and handing OpenAL what changed, OpenAL
// Soft mixing one 60 Hz frame on a loopback device)
// against 48 plain OpenAL sources on their own loopback device doing the
// same: the same clips, loops moving, finished one-shots restarted, one
// frame of sound rendered per tick. The ratio is the median over pairs of
// interleaved runs.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/support/BenchGoal.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "shell/sound/SoundFacade.h"
#include "shell/sound/SoundFacadePool.h"

namespace {

constexpr double GOAL_RATIO = 1.3;
constexpr int RATE = 48000;
constexpr int FRAMES_PER_TICK = RATE / 60;
constexpr int ONE_SHOTS = 32;
constexpr int LOOPS = 16;
constexpr int TICKS_PER_RUN = 30;
constexpr int PAIRS = 101;

std::vector<float> ToneSamples(int i, bool loop) {
  const float frequency = 200.0f + 17.0f * static_cast<float>(i);
  const float seconds = loop ? 1.0f : 0.3f + 0.01f * static_cast<float>(i);
  std::vector<float> samples(static_cast<size_t>(seconds * 22050));
  for (size_t k = 0; k < samples.size(); ++k)
    samples[k] = 0.2f * std::sin(2 * std::numbers::pi_v<float> * frequency * static_cast<float>(k) / 22050);
  return samples;
}

float LoopX(int tick, int i) { return std::sin(0.05f * static_cast<float>(tick + i)) * 5; }

struct FacadeScene {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  VeltoEngine::SoundFacade* facade = nullptr;
  std::vector<engine::Transform*> movers;
  std::vector<float> out = std::vector<float>(FRAMES_PER_TICK * 2);
  int tick = 0;

  FacadeScene() {
    engine::Time::SetClock(clock);
    engine::AudioEngine::OpenLoopback(RATE, 2);
    engine::AudioMixer* mixer = engine::AudioMixer::Create(
        "Mixer", {{"Master", "", "MasterVolume"}, {"MusicMaster", "Master", "MusicMasterVolume"},
                  {"Music1", "MusicMaster", "Music1Volume"}, {"Music2", "MusicMaster", "Music2Volume"},
                  {"SFXMaster", "Master", "SFXMaster"}, {"SFXGUI", "SFXMaster", "SFXGUIVolume"},
                  {"SFXGame", "SFXMaster", "SFXGameVolume"}});
    facade = engine::GameObject::Create("SoundFacade")->AddComponent<VeltoEngine::SoundFacade>();
    facade->SetMixer(mixer);
    facade->_saveLevels = false;
    for (int i = 0; i < ONE_SHOTS + LOOPS; ++i) {
      const bool loop = i >= ONE_SHOTS;
      VeltoEngine::SoundFacadeSoundEffectInfo info;
      info.soundGroupName = "G" + std::to_string(i);
      info.mixer = loop ? "SFXGame" : "SFXGUI";
      info.space = loop ? 1.0f : 0.0f;
      info.pitch = 0.9f + 0.01f * static_cast<float>(i % 20);
      info.SetClips({engine::AudioClip::Create("tone", ToneSamples(i, loop), 1, 22050)});
      facade->_soundEffectGroups.push_back(info);
    }
    for (int f = 0; f < 3 && !facade->_pInitialised(); ++f) Frame();
    for (int i = 0; i < ONE_SHOTS; ++i) PlayOneShot(i);
    for (int i = ONE_SHOTS; i < ONE_SHOTS + LOOPS; ++i) {
      engine::GameObject* mover = engine::GameObject::Create("Mover");
      movers.push_back(mover->transform());
      facade->PlayLoopingSFX("G" + std::to_string(i), mover->transform());
    }
  }
  void PlayOneShot(int i) {
    facade->PlayOneShotSFX("G" + std::to_string(i), 0.0f, [this, i](const VeltoEngine::SoundFacadeSoundEffectInfo&) {
      // Played again once the pool has taken the voice back.
      restart.push_back(i);
    });
  }
  void Frame() {
    clock->Advance(1.0 / 60.0);
    engine::Runtime::Get().RunFrame();
  }
  // The facade's frame work and the engine's hand-over to the output, as the
  // frame loop runs them, without the rest of the frame.
  void Tick() {
    ++tick;
    for (size_t i = 0; i < movers.size(); ++i) movers[i]->SetPosition({LoopX(tick, static_cast<int>(i)), 0, 2});
    facade->Update();
    facade->LateUpdate();
    engine::AudioEngine::Update();
    for (int i : restart) PlayOneShot(i);
    restart.clear();
    engine::AudioEngine::RenderLoopback(out.data(), FRAMES_PER_TICK);
    benchmark::DoNotOptimize(out.data());
  }
  std::vector<int> restart;
};

struct PlainScene {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  std::vector<ALuint> sources, buffers;
  std::vector<float> out = std::vector<float>(FRAMES_PER_TICK * 2);
  int tick = 0;
  bool ok = false;

  PlainScene() {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) return;
    device = open(nullptr);
    if (!device) return;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, RATE, 0};
    context = alcCreateContext(device, attributes);
    if (!context) return;
    ALCcontext* engineContext = alcGetCurrentContext();
    alcMakeContextCurrent(context);
    for (int i = 0; i < ONE_SHOTS + LOOPS; ++i) {
      const bool loop = i >= ONE_SHOTS;
      const std::vector<float> samples = ToneSamples(i, loop);
      ALuint buffer = 0, source = 0;
      alGenBuffers(1, &buffer);
      alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(float)), 22050);
      alGenSources(1, &source);
      alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
      alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(source, AL_PITCH, 0.9f + 0.01f * static_cast<float>(i % 20));
      alSourcePlay(source);
      buffers.push_back(buffer);
      sources.push_back(source);
    }
    alcMakeContextCurrent(engineContext);
    ok = true;
  }
  ~PlainScene() {
    if (!context) return;
    ALCcontext* engineContext = alcGetCurrentContext();
    alcMakeContextCurrent(context);
    alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
    alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    alcMakeContextCurrent(engineContext);
    alcDestroyContext(context);
    alcCloseDevice(device);
  }
  // Runs on its own context and gives the engine's back afterwards. The gain
  // never changes, so a plain program sets it once (OpenAL's default), as the
  // facade hands OpenAL only what changed.
  void Tick() {
    ++tick;
    ALCcontext* engineContext = alcGetCurrentContext();
    alcMakeContextCurrent(context);
    for (int i = 0; i < ONE_SHOTS; ++i) {
      ALint state = 0;
      alGetSourcei(sources[static_cast<size_t>(i)], AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) alSourcePlay(sources[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < LOOPS; ++i) {
      const ALuint s = sources[static_cast<size_t>(ONE_SHOTS + i)];
      alSource3f(s, AL_POSITION, LoopX(tick, i), 0, 2);
    }
    render(device, out.data(), FRAMES_PER_TICK);
    benchmark::DoNotOptimize(out.data());
    alcMakeContextCurrent(engineContext);
  }
};

FacadeScene* gFacade = nullptr;
PlainScene* gPlain = nullptr;
bench::Pairs gPairs;

// Pairs of runs of a few ticks each, the two sides back to back in
// alternating order: a neighbour's burst of load hits both alike, where the
// medians of separate repetitions let it land on one side only.
void BM_MixFramePairs(benchmark::State& state) {
  bench::RunPairs(
      state, gPairs,
      [] {
        return bench::SecondsOf([] {
          for (int i = 0; i < TICKS_PER_RUN; ++i) gFacade->Tick();
        });
      },
      [] {
        return bench::SecondsOf([] {
          for (int i = 0; i < TICKS_PER_RUN; ++i) gPlain->Tick();
        });
      });
}
BENCHMARK(BM_MixFramePairs)->UseManualTime()->Iterations(PAIRS)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"sound_mix"})) return 0;
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;
  engine::Log::SetEchoToStderr(false);
  auto facade = std::make_unique<FacadeScene>();
  auto plain = std::make_unique<PlainScene>();
  gFacade = facade.get();
  gPlain = plain.get();
  const bool measurable = plain->ok && engine::AudioEngine::output() == engine::AudioOutput::Loopback &&
                          facade->facade->_pOneShotPool()->_pUsedElementHead() + 1 == ONE_SHOTS &&
                          facade->facade->_pLoopingPool()->_pUsedElementHead() + 1 == LOOPS;
  if (!measurable) {
    std::printf("goal sound_mix: not measured, no loopback device or voices missing (goal <= %.1f) missed\n", GOAL_RATIO);
    return 0;
  }
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!gPairs.Empty())
    std::printf("sound mix frame, medians over %zu pairs: facade %.1f us, plain OpenAL %.1f us\n", gPairs.ratio.size(),
                bench::Median(gPairs.measured) / TICKS_PER_RUN * 1e6, bench::Median(gPairs.baseline) / TICKS_PER_RUN * 1e6);
  bench::PrintRatioGoal("sound_mix", gPairs, GOAL_RATIO);
  plain.reset();
  facade.reset();
  engine::ResetEngine();
  return 0;
}
