/*
 * Drives the facade's volume channels through its static calls and reads the result back as
 * decibels on the fixture's mixer. A level is clamped, kept as a linear value and written as 20 *
 * log10(level), while a mute by the user or by a request writes -80 dB and leaves the kept level
 * alone. Levels and user mutes also pass through PreferenceStore, under `sfv_` and `sfm_` keys
 * with the channel number. They are read at start and stored on destruction or pause, so tests
 * that load values must fill the store before Start().
 */
#include <cmath>
#include <limits>
#include <string>

#include "SoundTestSupport.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/core/Application.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::SoundFacade;

class SoundFacadeChannelTest : public soundtest::SoundFacadeTest {};

TEST_F(SoundFacadeChannelTest, LevelsAreClampedStoredAndWrittenInDecibels) {
  Start();
  struct Case {
    float level, stored, db;
  };
  // The floor of 0.0001 keeps the logarithm finite: 20 * log10(0.0001) is -80 dB, so 0 and -3 both
  // end there. A level of 2 is cut to 1, which is 0 dB, and 0.5 gives -6.0206 dB.
  const Case cases[] = {{0.0f, 0.0001f, -80.0f}, {2.0f, 1.0f, 0.0f}, {0.5f, 0.5f, -6.0206f}, {-3.0f, 0.0001f, -80.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SoundFacade::SetVolumeLevel(SoundFacade::MASTER, c.level);
    EXPECT_FLOAT_EQ(SoundFacade::GetVolumeLevel(SoundFacade::MASTER), c.stored);
    EXPECT_NEAR(Db("MasterVolume"), c.db, 1e-3);
  }
}

TEST_F(SoundFacadeChannelTest, UserMuteSilencesAndRestoresTheLevel) {
  Start();
  SoundFacade::SetVolumeLevel(SoundFacade::SFX_GUI, 0.5f);
  SoundFacade::UserMuteChannel(SoundFacade::SFX_GUI, true);
  EXPECT_FLOAT_EQ(Db("SFXGUIVolume"), -80.0f);
  EXPECT_TRUE(SoundFacade::IsChannelMutedByUser(SoundFacade::SFX_GUI));
  // No level is set again here, so the -6.0206 dB below can come only from the 0.5 kept during the
  // mute.
  SoundFacade::UserMuteChannel(SoundFacade::SFX_GUI, false);
  EXPECT_NEAR(Db("SFXGUIVolume"), -6.0206f, 1e-3);
  EXPECT_FLOAT_EQ(Db("SFXMaster"), 0.0f) << "the effects master has its own channel";
}

TEST_F(SoundFacadeChannelTest, RequestedMutesHoldAgainstTheUserUntilWithdrawn) {
  Start();
  VeltoEngine::BooleanStateRequests::Context ad("advert"), pause("pause");
  SoundFacade::SetVolumeLevel(SoundFacade::MUSIC_MASTER, 0.5f);
  // A request is withdrawn with the same context address and number it was made with, so the two
  // contexts have to be separate objects.
  SoundFacade::RequestMuteChannel(SoundFacade::MUSIC_MASTER, true, &ad, 1);
  SoundFacade::RequestMuteChannel(SoundFacade::MUSIC_MASTER, true, &pause, 2);
  // The user's unmute doesn't lift a requested mute. The user's own flag is tracked apart from the
  // requests and stays false throughout.
  SoundFacade::UserMuteChannel(SoundFacade::MUSIC_MASTER, false);
  EXPECT_FLOAT_EQ(Db("MusicMasterVolume"), -80.0f);
  EXPECT_FALSE(SoundFacade::IsChannelMutedByUser(SoundFacade::MUSIC_MASTER));

  SoundFacade::RequestMuteChannel(SoundFacade::MUSIC_MASTER, false, &pause, 2);
  EXPECT_FLOAT_EQ(Db("MusicMasterVolume"), -80.0f) << "another request still holds";
  SoundFacade::RequestMuteChannel(SoundFacade::MUSIC_MASTER, false, &ad, 1);
  EXPECT_NEAR(Db("MusicMasterVolume"), -6.0206f, 1e-3);
}

TEST_F(SoundFacadeChannelTest, BadChannelsAndVolumesAreRefusedAndChangeNothing) {
  Start();
  SoundFacade::SetVolumeLevel(SoundFacade::MUSIC_MASTER, 0.25f);
  const float before = Db("MusicMasterVolume");
  // Valid channels run from 0 to 4, so -1 and 5 lie just outside each end.
  for (int channel : {-1, 5, 1000}) {
    SCOPED_TRACE(channel);
    // Clearing on each pass keeps an earlier channel's message from satisfying the check below.
    log().Clear();
    SoundFacade::SetVolumeLevel(channel, 0.5f);
    SoundFacade::UserMuteChannel(channel, true);
    EXPECT_EQ(SoundFacade::GetVolumeLevel(channel), 0.0f);
    EXPECT_FALSE(SoundFacade::IsChannelMutedByUser(channel));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "no volume channel " + std::to_string(channel)));
  }
  // Infinity is refused, not clamped to 1 as a finite 2 is. NaN needs a check of its own, since
  // its ordered comparisons are all false and would slip past a plain range test.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    log().Clear();
    SoundFacade::SetVolumeLevel(SoundFacade::MUSIC_MASTER, bad);
    EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
  }
  EXPECT_FLOAT_EQ(SoundFacade::GetVolumeLevel(SoundFacade::MUSIC_MASTER), 0.25f);
  EXPECT_FLOAT_EQ(Db("MusicMasterVolume"), before);
}

