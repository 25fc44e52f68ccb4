/*
 * Builds a facade from the shipped template and plays sixteen effect groups and one music group by
 * id. The copy's facade becomes the fixture's `facade` before Start(), so the checks run on
 * shipped settings instead of ones made in the test. Each effect is then followed from its id to
 * its source, clip and mixer group, and the priorities seen on the way are compared at the end.
 */
#include <string>

#include "SoundTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "shell/sound/SoundFacadePool.h"
#include "shell/sound/SoundFacadePooledElement.h"

namespace {

using VeltoEngine::SoundFacade;

// The shipped sound bank (content/templates/SoundFacade) on the shipped
// mixer: every group the game plays by id is there, loads its clips and
// plays into the mixer group its kind needs.
class SoundBankContentTest : public soundtest::SoundFacadeTest {};

TEST_F(SoundBankContentTest, EveryGameGroupPlaysItsClipsIntoTheRightMixerGroup) {
  engine::GameObject* original = engine::Resources::LoadTemplate("SoundFacade");
  ASSERT_NE(original, nullptr);
  auto* copy = engine::Instantiate(original);
  ASSERT_NE(copy, nullptr);
  facade = copy->GetComponent<SoundFacade>();
  ASSERT_NE(facade, nullptr);
  Start();
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u) << (log().Entries().empty() ? "" : log().Entries()[0].message);
  ASSERT_NE(facade->_pMixer(), nullptr);
  EXPECT_EQ(facade->_pOneShotPool()->_pPoolSize(), 32);
  EXPECT_EQ(facade->_pLoopingPool()->_pPoolSize(), 16);

  struct Group {
    const char* id;
    const char* mixerGroup;
    bool twoD;  // played at the world origin by the game, so it must not fade with distance
  };
  const Group groups[] = {{"BUTTON_PRESS", "SFXGUI", true},   {"LEVEL_COMPLETE", "SFXGUI", true},
                          {"BOX_SELECT", "SFXGUI", true},     {"POP", "SFXGUI", true},
                          {"WHOOSH", "SFXGUI", true},         {"GAMEOVER", "SFXGUI", true},
                          {"STAR_1", "SFXGUI", true},         {"STAR_2", "SFXGUI", true},
                          {"STAR_3", "SFXGUI", true},         {"FORKLIFT_ENGINE_START", "SFXGame", false},
                          {"FORKLIFT_ENGINE", "SFXGame", false}, {"FORKLIFT_SPIN", "SFXGame", false},
                          {"FORKLIFT_COLLISION", "SFXGame", true}, {"SHELF_COLLAPSE", "SFXGame", false},
                          {"IMPACT", "SFXGame", false},       {"EXPLOSION", "SFXGame", false}};
  int loudestLoop = -1, quietestHit = 1000;
  // Nothing is stepped or returned between plays, so the sixteen one-shots can all hold voices at
  // once. A pool of 32 has room for them, and no play needs to take a voice over.
  for (const Group& g : groups) {
    SCOPED_TRACE(g.id);
    engine::AudioSource* source = facade->PlayOneShotSFX(g.id);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip(), nullptr);
    EXPECT_GT(source->clip()->length(), 0.02f);
    EXPECT_EQ(source->outputAudioMixerGroup(), facade->_pMixer()->FindGroup(g.mixerGroup));
    // A false `twoD` checks nothing. FORKLIFT_COLLISION shows that the flag doesn't follow from
    // the mixer group: it is in SFXGame and still flat.
    if (g.twoD) {
      EXPECT_EQ(source->spatialBlend(), 0.0f);
    }
    // New claims go to the end of the used list, so the element at its head index is the voice
    // just started.
    const int priority = facade->_pOneShotPool()->UsedAt(facade->_pOneShotPool()->_pUsedElementHead())->_pPriority();
    const std::string id = g.id;
    if (id == "FORKLIFT_ENGINE" || id == "FORKLIFT_SPIN") loudestLoop = std::max(loudestLoop, priority);
    if (id == "FORKLIFT_COLLISION" || id == "SHELF_COLLAPSE" || id == "EXPLOSION") quietestHit = std::min(quietestHit, priority);
  }
  // The comparison is strict because equal priority never takes a voice: loops at 3 and hits at 3
  // would fail here.
  EXPECT_LT(loudestLoop, quietestHit) << "hits must be able to take voices from loops";

  facade->PlayMusic("MAIN_THEME");
  ASSERT_NE(facade->_pMusicSource1()->clip(), nullptr);
  EXPECT_GT(facade->_pMusicSource1()->clip()->length(), 20.0f) << "the theme is a tune, not a jingle";
  EXPECT_TRUE(facade->_pMusicSource1()->clip()->isStreamed());
  EXPECT_TRUE(facade->_pMusicSource1()->isPlaying());
  EXPECT_EQ(facade->_pMusicSource1()->outputAudioMixerGroup(), facade->_pMixer()->FindGroup("Music1"));
}

}  // namespace
