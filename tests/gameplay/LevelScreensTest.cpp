// The in-game screen's objective lines, the level-complete overlay's star
// reveal and the fast-forward button, on the shipped screens in play.
#include <gtest/gtest.h>

#include "GameFlowSupport.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/screens/FastForwardButton.h"
#include "gameplay/screens/LevelObjective.h"

namespace gameflow {
namespace {

using EBoxColour = Box::EBoxColour;

TEST(LevelObjectiveText, NamesTheShownColourAndCount) {
  struct Case {
    EBoxColour colour;
    int required;
    const char* text;
  };
  const Case cases[] = {
      {EBoxColour::BLUE, 3, "COLLECT <color=#00FFFF><b> 3 BLUE TOYS</b></color>"},
      {EBoxColour::RED, 1, "COLLECT <color=yellow><b> 1 YELLOW TOY</b></color>"},
      {EBoxColour::GREEN, 2, "COLLECT <color=#DE09EF><b> 2 PURPLE TOYS</b></color>"},
      {EBoxColour::CYAN, 2, "COLLECT <color=#00FFFF><b> 2 BLUE TOYS</b></color>"},
      {EBoxColour::YELLOW, 1, "COLLECT <color=yellow><b> 1 YELLOW TOY</b></color>"},
      {EBoxColour::PURPLE, 4, "COLLECT <color=#DE09EF><b> 4 PURPLE TOYS</b></color>"},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelObjective::FormatObjective(c.required, c.colour), c.text);
}

class LevelScreensTest : public GameFlowTest {
 protected:
  struct Played {
    std::string group;
    double at;
  };
  std::vector<Played> played;

  void InstallSound() {
    GameSound::Backend backend;
    backend.play = [this](const std::string& group, engine::Transform*, float, bool) {
      played.push_back({group, engine::Time::time()});
      return static_cast<GameSound::VoiceId>(played.size());
    };
    GameSound::Install(std::move(backend));
  }
  std::vector<Played> Stars() const {
    std::vector<Played> out;
    for (const Played& p : played)
      if (p.group.rfind("STAR_", 0) == 0) out.push_back(p);
    return out;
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
  InstallSound();
  StartGame();
  PressTitleStart();
  PressInGameStart();
  ScreenOverlayLevelComplete* overlay = ScreenOverlayLevelComplete::_pInstance();
  overlay->SetNumStars(2);
  const double shownAt = engine::Time::time();
  EndLevel(EGameState::LEVEL_COMPLETE);
  ASSERT_TRUE(overlay->_pIsShowing());
  EXPECT_TRUE(overlay->_star1Obj->activeSelf());
  EXPECT_TRUE(overlay->_star2Obj->activeSelf());
  EXPECT_FALSE(overlay->_star3Obj->activeSelf());
  StepFrames(90);
  const std::vector<Played> stars = Stars();
  ASSERT_EQ(stars.size(), 2u);
  EXPECT_EQ(stars[0].group, "STAR_1");
  EXPECT_EQ(stars[1].group, "STAR_2");
  EXPECT_NEAR(stars[0].at - shownAt, 0.5, 1.5 / 60);
  EXPECT_NEAR(stars[1].at - stars[0].at, 0.25, 1.5 / 60);
  EXPECT_EQ(overlay->_pStartRating(), 0);
}

TEST_F(LevelScreensTest, EveryButtonPressPlaysTheButtonSound) {
  InstallSound();
  StartGame();
  auto presses = [this] {
    return std::count_if(played.begin(), played.end(), [](const Played& p) { return p.group == "BUTTON_PRESS"; });
  };
  PressTitleStart();
  EXPECT_EQ(presses(), 1);
  PressInGameStart();
  EXPECT_EQ(presses(), 2);
  EndLevel(EGameState::GAME_OVER);
  ASSERT_TRUE(Press(ScreenOverlayGameOver::_pInstance()->_replayButton));
  EXPECT_EQ(presses(), 3);
}

TEST_F(LevelScreensTest, FastForwardRunsTripleWhileHeldAndALevelEndPutsItBack) {
  StartGame();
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
