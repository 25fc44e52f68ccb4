/*
 * Exercises the sound facade's voices on an output that keeps time but makes no sound. Each test
 * asks the facade for a voice and moves the clock with StepFrame or StepSeconds. It then reads the
 * returned AudioSource, the pool's used count or a completion counter. Completions arrive while
 * frames run, so a check made straight after a request sees the state before any callback. Groups
 * and pool sizes have to be set between Make() and Start(). The last two fixtures leave both calls
 * to the test body, to cover bad content and the time before the start step.
 */
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "shell/sound/MakeAudioListenerFollowThisOnAwake.h"
#include "shell/sound/SoundFacadePool.h"
#include "shell/sound/SoundFacadePooledElement.h"
#include "engine/audio/AudioListener.h"

namespace {

using VeltoEngine::SoundFacade;
using VeltoEngine::SoundFacadeSoundEffectInfo;

// Voices as the facade drives them: delays, ends, take-overs and the
// spawn behaviours, on the silent output (which still keeps time).
class SoundVoiceTest : public soundtest::SoundFacadeTest {
 protected:
  void SetUp() override {
    SoundFacadeTest::SetUp();
    Make();
    // The tests lean on these sizes: four QUIET requests fill the one-shot pool, and a third
    // looping request finds no free element.
    facade->_oneShotPoolSize = 4;
    facade->_loopingPoolSize = 2;
    engine::AudioClip* tone = audiotest::Sine(440, 1.0f, 0.5f, "tone");
    // Volume 0.7 and pitch 1.2 are the values the voice and spawn tests read back. Priority 0
    // against LOUD's 5 is what lets LOUD take over a QUIET voice.
    SoundFacadeSoundEffectInfo quiet = soundtest::Effect("QUIET", tone, 0);
    quiet.volume = 0.7f;
    quiet.pitch = 1.2f;
    quiet.space = 1;
    facade->_soundEffectGroups = {quiet, soundtest::Effect("LOUD", tone, 5), soundtest::Effect("EMPTY", nullptr)};
    Start();
  }
  // The head is the index of the last used element and is -1 when none is used, so adding one
  // gives the count: -1 becomes 0 and 1 becomes 2.
  int UsedVoices() const { return facade->_pOneShotPool()->_pUsedElementHead() + 1; }
};

TEST_F(SoundVoiceTest, DelayedOneShotFollowsItsTransformSilentlyThenPlaysWithTheGroupSettings) {
  engine::GameObject* forklift = engine::GameObject::Create("Forklift");
  forklift->transform()->SetPosition({3, 0, 4});
  int completed = 0;
  engine::AudioSource* source =
      facade->PlayOneShotSFX("QUIET", forklift->transform(), 0.5f, [&](const SoundFacadeSoundEffectInfo&) { ++completed; });
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->transform()->position(), engine::Vector3(3, 0, 4));

  // Moved while 0.2 s of the 0.5 s delay runs, so the voice has to track the transform before it
  // sounds.
  forklift->transform()->SetPosition({5, 0, 4});
  StepFrame(0.2);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->transform()->position(), engine::Vector3(5, 0, 4)) << "follows while waiting";

  // Brings the total to 0.55 s, just past the 0.5 s delay, so the voice has started and carries
  // the group's settings.
  StepSeconds(0.35);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->volume(), 0.7f);
  EXPECT_FLOAT_EQ(source->pitch(), 1.2f);
  EXPECT_FLOAT_EQ(source->spatialBlend(), 1.0f);

  // The destroy takes effect during the next frame. The voice must outlive its transform and keep
  // the last position it copied.
  engine::Destroy(forklift);
  StepFrame();
  EXPECT_EQ(source->transform()->position(), engine::Vector3(5, 0, 4)) << "stays where its transform died";
  // Long enough for the tone to run out, which calls back once and gives the voice back to the
  // pool.
  StepSeconds(1.2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(UsedVoices(), 0);
}