TEST_F(SoundFacadeChannelTest, NoMixerMeansSilenceAndAFinishedStart) {
  Make();
  // Both ways to a mixer are closed before Start(): none is set, and the project name finds none.
  facade->SetMixer(nullptr);
  facade->_mixerProject = "NoSuchMixer";
  facade->_soundEffectGroups = {soundtest::Effect("POP", audiotest::Sine(440, 0.2f))};
  Start();
  EXPECT_TRUE(facade->_pInitialised());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "no mixer named 'NoSuchMixer'"));
  SoundFacade::SetVolumeLevel(SoundFacade::MASTER, 0.5f);
  EXPECT_EQ(SoundFacade::GetVolumeLevel(SoundFacade::MASTER), 0.0f);
  // These calls have no result to check. Stepping a second afterwards covers both fades' full
  // lengths, so any per-frame fade work would also run without a mixer.
  facade->PlayMusic("NONE");
  facade->FadeMusicOut(1);
  facade->FadeGameSFXOut(0.5f);
  StepSeconds(1.0);
  EXPECT_NE(facade->PlayOneShotSFX("POP"), nullptr);
}

TEST_F(SoundFacadeChannelTest, StoredLevelsLoadAtStart) {
  struct Case {
    const char* key;
    bool isInt;
    float value;
    float level;
    bool muted;
  };
  // Any nonzero `sfm_` value means muted, as 5 shows. A stored level of 3 is clamped to 1, and a
  // stored NaN falls back to 1 without a write to the mixer.
  const Case cases[] = {{"sfm_2", true, 5, 1.0f, true},
                        {"sfm_2", true, 0, 1.0f, false},
                        {"sfv_2", false, 3.0f, 1.0f, false},
                        {"sfv_2", false, 0.5f, 0.5f, false},
                        {"sfv_2", false, std::numeric_limits<float>::quiet_NaN(), 1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.value));
    PreferenceStore::DeleteAll();
    if (c.isInt) {
      PreferenceStore::SetInt(c.key, static_cast<int>(c.value));
    } else {
      PreferenceStore::SetFloat(c.key, c.value);
    }
    mixer->SetFloat("SFXMaster", 7.0f);  // marks "not written"
    Make();
    Start();
    EXPECT_FLOAT_EQ(SoundFacade::GetVolumeLevel(2), c.level);
    EXPECT_EQ(SoundFacade::IsChannelMutedByUser(2), c.muted);
    // Three outcomes: a mute gives -80 dB, a finite value gives the level in decibels (0.5 becomes
    // -6.02), and NaN leaves the marker 7 in place.
    const float expectedDb = c.muted ? -80.0f : (std::isfinite(c.value) ? 20 * std::log10(c.level) : 7.0f);
    EXPECT_NEAR(Db("SFXMaster"), expectedDb, 1e-3);
    EXPECT_FLOAT_EQ(Db("MasterVolume"), 0.0f) << "a channel without keys is left as the mixer has it";
    // Destroying a facade stores its levels, so this is turned off first to keep the pass from
    // writing keys of its own.
    facade->_saveLevels = false;
    engine::DestroyImmediate(facade->gameObject());
  }
}

TEST_F(SoundFacadeChannelTest, LevelsAndMutesSurviveARestart) {
  Start();
  SoundFacade::SetVolumeLevel(SoundFacade::SFX_GAME, 0.25f);
  SoundFacade::UserMuteChannel(SoundFacade::MUSIC_MASTER, true);
  engine::DestroyImmediate(facade->gameObject());
  // All five channels are stored, including the three that were never changed.
  for (int n = 0; n < 5; ++n) {
    EXPECT_TRUE(PreferenceStore::HasKey("sfv_" + std::to_string(n))) << n;
    EXPECT_TRUE(PreferenceStore::HasKey("sfm_" + std::to_string(n))) << n;
  }
  // Flushing, closing and reopening makes the second facade read values that went through the
  // file, not ones still held in memory.
  ASSERT_TRUE(PreferenceStore::Flush());
  const std::string file = PreferenceStore::FilePath();
  PreferenceStore::Close();
  ASSERT_TRUE(PreferenceStore::Open(file));

  // Drops the -12.041 dB the first facade left on the mixer, so the check below passes only if the
  // new one writes it again.
  mixer->ClearFloat("SFXGameVolume");
  // The old object is destroyed, so the pointer must be cleared before Start() can work with a new
  // facade.
  facade = nullptr;
  Start();
  EXPECT_FLOAT_EQ(SoundFacade::GetVolumeLevel(SoundFacade::SFX_GAME), 0.25f);
  EXPECT_TRUE(SoundFacade::IsChannelMutedByUser(SoundFacade::MUSIC_MASTER));
  EXPECT_FALSE(SoundFacade::IsChannelMutedByUser(SoundFacade::SFX_GAME));
  EXPECT_NEAR(Db("SFXGameVolume"), -12.041f, 1e-3);
  EXPECT_FLOAT_EQ(Db("MusicMasterVolume"), -80.0f);
}

// A phone usually ends the process without destroying anything, so the
// levels are stored at every app close too.
TEST_F(SoundFacadeChannelTest, AnAppCloseStoresTheLevels) {
  Start();
  SoundFacade::SetVolumeLevel(SoundFacade::SFX_GUI, 0.3f);
  SoundFacade::UserMuteChannel(SoundFacade::MASTER, true);
  // Setting a level or mute doesn't touch the store by itself, so the keys found below come from
  // the pause.
  ASSERT_FALSE(PreferenceStore::HasKey("sfv_3"));
  engine::Application::SetPaused(true);
  EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("sfv_3", -1), 0.3f);
  EXPECT_EQ(PreferenceStore::GetInt("sfm_0", -1), 1);
}

}  // namespace
