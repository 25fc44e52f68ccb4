#include <filesystem>
#include <fstream>

#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"

namespace {

using audiotest::Render;
using audiotest::Rms;
using engine::AudioClip;
using engine::AudioSource;

// The packaged theme (Ogg Vorbis) streamed through OpenAL Soft's loopback
// device while frames run.
class AudioStreamTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(engine::AudioEngine::OpenLoopback(audiotest::RATE, 2));
    theme = AudioClip::Load("MAIN_THEME");
    ASSERT_NE(theme, nullptr);
  }
  AudioSource* Source(bool loop) {
    auto* s = engine::GameObject::Create("Music")->AddComponent<AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetClip(theme);
    s->SetLoop(loop);
    return s;
  }
  // One 60 Hz frame of game and of sound.
  std::vector<float> Frame() {
    StepFrame();
    return Render(audiotest::RATE / 60);
  }
  AudioClip* theme = nullptr;
};

TEST_F(AudioStreamTest, TheThemeIsStreamedNotDecodedWhole) {
  EXPECT_TRUE(theme->isStreamed());
  EXPECT_TRUE(theme->data().empty());
  EXPECT_EQ(theme->channels(), 2);
  EXPECT_EQ(theme->frequency(), 44100);
  EXPECT_GT(theme->length(), 60.0f);
  EXPECT_LT(theme->length(), 80.0f);
  EXPECT_EQ(AudioClip::Load("MAIN_THEME"), theme);
}

TEST_F(AudioStreamTest, PlaysWithoutGapsAcrossFramesAndLongRenders) {
  AudioSource* s = Source(false);
  s->Play();
  std::vector<float> second;
  for (int i = 0; i < 60; ++i) {
    const auto frame = Frame();
    second.insert(second.end(), frame.begin(), frame.end());
  }
  EXPECT_TRUE(s->isPlaying());
  // No 50 ms window of the first second is silent.
  for (size_t from = 0; from + 2400 <= second.size() / 2; from += 2400) {
    const std::vector<float> window(second.begin() + static_cast<long>(from * 2), second.begin() + static_cast<long>((from + 2400) * 2));
    EXPECT_GT(Rms(window, 0), 0.003) << "window at frame " << from;
  }
  // A render far longer than the queued buffers still hears music at its end.
  const auto longRender = Render(audiotest::RATE * 3);
  EXPECT_GT(Rms(longRender, 0, audiotest::RATE * 3 - 4800), 0.003);
  EXPECT_NEAR(s->time(), 4.0f, 0.1f);
}

TEST_F(AudioStreamTest, SeeksEndsAndLoops) {
  const float length = theme->length();
  AudioSource* once = Source(false);
  once->Play();
  once->SetTime(length - 0.2f);
  EXPECT_NEAR(once->time(), length - 0.2f, 0.05f);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_FALSE(once->isPlaying()) << "a one-shot ends at the end of the file";

  AudioSource* looped = Source(true);
  looped->Play();
  looped->SetTime(length - 0.2f);
  std::vector<float> heard;
  for (int i = 0; i < 40; ++i) {
    const auto frame = Frame();
    heard.insert(heard.end(), frame.begin(), frame.end());
  }
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_LT(looped->time(), 0.6f) << "back at the start";
  EXPECT_GT(Rms(heard, 0, heard.size() / 2 - 4800), 0.003);
}

TEST_F(AudioStreamTest, ADamagedFileIsRefusedWithItsName) {
  const auto folder = dataFolder() / "content";
  std::filesystem::create_directories(folder / "sounds");
  std::ofstream(folder / "sounds" / "BROKEN.ogg") << "OggS but not really a vorbis stream at all";
  engine::Paths::SetContentPath(folder.string());
  EXPECT_EQ(AudioClip::Load("BROKEN"), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "BROKEN.ogg"));
}

// A stream loops by itself and keeps the source's own looping off; the same
// voice given a plain clip afterwards must loop through OpenAL again.
TEST_F(AudioStreamTest, AVoiceGivenAPlainClipAfterAStreamLoopsIt) {
  AudioSource* s = Source(true);
  s->Play();
  for (int i = 0; i < 5; ++i) Frame();
  s->SetClip(audiotest::Sine(440, 0.1f, 0.5f, "short"));
  s->Play();
  std::vector<float> later;
  for (int i = 0; i < 30; ++i) {
    const auto frame = Frame();
    if (i >= 15) later.insert(later.end(), frame.begin(), frame.end());  // well past the clip's 0.1 s
  }
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(audiotest::ToneLevel(later, 0, 440), 0.05);
}

}  // namespace
