/*
 * Renders the facade's output and measures the strength of single sine tones in it, so these tests
 * cover what is heard and not just what the mixer holds. The fixture starts a facade with two
 * voices per pool and one distinct frequency per group. Each test takes a baseline with Listen()
 * and then compares later levels with it, mostly as ratios, which makes the source volume drop
 * out.
 */
#include <cmath>

#include "SoundTestSupport.h"
#include "engine/audio/AudioSource.h"

namespace {

using audiotest::Render;
using audiotest::ToneLevel;
using VeltoEngine::SoundFacade;

constexpr int SETTLE = 4800;    // frames while gain changes ramp in
constexpr int MEASURE = 9600;

// What the facade plays, heard through OpenAL Soft's loopback device: each
// group has its own tone, so a tone's level tells what sounds how loud.
class SoundFacadeLoopbackTest : public soundtest::SoundFacadeTest {
 protected:
  bool UseLoopback() const override { return true; }
  void SetUp() override {
    SoundFacadeTest::SetUp();
    Make();
    // Two voices are enough for the tests, and a third one-shot then has to take one over.
    facade->_oneShotPoolSize = 2;
    facade->_loopingPoolSize = 2;
    facade->_saveLevels = false;
    // HIT alone has a priority above 0, which lets it displace either of the others.
    facade->_soundEffectGroups = {soundtest::Effect("ENGINE", audiotest::Sine(300, 5), 0, "SFXGame"),
                                  soundtest::Effect("HIT", audiotest::Sine(1200, 5), 5, "SFXGame"),
                                  soundtest::Effect("BUTTON", audiotest::Sine(700, 5), 0, "SFXGUI")};
    facade->_music = {soundtest::Music("A", audiotest::Sine(440, 10, 0.4f)), soundtest::Music("B", audiotest::Sine(880, 10, 0.4f))};
    Start();
  }
  // Lets the frame loop hand the settings to the output, then listens.
  std::vector<float> Listen() {
    // The frame must come before rendering, and the first block is thrown away so that gain ramps
    // don't blur the measurement.
    StepFrame();
    Render(SETTLE);
    return Render(MEASURE);
  }
  static double Level(const std::vector<float>& heard, double frequency) { return ToneLevel(heard, 0, frequency); }
};

TEST_F(SoundFacadeLoopbackTest, AChannelLevelScalesOnlyItsOwnEffects) {
  facade->PlayLoopingSFX("ENGINE");
  facade->PlayLoopingSFX("BUTTON");
  const auto before = Listen();
  ASSERT_GT(Level(before, 300), 0.02);
  ASSERT_GT(Level(before, 700), 0.02);

  SoundFacade::SetVolumeLevel(SoundFacade::SFX_GAME, 0.5f);
  const auto half = Listen();
  EXPECT_NEAR(Level(half, 300) / Level(before, 300), 0.5, 0.03);
  EXPECT_NEAR(Level(half, 700) / Level(before, 700), 1.0, 0.03);

  SoundFacade::UserMuteChannel(SoundFacade::SFX_MASTER, true);
  const auto muted = Listen();
  EXPECT_LT(Level(muted, 300), 1e-4);
  EXPECT_LT(Level(muted, 700), 1e-4);
}

TEST_F(SoundFacadeLoopbackTest, CrossFadeIsHeardHalfWayAndComplete) {
  facade->PlayMusic("A");
  const auto a = Listen();
  const double full = Level(a, 440);
  ASSERT_GT(full, 0.02);
  EXPECT_LT(Level(a, 880), full * 0.01);

  facade->PlayMusic("B", 2.0f);
  StepSeconds(1.0);
  const auto mid = Listen();  // about 1.02 s into 2 s
  // Both tracks near lerp(-80, 0, ease) at p ≈ 0.5: about -10.7 dB, a gain of 0.29.
  const double p = 1.0 + 1.0 / 60.0;
  // Listen() adds one frame to the second already stepped, so t is about 0.508. That puts the
  // incoming track near -10.3 dB (gain 0.30) and the outgoing one near -11.1 dB (gain 0.28).
  const double t = p / 2.0;
  const double inDb = -80 + 80 * std::sqrt(1 - (t - 1) * (t - 1));
  const double outDb = -80 * (1 - std::sqrt(1 - t * t));
  EXPECT_NEAR(Level(mid, 880) / full, std::pow(10.0, inDb / 20), 0.04);
  EXPECT_NEAR(Level(mid, 440) / full, std::pow(10.0, outDb / 20), 0.04);

  // The total is now about 2.12 s, past the end of the 2 s fade.
  StepSeconds(1.1);
  const auto done = Listen();
  EXPECT_NEAR(Level(done, 880) / full, 1.0, 0.03);
  EXPECT_LT(Level(done, 440), full * 0.01);
}

TEST_F(SoundFacadeLoopbackTest, AHigherPriorityRequestSilencesTheVoiceItTakesOver) {
  facade->PlayOneShotSFX("ENGINE");
  facade->PlayOneShotSFX("BUTTON");
  const auto both = Listen();
  ASSERT_GT(Level(both, 300), 0.02);
  ASSERT_GT(Level(both, 700), 0.02);

  // Both voices are busy at priority 0, so HIT takes the one claimed first, ENGINE.
  ASSERT_NE(facade->PlayOneShotSFX("HIT"), nullptr);
  const auto after = Listen();
  EXPECT_LT(Level(after, 300), 1e-4) << "the longest-playing lowest voice was taken";
  EXPECT_GT(Level(after, 700), 0.02);
  EXPECT_GT(Level(after, 1200), 0.02);
}

}  // namespace
