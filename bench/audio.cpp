// Sound mixing cost: 32 one-shot and 16 looping voices, mixed by OpenAL Soft
// through the loopback device at 48 kHz, one frame's worth of samples at a
// time, with the engine handing every voice its loudness, pitch and place.
#include <benchmark/benchmark.h>

#include <string>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/support/BenchGoal.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFramesPerTick = kRate / 60;  // one 60 Hz frame of audio
constexpr int kOneShots = 32;
constexpr int kLoops = 16;
const char* const GOAL = "audio_mix_cpu";
// Whether any run had the loopback device, and whether any run went without.
bool gLoopbackOpened = false;
bool gLoopbackMissing = false;

engine::AudioClip* Tone(float frequency, float seconds) {
  std::vector<float> samples(static_cast<size_t>(seconds * 22050));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.2f * std::sin(2 * std::numbers::pi_v<float> * frequency * static_cast<float>(i) / 22050);
  return engine::AudioClip::Create("tone", std::move(samples), 1, 22050);
}

struct Scene {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  std::vector<engine::AudioSource*> oneShots, loops;
  std::vector<float> out = std::vector<float>(kFramesPerTick * 2);
  int tick = 0;

  // The baseline loops every voice, so that as many sound as in the
  // measured case without the engine restarting any.
  explicit Scene(bool loopEverything) {
    engine::ResetEngine();
    engine::Time::SetClock(clock);
    if (engine::AudioEngine::OpenLoopback(kRate, 2)) {
      gLoopbackOpened = true;
    } else {
      gLoopbackMissing = true;
      std::fprintf(stderr, "no loopback device\n");
    }
    engine::AudioMixer* mixer = engine::AudioMixer::Create(
        "Mixer", {{"Master", "", "MasterVolume"}, {"SFXMaster", "Master", "SFXMaster"},
                  {"SFXGUI", "SFXMaster", "SFXGUIVolume"}, {"SFXGame", "SFXMaster", "SFXGameVolume"}});
    engine::GameObject::Create("Listener")->AddComponent<engine::AudioListener>();
    for (int i = 0; i < kOneShots + kLoops; ++i) {
      const bool loop = i >= kOneShots;
      auto* s = engine::GameObject::Create("Voice")->AddComponent<engine::AudioSource>();
      s->SetPlayOnAwake(false);
      s->SetClip(Tone(200.0f + 17.0f * static_cast<float>(i), loop ? 1.0f : 0.3f + 0.01f * static_cast<float>(i)));
      s->SetLoop(loop || loopEverything);
      s->SetSpatialBlend(loop ? 1.0f : 0.0f);
      s->SetPitch(0.9f + 0.01f * static_cast<float>(i % 20));
      s->SetOutputAudioMixerGroup(mixer->FindGroup(loop ? "SFXGame" : "SFXGUI"));
      s->transform()->SetPosition(engine::Vector3(static_cast<float>(i % 7) - 3, 0, static_cast<float>(i % 5)));
      s->Play();
      (loop ? loops : oneShots).push_back(s);
    }
  }
  ~Scene() { engine::ResetEngine(); }

  // The per-frame work: restart finished one-shots, move the looping voices,
  // hand everything to the output, mix one frame of sound.
  void Tick(bool engineWork) {
    if (engineWork) {
      ++tick;
      for (engine::AudioSource* s : oneShots)
        if (!s->isPlaying()) s->Play();
      for (size_t i = 0; i < loops.size(); ++i)
        loops[i]->transform()->SetPosition(
            engine::Vector3(std::sin(0.05f * static_cast<float>(tick + static_cast<int>(i))) * 5, 0, 2));
      engine::AudioEngine::Update();
    }
    engine::AudioEngine::RenderLoopback(out.data(), kFramesPerTick);
    benchmark::DoNotOptimize(out.data());
  }
};

// The engine's per-frame work plus OpenAL Soft mixing the 48 voices.
void BM_MixFrameWithEngine(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) scene.Tick(true);
}
BENCHMARK(BM_MixFrameWithEngine)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: the same 48 voices mixed with no engine work between frames.
void BM_MixFrameOnly(benchmark::State& state) {
  Scene scene(true);
  for (auto _ : state) scene.Tick(false);
}
BENCHMARK(BM_MixFrameOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {GOAL})) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const std::string bound = "< 5%";
  const auto withEngine = reporter.cpuMedians.find("BM_MixFrameWithEngine");
  const auto mixOnly = reporter.cpuMedians.find("BM_MixFrameOnly");
  if (!gLoopbackOpened || gLoopbackMissing) {
    bench::PrintNotMeasured(GOAL, bound, "no loopback device");
    return 0;
  }
  if (withEngine == reporter.cpuMedians.end() || mixOnly == reporter.cpuMedians.end()) {
    bench::PrintNotMeasured(GOAL, bound);
    return 0;
  }
  const double frameUs = 1e6 * kFramesPerTick / kRate;  // medians are in microseconds
  const double percent = 100.0 * withEngine->second / frameUs;
  std::printf("mixing alone: %.2f %% of one core; engine work adds %.2f %%\n", 100.0 * mixOnly->second / frameUs,
              100.0 * (withEngine->second - mixOnly->second) / frameUs);
  bench::PrintGoal(GOAL, bench::Figure("%.2f %%", percent), bound, percent < 5.0);
  return 0;
}
