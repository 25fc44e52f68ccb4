/*
 * Checks the music side of the facade, which alternates between two sources so that one track can
 * fade in while the other fades out. `_pMusicState()` tells which source is in front, and NONE
 * covers both silence and a running fade-out. The current group is separate from that state and
 * outlives it until a fade-out ends, which decides whether a repeated PlayMusic() is ignored. The
 * last test covers the separate fade of the game effects and its reset on a scene change.
 */
#include <cmath>

#include "SoundTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"

namespace {

using VeltoEngine::SoundFacade;
using State = VeltoEngine::SoundFacade::eMusicState;

class SoundFacadeMusicTest : public soundtest::SoundFacadeTest {
 protected:
  void SetUp() override {
    SoundFacadeTest::SetUp();
    Make();
    // The clips carry names so that a test can tell which one a source holds.
    facade->_music = {soundtest::Music("MAIN_THEME", audiotest::Sine(330, 4, 0.5f, "theme")),
                      soundtest::Music("OTHER", audiotest::Sine(550, 4, 0.5f, "other"))};
    Start();
  }
};

TEST_F(SoundFacadeMusicTest, PlayWithoutCrossFadeSwitchesTracksAtOnce) {
  facade->PlayMusic("MAIN_THEME");
  EXPECT_EQ(facade->_pMusicState(), State::TRACK1);
  EXPECT_FLOAT_EQ(Db("Music1Volume"), 0.0f);
  EXPECT_FLOAT_EQ(Db("Music2Volume"), -80.0f);
  EXPECT_TRUE(facade->_pMusicSource1()->isPlaying());

  facade->PlayMusic("OTHER");
  EXPECT_EQ(facade->_pMusicState(), State::TRACK2);
  EXPECT_FALSE(facade->_pMusicSource1()->isPlaying());
  EXPECT_TRUE(facade->_pMusicSource2()->isPlaying());
  EXPECT_EQ(facade->_pMusicSource2()->clip()->GetName(), "other");
  EXPECT_FLOAT_EQ(Db("Music1Volume"), -80.0f);
  EXPECT_FLOAT_EQ(Db("Music2Volume"), 0.0f);
}

TEST_F(SoundFacadeMusicTest, CrossFadeRunsOnUnscaledTimeAlongTheCircleCurves) {
  facade->PlayMusic("MAIN_THEME");
  // On scaled time the 0.5 s below would count as 1.5 s and the 1 s fade would already be over, so
  // the half-way values prove that the scale is ignored.
  engine::Time::SetTimeScale(3);
  facade->PlayMusic("OTHER", 1.0f);
  StepSeconds(0.5, 0.05);
  // lerp(-80, 0, sqrt(0.75)) and lerp(0, -80, 1 - sqrt(0.75)), both about -10.7 dB
  const float expected = -80.0f + 80.0f * std::sqrt(0.75f);
  EXPECT_NEAR(Db("Music2Volume"), expected, 0.05);
  EXPECT_NEAR(Db("Music1Volume"), expected, 0.05);
  // The outgoing source has to keep playing until the fade ends, or there would be nothing left to
  // fade.
  EXPECT_TRUE(facade->_pMusicSource1()->isPlaying());
  StepSeconds(0.6, 0.05);
  EXPECT_FALSE(facade->_pIsMusicFading());
  EXPECT_FLOAT_EQ(Db("Music2Volume"), 0.0f);
  EXPECT_FALSE(facade->_pMusicSource1()->isPlaying());
}

TEST_F(SoundFacadeMusicTest, RetriggerAndFadeOutRules) {
  facade->PlayMusic("MAIN_THEME");
  facade->PlayMusic("MAIN_THEME");
  EXPECT_EQ(facade->_pMusicState(), State::TRACK1) << "the current group without retrigger does nothing";
  // With retrigger the same group starts again on the other source, hence TRACK2.
  facade->PlayMusic("MAIN_THEME", 0, true);
  EXPECT_EQ(facade->_pMusicState(), State::TRACK2);

  facade->FadeMusicOut(0.5f);
  // The state is already NONE, but the group remains current for the 0.5 s of the fade, so this
  // call is ignored and doesn't rescue the music.
  facade->PlayMusic("MAIN_THEME");
  EXPECT_EQ(facade->_pMusicState(), State::NONE) << "still current while it fades out";
  StepSeconds(0.6);
  EXPECT_EQ(facade->_pCurrentMusicGroup(), nullptr);
  EXPECT_FALSE(facade->_pMusicSource2()->isPlaying());

  facade->PlayMusic("MAIN_THEME");
  // A zero time clears the current group within the call, which is why the next PlayMusic() is not
  // taken for a repeat.
  facade->FadeMusicOut(0);
  EXPECT_EQ(facade->_pCurrentMusicGroup(), nullptr);
  EXPECT_FLOAT_EQ(Db("Music1Volume"), -80.0f);
  facade->PlayMusic("MAIN_THEME");
  EXPECT_TRUE(facade->_pMusicSource1()->isPlaying()) << "the same group plays again after an immediate fade-out";
}

TEST_F(SoundFacadeMusicTest, NegativeOrNonFiniteFadeTimesActAtOnce) {
  facade->PlayMusic("MAIN_THEME");
  facade->PlayMusic("OTHER", -1.0f);
  EXPECT_FALSE(facade->_pIsMusicFading());
  EXPECT_EQ(facade->_pMusicState(), State::TRACK2);
  // NaN can't serve as a duration, since progress divided by it would never reach the end; it is
  // treated like zero.
  facade->FadeMusicOut(std::nanf(""));
  EXPECT_FALSE(facade->_pIsMusicFading());
  EXPECT_EQ(facade->_pCurrentMusicGroup(), nullptr);
}

TEST_F(SoundFacadeMusicTest, UnknownMusicIsLogged) {
  facade->PlayMusic("NOPE");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "No Music with Group ID Key: NOPE"));
  EXPECT_EQ(facade->_pMusicState(), State::NONE);
}

TEST_F(SoundFacadeMusicTest, GameEffectsFadeEndsAtTheNextSceneChangeAtZeroDecibels) {
  facade->FadeGameSFXOut(1.0f);
  StepSeconds(0.5);
  EXPECT_LT(Db("SFXGameVolume"), -1.0f);
  // Both scenes are null, so the reset must not depend on which scenes are involved.
  engine::SceneManager::activeSceneChanged().Raise(nullptr, nullptr);
  EXPECT_FLOAT_EQ(Db("SFXGameVolume"), 0.0f);
  // This passes the point where the 1 s fade would have ended at -80 dB, so a fade still running
  // would show.
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(Db("SFXGameVolume"), 0.0f) << "the fade ended";

  // A reset writes 0 dB whatever the channel holds.
  struct Case {
    const char* name;
    float level;
    bool muted;
  } cases[] = {{"lowered", 0.5f, false}, {"muted", 1.0f, true}, {"lowered and muted", 0.25f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundFacade::SetVolumeLevel(SoundFacade::SFX_GAME, c.level);
    SoundFacade::UserMuteChannel(SoundFacade::SFX_GAME, c.muted);
    // Going to -80 dB first makes the reset visible in each case. A level of 0.25 would be -12.04
    // dB by itself, yet 0 dB is expected.
    facade->FadeGameSFXOut(0);
    EXPECT_FLOAT_EQ(Db("SFXGameVolume"), -80.0f);
    facade->ResetGameSFXFade();
    EXPECT_FLOAT_EQ(Db("SFXGameVolume"), 0.0f);
  }
}

}  // namespace