TEST_F(SoundVoiceTest, StopDuringTheDelayCompletesAtTheNextStepWithoutPlaying) {
  int completed = 0;
  facade->PlayLoopingSFX("QUIET", 1.0f, [&](const SoundFacadeSoundEffectInfo& info) {
    EXPECT_EQ(info.soundGroupName, "QUIET");
    ++completed;
  });
  facade->StopAllLoopingAudioByGroupName("QUIET");
  // Stopping does not call back from inside the stop call; the completion comes with the next
  // frame.
  EXPECT_EQ(completed, 0);
  StepFrame();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(facade->_pLoopingPool()->_pUsedElementHead(), -1);
}

// A group with nothing to play still completes, so a caller waiting for the callback is not left
// hanging.
TEST_F(SoundVoiceTest, AGroupWithoutClipsCompletesAtItsFirstCheck) {
  int completed = 0;
  facade->PlayOneShotSFX("EMPTY", 0.0f, [&](const SoundFacadeSoundEffectInfo&) { ++completed; });
  StepFrame();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(facade->GetPlayingAudioSourceByClipName("tone"), nullptr);
}

TEST_F(SoundVoiceTest, TakenOverVoiceGoesToTheHigherPriorityWithoutTellingTheFirstRequester) {
  int quietEnded = 0, loudEnded = 0;
  for (int i = 0; i < 4; ++i) facade->PlayOneShotSFX("QUIET", 0.0f, [&](const SoundFacadeSoundEffectInfo&) { ++quietEnded; });
  // Fetched before LOUD is requested, so the comparison below shows that the same source was
  // reused and not a fifth one made.
  engine::AudioSource* firstQuiet = facade->_pOneShotPool()->UsedAt(0)->_pAudioSource();
  engine::AudioSource* loud = facade->PlayOneShotSFX("LOUD", 0.0f, [&](const SoundFacadeSoundEffectInfo&) { ++loudEnded; });
  EXPECT_EQ(loud, firstQuiet);
  EXPECT_EQ(facade->PlayOneShotSFX("QUIET"), nullptr) << "a full pool of equal or higher priority gives none";
  StepSeconds(1.5);
  // Four were requested but three call back: the callback of the taken-over voice is dropped, not
  // run early.
  EXPECT_EQ(quietEnded, 3);
  EXPECT_EQ(loudEnded, 1);
}

TEST_F(SoundVoiceTest, SpawnBehavioursDecideBetweenANewVoiceAndTheSoundingOne) {
  // Expected state after a second request for the same group. With one voice left the second call
  // must return the first source; with two it must return another.
  struct Case {
    const char* behaviour;
    int voicesAfterSecond;
    float volume, pitch;
    bool restarted;
  };
  // Starting from volume 0.7 and pitch 1.2, a second request raises one of them by 0.1 in the last
  // two rows and leaves the play position running on.
  const Case cases[] = {{"SoundSpawnBehaviourBase", 2, 0.7f, 1.2f, true},
                        {"SoundSpawnBehaviourRetrigger", 1, 0.7f, 1.2f, true},
                        {"SoundSpawnBehaviourIncreaseExistingVolume", 1, 0.8f, 1.2f, false},
                        {"SoundSpawnBehaviourIncreasePitch", 1, 0.7f, 1.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    engine::AudioSource* first = facade->PlayOneShotSFX("QUIET", 0.0f, nullptr, {}, c.behaviour);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(UsedVoices(), 1) << "with no voice of the group, every behaviour claims one";
    // Carries the first voice past 0.25 s of play time, the mark used below to tell a restarted or
    // new voice from a continuing one.
    StepSeconds(0.5);
    engine::AudioSource* second = facade->PlayOneShotSFX("QUIET", 0.0f, nullptr, {}, c.behaviour);
    EXPECT_EQ(UsedVoices(), c.voicesAfterSecond);
    EXPECT_EQ(second == first, c.voicesAfterSecond == 1);
    EXPECT_NEAR(second->volume(), c.volume, 1e-5);
    EXPECT_NEAR(second->pitch(), c.pitch, 1e-5);
    EXPECT_EQ(second->time() < 0.25f, c.restarted);
    EXPECT_TRUE(first->isPlaying()) << "a continuing voice keeps sounding";
    // Empties the pool for the next case. Two voices need two frames, going 2, 1, 0.
    facade->_pOneShotPool()->StopAll();
    StepFrame();
    // The voice that moves into a completed voice's place is visited next frame.
    EXPECT_EQ(UsedVoices(), c.voicesAfterSecond - 1);
    StepFrame();
    // Asserted because the next case starts by expecting exactly one used voice.
    ASSERT_EQ(UsedVoices(), 0);
  }
}

TEST_F(SoundVoiceTest, BadRequestsAreLoggedAndPlayNothing) {
  EXPECT_EQ(facade->PlayOneShotSFX("NOPE"), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "No SFX with Group ID Key: NOPE"));
  EXPECT_EQ(facade->PlayOneShotSFX("QUIET", 0.0f, nullptr, {}, "NoSuchBehaviour"), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "no spawn behaviour named 'NoSuchBehaviour'"));
  // A request refused for its group or behaviour must not leave a voice claimed.
  EXPECT_EQ(UsedVoices(), 0);

  // Two loops use up the looping pool of 2, so the third request is refused.
  facade->PlayLoopingSFX("LOUD");
  facade->PlayLoopingSFX("LOUD");
  EXPECT_EQ(facade->PlayLoopingSFX("LOUD"), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "No free elements!"));
}

