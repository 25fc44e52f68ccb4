#include <cmath>
#include <vector>

#include "AudioTestSupport.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

namespace {

using audiotest::Render;
using audiotest::Rms;
using audiotest::Sine;
using engine::AudioMixer;
using engine::AudioSource;
using engine::GameObject;
using engine::Vector3;

constexpr size_t SETTLE = 4800;  // frames to skip while gain changes ramp in

// What plays is measured on OpenAL Soft's loopback device.
class AudioMixTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(engine::AudioEngine::OpenLoopback(audiotest::RATE, 2));
    mixer = audiotest::GameMixer();
  }
  AudioSource* Source(engine::AudioClip* clip, const char* group, bool loop = true) {
    auto* s = GameObject::Create("Voice")->AddComponent<AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetClip(clip);
    s->SetLoop(loop);
    s->SetOutputAudioMixerGroup(mixer->FindGroup(group));
    return s;
  }
  // Lets the frame loop hand the new settings to the output, then measures.
  double LevelAfterChange(int channel = 0) {
    StepFrame();
    return Rms(Render(9600), channel, SETTLE);
  }
  AudioMixer* mixer = nullptr;
};

TEST_F(AudioMixTest, DecibelParametersScaleTheAmplitudeDownTheGroupTree) {
  AudioSource* s = Source(Sine(440, 1), "SFXGUI");
  s->Play();
  const double full = LevelAfterChange();
  ASSERT_GT(full, 0.05);

  struct Case {
    const char* parameter;
    float decibels;
    double ratio;
  };
  const Case cases[] = {{"SFXGUIVolume", -6.0206f, 0.5},
                        {"MasterVolume", -6.0206f, 0.25},  // both groups: a quarter
                        {"SFXMaster", -80.0f, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    ASSERT_TRUE(mixer->SetFloat(c.parameter, c.decibels));
    EXPECT_NEAR(LevelAfterChange() / full, c.ratio, 0.02);
  }
  // Another branch of the tree is untouched by the effects groups.
  mixer->ClearFloat("SFXMaster");
  mixer->ClearFloat("MasterVolume");
  mixer->ClearFloat("SFXGUIVolume");
  mixer->SetFloat("Music1Volume", -80);
  EXPECT_NEAR(LevelAfterChange() / full, 1.0, 0.02);
}

TEST_F(AudioMixTest, StoppedPausedAndMutedSourcesAreSilent) {
  AudioSource* s = Source(Sine(440, 1), "SFXGame");
  s->Play();
  ASSERT_GT(LevelAfterChange(), 0.05);

  s->SetMute(true);
  EXPECT_LT(LevelAfterChange(), 1e-4);
  s->SetMute(false);
  s->Pause();
  EXPECT_LT(LevelAfterChange(), 1e-4);
  EXPECT_FALSE(s->isPlaying());
  s->UnPause();
  EXPECT_GT(LevelAfterChange(), 0.05);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  const std::vector<float> after = Render(4800);
  EXPECT_LT(Rms(after, 0, 1200), 1e-4);
  EXPECT_LT(Rms(after, 1, 1200), 1e-4);
}

TEST_F(AudioMixTest, PitchTwoDoublesTheFrequency) {
  AudioSource* s = Source(Sine(300, 2), "SFXGame");
  s->Play();
  StepFrame();
  const int normal = audiotest::ZeroCrossings(Render(24000), 0, 2400);
  s->SetPitch(2);
  StepFrame();
  Render(2400);
  const int doubled = audiotest::ZeroCrossings(Render(24000), 0, 2400);
  EXPECT_NEAR(normal, 300 * 2 * (21600.0 / 48000), 4);
  EXPECT_NEAR(static_cast<double>(doubled) / normal, 2.0, 0.03);
}

TEST_F(AudioMixTest, ACrossFadeMovesTheEnergyFromOneTrackToTheOther) {
  AudioSource* one = Source(Sine(440, 1), "Music1");
  AudioSource* two = Source(Sine(660, 1), "Music2");
  mixer->SetFloat("Music2Volume", -80);
  one->Play();
  two->Play();
  StepFrame();
  Render(SETTLE);
  std::vector<double> level440, level660;
  // One second of frames; the fade runs linearly in decibels.
  for (int frame = 1; frame <= 60; ++frame) {
    const float p = frame / 60.0f;
    mixer->SetFloat("Music1Volume", -80.0f * p);
    mixer->SetFloat("Music2Volume", -80.0f * (1 - p));
    StepFrame();
    const std::vector<float> block = Render(audiotest::RATE / 60);
    level440.push_back(audiotest::ToneLevel(block, 0, 440));
    level660.push_back(audiotest::ToneLevel(block, 0, 660));
  }
  EXPECT_GT(level440.front(), 20 * level660.front());
  EXPECT_GT(level660.back(), 20 * level440.back());
  // Half way both are equally loud.
  EXPECT_NEAR(level440[29] / level660[29], 1.0, 0.35);
  EXPECT_TRUE(one->isPlaying() && two->isPlaying());
}

TEST_F(AudioMixTest, ThreeDimensionalSoundsArePlacedAroundTheListener) {
  GameObject* ears = GameObject::Create("Listener");
  ears->AddComponent<engine::AudioListener>();
  AudioSource* s = Source(Sine(440, 1), "SFXGame");
  s->SetSpatialBlend(1);
  s->SetMinDistance(1);
  s->transform()->SetPosition(Vector3(2, 0, 0));  // to the right
  s->Play();
  StepFrame();
  std::vector<float> near = Render(9600);
  EXPECT_GT(Rms(near, 1, SETTLE), 2 * Rms(near, 0, SETTLE));

  s->transform()->SetPosition(Vector3(4, 0, 0));  // twice as far: half as loud
  const double nearRight = Rms(near, 1, SETTLE);
  EXPECT_NEAR(LevelAfterChange(1) / nearRight, 0.5, 0.03);

  ears->transform()->SetRotation(engine::EulerDegrees(Vector3(0, 180, 0)));  // turned round
  StepFrame();
  std::vector<float> turned = Render(9600);
  EXPECT_GT(Rms(turned, 0, SETTLE), 2 * Rms(turned, 1, SETTLE));

  // The same source in 2D ignores distance and is panned by panStereo.
  s->SetSpatialBlend(0);
  s->SetPanStereo(-1);
  StepFrame();
  std::vector<float> flat = Render(9600);
  EXPECT_GT(Rms(flat, 0, SETTLE), 4 * Rms(flat, 1, SETTLE));
}

TEST_F(AudioMixTest, DelaysRunOnUnscaledTimeAndClipsEndByThemselves) {
  engine::Time::SetTimeScale(0);
  AudioSource* s = Source(Sine(440, 0.25f), "SFXGUI", false);
  s->PlayDelayed(0.5f);
  EXPECT_TRUE(s->isPlaying());
  StepFrames(3, 0.1);
  EXPECT_LT(Rms(Render(4800), 0), 1e-4);  // still waiting
  StepFrames(3, 0.1);
  EXPECT_GT(Rms(Render(4800), 0, 1200), 0.05);
  Render(9600);  // past the clip's end
  EXPECT_FALSE(s->isPlaying());

  // One-shots play beside the main clip and do not count as playing it.
  s->PlayOneShot(Sine(880, 0.1f));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_GT(audiotest::ToneLevel(Render(2400), 0, 880), 0.01);
  Render(4800);
  StepFrame();
  EXPECT_LT(Rms(Render(2400), 0), 1e-4);
}

TEST_F(AudioMixTest, ANewClipOnASoundingSourcePlaysFromTheNextPlay) {
  AudioSource* s = Source(Sine(440, 1, 0.5f, "low"), "SFXGame");
  s->Play();
  StepFrame();
  Render(SETTLE);
  s->SetClip(Sine(660, 1, 0.5f, "high"));
  EXPECT_EQ(s->clip()->GetName(), "high");
  StepFrame();
  std::vector<float> before = Render(4800);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(audiotest::ToneLevel(before, 0, 440), 10 * audiotest::ToneLevel(before, 0, 660));
  s->Play();
  StepFrame();
  Render(1200);
  std::vector<float> after = Render(4800);
  EXPECT_GT(audiotest::ToneLevel(after, 0, 660), 10 * audiotest::ToneLevel(after, 0, 440));
}

// Only what changed is handed to the output each frame: a volume or pitch
// set away and back again, and a source that stood still while another
// moved, are all heard as set.
TEST_F(AudioMixTest, SettingsChangedAndChangedBackAreHeardAsSet) {
  AudioSource* s = Source(Sine(440, 1), "SFXGame");
  s->Play();
  const double full = LevelAfterChange();
  ASSERT_GT(full, 0.05);
  struct Step {
    float volume;
    float pitch;
    double expectedLevel;  // of `full`
  } steps[] = {{0.25f, 1, 0.25}, {1, 1, 1}, {0.25f, 1, 0.25}, {0.25f, 2, 0.25}, {1, 1, 1}};
  for (const Step& step : steps) {
    s->SetVolume(step.volume);
    s->SetPitch(step.pitch);
    StepFrame();  // one frame with the new settings, then more with the same
    const double level = LevelAfterChange();
    EXPECT_NEAR(level / full, step.expectedLevel, 0.05) << step.volume << " " << step.pitch;
    const std::vector<float> block = Render(24000);
    const int crossings = audiotest::ZeroCrossings(block, 0, 2400);
    // 440 Hz crosses zero 880 times a second: 0.45 s of it about 396 times.
    EXPECT_NEAR(crossings, 396 * step.pitch, 25 * step.pitch) << step.volume << " " << step.pitch;
  }
}

TEST_F(AudioMixTest, DestroyingAPlayingClipOrSourceIsSafe) {
  engine::AudioClip* clip = Sine(440, 1);
  AudioSource* a = Source(clip, "SFXGame");
  AudioSource* b = Source(Sine(550, 1), "SFXGame");
  a->Play();
  b->Play();
  StepFrame();
  engine::ObjectTable::Get().Release(clip);
  engine::Destroy(b->gameObject());
  StepFrame();
  engine::ObjectTable::Get().CollectGarbage();
  EXPECT_LT(Rms(Render(9600), 0, SETTLE), 1e-4);
  EXPECT_FALSE(a->isPlaying());
  a->Play();  // the clip is gone: nothing plays, nothing breaks
  StepFrame();
  EXPECT_FALSE(a->isPlaying());
}

}  // namespace
