/*
 * Checks the audio code that needs no audible output: WAV decoding and encoding, clip loading by
 * name, mixer parameters and the silent fallback. The helper Wav builds small files in memory, so
 * a test can state both the bytes and the samples or refusal they must lead to. Decoding goes from
 * bytes to a PcmData of floats, with an error string filled when it is refused; the mixer test
 * goes from JSON to groups and then to decibel values and gains. The last test steps frames by
 * hand to show that playback time moves on without a device.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::PcmData;

// Builds a WAV file byte by byte, with an optional LIST chunk ahead of the format chunk. A
// negative dataSizeField writes the true length of data; zero or more writes that number instead,
// so the header can promise more than the file holds.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, bool junkChunk = false, int64_t dataSizeField = -1) {
  std::vector<uint8_t> b;
  // Low byte first, as RIFF requires. The parameter is wider than 16 bits so that put32 and the
  // products below can be passed in; higher bits are dropped.
  auto put16 = [&](uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size stays zero. Files built here must still decode, so the decoder has to walk the
  // chunks without relying on this field.
  put32(0);
  tag("WAVE");
  if (junkChunk) {
    tag("LIST");
    // RIFF pads chunks to an even length without counting the pad, so 3 is declared and 4 bytes
    // follow. A reader that skips only 3 would look for the next tag one byte early and miss the
    // format chunk.
    put32(3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size, padded
  }
  tag("fmt ");
  // The extensible header is 40 bytes long: the 16 common ones, a 2-byte extension size and the 22
  // extension bytes written further down. The real sample format then sits in the sub-format, not
  // in this first field.
  if (format == 0xFFFE) {
    put32(40);
    put16(format);
  } else {
    put32(16);
    put16(format);
  }
  put16(channels);
  put32(rate);
  put32(rate * channels * bits / 8);
  put16(channels * bits / 8);
  put16(bits);
  if (format == 0xFFFE) {
    put16(22);
    put16(bits);
    put32(3);
    put16(1);  // sub-format: integer PCM
    for (int i = 0; i < 14; ++i) b.push_back(0);
  }
  tag("data");
  // May exceed what follows: the case with 400 here has only 3 bytes of data behind it.
  put32(dataSizeField >= 0 ? uint32_t(dataSizeField) : uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

class AudioDataTest : public engine::testing::EngineTest {};

// The packaged sounds were written by Python's standard wave module.
TEST_F(AudioDataTest, PackagedSoundsLoadByName) {
  AudioClip* pop = AudioClip::Load("POP");
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->channels(), 1);
  EXPECT_EQ(pop->frequency(), 22050);
  EXPECT_EQ(pop->samples(), 2205);
  // 2205 samples at 22050 per second last 0.1 s, a length the silent playback test relies on.
  EXPECT_NEAR(pop->length(), 0.1f, 1e-4f);
  EXPECT_EQ(AudioClip::Load("POP"), pop);  // loaded once
  for (const char* name : {"BUTTON_PRESS", "LEVEL_COMPLETE", "BOX_SELECT", "WHOOSH", "GAMEOVER", "STAR_1", "STAR_2",
                           "STAR_3", "FORKLIFT_ENGINE_START", "FORKLIFT_ENGINE", "FORKLIFT_SPIN", "FORKLIFT_COLLISION",
                           "SHELF_COLLAPSE", "IMPACT", "EXPLOSION", "MAIN_THEME"})
    EXPECT_NE(AudioClip::Load(name), nullptr) << name;
}

// Covers climbing out of the folder, an absolute path, an empty name, a backslash and a control
// character. "../sounds/POP" leads back to a sound that exists, so a null there shows that the
// name itself was refused and not that a file was missing.
TEST_F(AudioDataTest, NamesThatCouldLeaveTheSoundsFolderAreRefused) {
  for (const char* name : {"../sounds/POP", "/etc/passwd", "a/../../b", "", "bad\\name", "x\ny"}) {
    EXPECT_EQ(AudioClip::Load(name), nullptr) << name;
  }
  EXPECT_TRUE(log().Contains("refused sound name"));
  // A well-formed name with no file behind it also gives null, but the log then names the file
  // that was looked for.
  EXPECT_EQ(AudioClip::Load("NO_SUCH_SOUND"), nullptr);
  EXPECT_TRUE(log().Contains("NO_SUCH_SOUND.wav"));
}

TEST_F(AudioDataTest, WaveFormatsDecode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int channels;
    std::vector<float> samples;
  };
  float f = 0.25f;
  // Two 32-bit floats are copied in as raw bytes, so the decoder must return exactly these values
  // without scaling.
  std::vector<uint8_t> floatBytes(8);
  std::memcpy(floatBytes.data(), &f, 4);
  f = -1.0f;
  std::memcpy(floatBytes.data() + 4, &f, 4);
  // Integers are scaled by half their range: 0x4000 is 16384, and 16384 / 32768 gives 0.5. 8-bit
  // data is unsigned around 128, so 0xC0 gives (192 - 128) / 128 = 0.5 and 0x00 gives -1. In the
  // last case three bytes hold one whole 16-bit sample; the odd byte is dropped and the file still
  // loads.
  const Case cases[] = {
      {"16-bit", Wav(1, 1, 8000, 16, {0x00, 0x40, 0x00, 0xC0}), 1, {0.5f, -0.5f}},
      {"8-bit", Wav(1, 1, 8000, 8, {0x80, 0xC0, 0x00}), 1, {0.0f, 0.5f, -1.0f}},
      {"24-bit stereo", Wav(1, 2, 44100, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), 2, {0.5f, -0.5f}},
      {"float", Wav(3, 1, 48000, 32, floatBytes), 1, {0.25f, -1.0f}},
      {"extensible", Wav(0xFFFE, 1, 8000, 16, {0xFF, 0x7F}), 1, {32767 / 32768.0f}},
      {"padded odd chunk before fmt", Wav(1, 1, 8000, 16, {0x00, 0x40}, true), 1, {0.5f}},
      {"data shorter than its size field", Wav(1, 1, 8000, 16, {0x00, 0x40, 0x00}, false, 400), 1, {0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PcmData pcm;
    std::string error;
    ASSERT_TRUE(engine::DecodeWav(c.bytes, pcm, error)) << error;
    EXPECT_EQ(pcm.channels, c.channels);
    // Must stop the test on a mismatch, as the loop below indexes both vectors by the expected
    // size.
    ASSERT_EQ(pcm.samples.size(), c.samples.size());
    for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(pcm.samples[i], c.samples[i], 1e-6f);
  }
}

// The reason is matched as a fragment of the message, so wording around it may change but these
// fragments may not.
TEST_F(AudioDataTest, DamagedWavesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> noFmt = Wav(1, 1, 8000, 16, {0, 0});
  // Offset 12 is the first chunk's tag, after "RIFF", the size and "WAVE". The new tag has the
  // same length, so the chunk is skipped as unknown and the data chunk is met without a format.
  std::memcpy(noFmt.data() + 12, "fmx ", 4);
  std::vector<uint8_t> fmtPastEnd = Wav(1, 1, 8000, 16, {});
  // The format body starts at byte 20 and needs 16 bytes, up to 36. Cutting at 30 leaves 10 of
  // them.
  fmtPastEnd.resize(30);
  // Where several things are off, the reason tells which check comes first: two data bytes are
  // less than one nine-channel frame of 18, yet the channel count must be named.
  const Case cases[] = {
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF/WAVE"},
      {"empty", {}, "not a RIFF/WAVE"},
      {"no format chunk", noFmt, "no format chunk"},
      {"format chunk cut short", fmtPastEnd, "past the end"},
      {"nine channels", Wav(1, 9, 8000, 16, {0, 0}), "channel count"},
      {"silly rate", Wav(1, 1, 5, 16, {0, 0}), "sample rate"},
      {"12-bit", Wav(1, 1, 8000, 12, {0, 0}), "sample format"},
      {"compressed", Wav(2, 1, 8000, 16, {0, 0}), "sample format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PcmData pcm;
    std::string error;
    EXPECT_FALSE(engine::DecodeWav(c.bytes, pcm, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Three stereo frames. Values above 1 are clamped and NaN becomes silence, which is why 2.0 comes
// back as 1 and the last sample as 0. The tolerance leaves room for 16-bit steps of about 0.00003.
TEST_F(AudioDataTest, EncodingRoundTrips) {
  PcmData pcm{2, 22050, {0.0f, 0.5f, -0.5f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()}};
  PcmData back;
  std::string error;
  ASSERT_TRUE(engine::DecodeWav(engine::EncodeWav16(pcm), back, error));
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.sampleRate, 22050);
  const std::vector<float> expected = {0.0f, 0.5f, -0.5f, 1.0f, 1.0f, 0.0f};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(back.samples[i], expected[i], 1e-4f);
}

TEST_F(AudioDataTest, MixerParametersAndJson) {
  // The last three entries are odd on purpose: an unknown parent, a name that is a number and a
  // volume that is text. Loading must carry on and still return a usable mixer, with Stray hung
  // under the master group.
  const auto json = nlohmann::json::parse(R"({"name": "Main", "groups": [
    {"name": "Master", "exposedVolume": "MasterVolume"},
    {"name": "SFXMaster", "parent": "Master", "exposedVolume": "SFXMaster", "volume": -6},
    {"name": "SFXGUI", "parent": "SFXMaster", "exposedVolume": "SFXGUIVolume"},
    {"name": "Stray", "parent": "Nowhere"},
    {"name": 5}, {"name": "Odd", "volume": "loud"}]})");
  std::vector<std::string> errors;
  AudioMixer* m = AudioMixer::FromJson(json, errors);
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(m->GetName(), "Main");
  EXPECT_EQ(m->FindGroup("Stray")->parent(), m->master());
  EXPECT_EQ(m->ExposedParameters(), (std::vector<std::string>{"MasterVolume", "SFXMaster", "SFXGUIVolume"}));

  float db = 1;
  ASSERT_TRUE(m->GetFloat("SFXMaster", db));
  EXPECT_FLOAT_EQ(db, -6);
  // Gains multiply up the parents. Only SFXMaster is away from 0 dB here, so the result is
  // 10^(-6/20) = 0.5012.
  EXPECT_NEAR(m->FindGroup("SFXGUI")->EffectiveGain(), 0.5012f, 1e-3f);
  EXPECT_TRUE(m->SetFloat("SFXMaster", -200));
  m->GetFloat("SFXMaster", db);
  EXPECT_FLOAT_EQ(db, -80);  // kept to the mixer's range
  // The bottom of the range counts as true silence: the formula alone would give 0.0001.
  EXPECT_FLOAT_EQ(m->FindGroup("SFXGUI")->EffectiveGain(), 0.0f);
  EXPECT_FALSE(m->SetFloat("SFXMaster", std::numeric_limits<float>::quiet_NaN()));
  // Clearing goes back to the -6 loaded from the JSON, not to 0 dB.
  EXPECT_TRUE(m->ClearFloat("SFXMaster"));
  m->GetFloat("SFXMaster", db);
  EXPECT_FLOAT_EQ(db, -6);
  EXPECT_FALSE(m->SetFloat("SFXMasterVolume", 0));  // no such parameter
  EXPECT_FALSE(m->GetFloat("Nope", db));
  EXPECT_FLOAT_EQ(AudioMixer::DecibelsToGain(0), 1.0f);
  EXPECT_NEAR(AudioMixer::DecibelsToGain(-6.0206f), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(AudioMixer::DecibelsToGain(-80), 0.0f);
}

// Without a sound device everything runs, clips still end on time, and the
// application says once that it is silent.
TEST_F(AudioDataTest, WithoutADeviceTheGameRunsSilentlyAndSaysSoOnce) {
  // Set only while the sources are created and started. The output must be chosen by then, since
  // it is still expected to be Silent after the variable is removed.
  setenv("WAREHOUSE_AUDIO_OUTPUT", "silent", 1);
  AudioClip* pop = AudioClip::Load("POP");
  std::vector<engine::AudioSource*> sources;
  for (int i = 0; i < 3; ++i) {
    auto* s = engine::GameObject::Create("Voice")->AddComponent<engine::AudioSource>();
    s->SetClip(pop);
    s->Play();
    sources.push_back(s);
  }
  unsetenv("WAREHOUSE_AUDIO_OUTPUT");
  EXPECT_EQ(engine::AudioEngine::output(), engine::AudioOutput::Silent);
  EXPECT_TRUE(sources[0]->isPlaying());
  // Three frames reach 0.075 s of the 0.1 s clip; two more reach 0.125 s, past its end.
  StepFrames(3, 0.025);
  EXPECT_TRUE(sources[0]->isPlaying());
  EXPECT_NEAR(sources[0]->time(), 0.075f, 1e-3f);
  StepFrames(2, 0.025);
  EXPECT_FALSE(sources[0]->isPlaying());
  sources[1]->SetLoop(true);
  sources[1]->Play();
  // Ten times the clip's length, so only looping can keep it playing.
  StepSeconds(1, 0.05);
  EXPECT_TRUE(sources[1]->isPlaying());
  // Four plays on two sources and more have happened by now, yet the notice must have been logged
  // once.
  size_t told = 0;
  for (const auto& e : log().Entries())
    if (e.message.find("running without sound") != std::string::npos) ++told;
  EXPECT_EQ(told, 1u);
}

}  // namespace
