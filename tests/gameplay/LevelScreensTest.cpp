// The in-game screen's objective lines, the level-complete overlay's star
// reveal and the fast-forward button, on the shipped screens in play.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFlowSupport.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "gameplay/feedback/GameFeedback.h"
#include "engine/audio/AudioSource.h"
#include "shell/sound/SoundFacade.h"
#include "shell/sound/SoundFacadePool.h"
#include "gameplay/screens/FastForwardButton.h"
#include "gameplay/screens/LevelObjective.h"
#include "gameplay/rating/LevelRatingSystem.h"

namespace gameflow {
namespace {

using EBoxColour = Box::EBoxColour;

// Each line names the colour the level draws its forklift and boxes in (a
// red forklift is never told to collect yellow toys), tinted in a form of
// that colour that reads on the panel.
TEST(LevelObjectiveText, NamesAndTintsTheColourTheLevelDraws) {
  struct Case {
    EBoxColour colour;
    int required;
    const char* text;
  };
  const Case cases[] = {
      {EBoxColour::BLUE, 3, "COLLECT <color=#7A9CFF><b> 3 BLUE TOYS</b></color>"},
      {EBoxColour::RED, 1, "COLLECT <color=#FF6E6E><b> 1 RED TOY</b></color>"},
      {EBoxColour::GREEN, 2, "COLLECT <color=#00FF00><b> 2 GREEN TOYS</b></color>"},
      {EBoxColour::CYAN, 2, "COLLECT <color=#00FFFF><b> 2 CYAN TOYS</b></color>"},
      {EBoxColour::YELLOW, 1, "COLLECT <color=yellow><b> 1 YELLOW TOY</b></color>"},
      {EBoxColour::PURPLE, 4, "COLLECT <color=#C58CFF><b> 4 PURPLE TOYS</b></color>"},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelObjective::FormatObjective(c.required, c.colour), c.text);
}

class LevelScreensTest : public GameFlowTest {
 protected:
  // Voices of a sound group sounding now (the boot scene's sound facade).
  static int Playing(const std::string& group) {
    std::vector<engine::AudioSource*> voices;
    if (VeltoEngine::SoundFacade* sound = VeltoEngine::SoundFacade::_pInstance())
      sound->_pOneShotPool()->FindActiveAudioSources(group, voices, true);
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](auto* v) { return v->isPlaying(); }));
  }
};

TEST_F(LevelScreensTest, StarsClampToOneToThree) {
  StartGame();
  ScreenOverlayLevelComplete* overlay = ScreenOverlayLevelComplete::_pInstance();
  for (auto [asked, kept] : {std::pair{0, 1}, {2, 2}, {5, 3}, {-7, 1}}) {
    overlay->SetNumStars(asked);
    EXPECT_EQ(overlay->_pStartRating(), kept) << asked;
  }
}

TEST_F(LevelScreensTest, TwoStarsShowAtOnceAndSoundHalfASecondThenAQuarterApart) {
  StartGame();
  ASSERT_TRUE(GameSound::_pExists());
  PressTitleStart();
  PressInGameStart();
  ScreenOverlayLevelComplete* overlay = ScreenOverlayLevelComplete::_pInstance();
  // Thresholds under which the level's score (no path drawn: 0) earns two stars.
  LevelController::_pInstance()->_ratingSystem->_levelRatingRangesData = {{18.0f, -10.0f}};
  const double shownAt = engine::Time::time();
  EndLevel(EGameState::LEVEL_COMPLETE);
  ASSERT_TRUE(overlay->_pIsShowing());
  EXPECT_TRUE(overlay->_star1Obj->activeSelf());
  EXPECT_TRUE(overlay->_star2Obj->activeSelf());
  EXPECT_FALSE(overlay->_star3Obj->activeSelf());

  // The game time at which each star's sound first plays.
  std::map<std::string, double> firstPlayed;
  for (int frame = 0; frame < 90; ++frame) {
    for (const char* group : {"STAR_1", "STAR_2", "STAR_3"})
      if (!firstPlayed.count(group) && Playing(group) > 0) firstPlayed[group] = engine::Time::time();
    _driver->StepFrame();
  }
  ASSERT_EQ(firstPlayed.size(), 2u);
  ASSERT_EQ(firstPlayed.count("STAR_3"), 0u);
  // The reveal takes its count in the frame after the overlay shows, then
  // waits half a second; on the 60 Hz clock the wait ends on the first frame
  // at or after it, which the clock's rounding can make the next one.
  const double revealedAt = shownAt + 1.0 / 60;
  EXPECT_GE(firstPlayed["STAR_1"] - revealedAt, 0.5 - 1e-9);
  EXPECT_LE(firstPlayed["STAR_1"] - revealedAt, 0.5 + 1.5 / 60);
  EXPECT_NEAR(firstPlayed["STAR_2"] - firstPlayed["STAR_1"], 0.25, 1.5 / 60);
  EXPECT_EQ(overlay->_pStartRating(), 0);
}

TEST_F(LevelScreensTest, EveryButtonPressPlaysTheButtonSound) {
  StartGame();
  int before = Playing("BUTTON_PRESS");
  ASSERT_TRUE(Press(ScreenFrontEnd::_pInstance()->_startButton));
  EXPECT_EQ(Playing("BUTTON_PRESS"), before + 1);
  ASSERT_TRUE(StepUntil([] { return ObjectivesShowing(); }));
  before = Playing("BUTTON_PRESS");
  ASSERT_TRUE(Press(ScreenInGame::_pInstance()->_startButton));
  EXPECT_EQ(Playing("BUTTON_PRESS"), before + 1);
  EndLevel(EGameState::GAME_OVER);
  SettleScreens();  // the press waits for the overlay's show
  before = Playing("BUTTON_PRESS");
  ASSERT_TRUE(Press(ScreenOverlayGameOver::_pInstance()->_replayButton));
  EXPECT_EQ(Playing("BUTTON_PRESS"), before + 1);
}

TEST_F(LevelScreensTest, FastForwardRunsTripleWhileHeldAndALevelEndPutsItBack) {
  StartGame();
  MarkTutorialDone();
  PressTitleStart();
  PressInGameStart();
  ScreenInGame* screen = ScreenInGame::_pInstance();
  auto* fast = screen->_fastForwardButton->GetComponent<engine::ui::Button>();
  ASSERT_NE(fast, nullptr);
  ASSERT_TRUE(fast->isActiveAndEnabled());
  _input->PointerDown(GameDriver::ScreenCentreOf(*fast));
  StepFrames(3);
  EXPECT_EQ(engine::Time::timeScale(), 3.0f);

  EndLevel(EGameState::GAME_OVER);  // still held
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  _input->PointerUp();
  StepFrames(5);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace gameflow