TEST_F(SoundVoiceTest, SearchesCoverWaitingVoicesAndClearTheListOnlyWhenTheOneShotPoolIsInUse) {
  // A looping voice tagged "engine", waiting for its delay.
  engine::AudioSource* looping = facade->PlayLoopingSFX("QUIET", 2.0f, nullptr, "engine");
  ASSERT_NE(looping, nullptr);
  EXPECT_EQ(facade->GetPlayingAudioSourceByTag("engine"), looping);
  EXPECT_EQ(facade->GetPlayingAudioSourceByClipName("tone"), looping);
  // An idle element's source serves as a leftover entry in the caller's list, showing whether a
  // search clears the list or appends to it.
  engine::AudioSource* stale = facade->_pOneShotPool()->ElementAt(0)->_pAudioSource();
  using Search = void (SoundFacade::*)(const std::string&, std::vector<engine::AudioSource*>&) const;
  struct Case {
    const char* name;
    Search search;
    const char* key;
    bool oneShotInUse;
    std::vector<engine::AudioSource*> expected;
  };
  // Order matters: the idle-pool rows come first, because the one-shot voice started for the third
  // row stays in use for the fourth.
  const Case cases[] = {
      {"by tag, idle one-shot pool: list kept, looping match appended", &SoundFacade::GetAllPlayingAudioSourcesByTag,
       "engine", false, {stale, looping}},
      {"by clip, idle one-shot pool, no match: list untouched", &SoundFacade::GetAllPlayingAudioSourcesByClipName,
       "other", false, {stale}},
      {"by tag, one-shot voice in use: list cleared first", &SoundFacade::GetAllPlayingAudioSourcesByTag, "engine",
       true, {looping}},
      {"by clip, one-shot voice in use, no match: list cleared", &SoundFacade::GetAllPlayingAudioSourcesByClipName,
       "other", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The voice waits out a 2 s delay and no frame runs here, so it stays in use. Its tag "ui"
    // keeps it out of the "engine" results.
    if (c.oneShotInUse && UsedVoices() == 0) {
      ASSERT_NE(facade->PlayOneShotSFX("QUIET", 2.0f, nullptr, "ui"), nullptr);
    }
    std::vector<engine::AudioSource*> found{stale};
    (facade->*c.search)(c.key, found);
    EXPECT_EQ(found, c.expected);
  }
}

TEST_F(SoundVoiceTest, ListenerFollowsTheNewestTargetUntilItIsDestroyed) {
  engine::GameObject* camera = engine::GameObject::Create("Camera");
  camera->AddComponent<VeltoEngine::MakeAudioListenerFollowThisOnAwake>();
  EXPECT_EQ(SoundFacade::_pAudioListenerFollowTransform(), camera->transform());
  camera->transform()->SetPosition({1, 2, 3});
  StepFrame();
  EXPECT_EQ(facade->_pListener()->transform()->position(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(facade->_pListener()->gameObject()->GetName(), "Listener");

  engine::Destroy(camera);
  StepFrame();
  EXPECT_EQ(SoundFacade::_pAudioListenerFollowTransform(), nullptr);
  // One more frame with no target, to show that the listener stays at its last position and does
  // not jump back to the origin.
  StepFrame();
  EXPECT_EQ(facade->_pListener()->transform()->position(), engine::Vector3(1, 2, 3));
}

class SoundBadContentTest : public soundtest::SoundFacadeTest {};

TEST_F(SoundBadContentTest, MissingClipsAreReportedOnceAndPlaySilence) {
  Make();
  SoundFacadeSoundEffectInfo missing = soundtest::Effect("MISSING", nullptr);
  missing.audioClips = {"NO_SUCH_CLIP"};
  VeltoEngine::SoundFacadeMusicInfo tune;
  tune.musicGroupName = "TUNE";
  tune.resourceLoadedAudioClips = {"NO_SUCH_TUNE"};
  VeltoEngine::SoundFacadeMusicInfo empty;
  empty.musicGroupName = "EMPTY";
  facade->_soundEffectGroups = {missing};
  facade->_music = {tune, empty};
  Start();
  // Counts the entries, since a plain Contains would also pass if the same clip were reported
  // twice.
  size_t mentions = 0;
  for (const auto& e : log().Entries())
    if (e.type == engine::LogType::Error && e.message.find("NO_SUCH_CLIP") != std::string::npos) ++mentions;
  EXPECT_EQ(mentions, 1u);

  int completed = 0;
  engine::AudioSource* source = facade->PlayOneShotSFX("MISSING", 0.0f, [&](const SoundFacadeSoundEffectInfo&) { ++completed; });
  // A missing clip still yields a voice, one with a null clip that completes at the next frame.
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->clip(), nullptr);
  StepFrame();
  EXPECT_EQ(completed, 1);

  // Cleared so that the error found next must come from PlayMusic and not from the start step.
  log().Clear();
  facade->PlayMusic("TUNE");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "NO_SUCH_TUNE"));
  EXPECT_EQ(facade->_pMusicSource1()->clip(), nullptr);
  EXPECT_FALSE(facade->_pMusicSource1()->isPlaying());
  // The second request is checked on the other music source, as successive tunes use the two
  // sources in turn.
  facade->PlayMusic("EMPTY");
  EXPECT_EQ(facade->_pMusicSource2()->clip(), nullptr);
}

class SoundFacadeBeforeStartTest : public soundtest::SoundFacadeTest {};

TEST_F(SoundFacadeBeforeStartTest, NothingExistsAndNothingPlaysUntilTheStartStep) {
  Make();
  facade->_soundEffectGroups = {soundtest::Effect("POP", audiotest::Sine(440, 0.2f))};
  EXPECT_FALSE(SoundFacade::_pExists());
  EXPECT_EQ(facade->PlayOneShotSFX("POP"), nullptr);
  // Without a started facade the set has no effect, and the read gives 0.0 instead of the 0.5 just
  // passed.
  SoundFacade::SetVolumeLevel(SoundFacade::MASTER, 0.5f);
  EXPECT_EQ(SoundFacade::GetVolumeLevel(SoundFacade::MASTER), 0.0f);
  Start();
  EXPECT_TRUE(SoundFacade::_pExists());
  EXPECT_NE(facade->PlayOneShotSFX("POP"), nullptr);
  engine::Destroy(facade->gameObject());
  StepFrame();
  EXPECT_FALSE(SoundFacade::_pExists());
}

}  // namespace
