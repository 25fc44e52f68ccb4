// The title, the in-game screen with a level's objectives, and the
// level-complete overlay over the level, drawn in a real window (skipped without a
// display) and checked in the pictures: buttons, objective text and stars
// in the game's colours. The pictures stay in screenshots/ beside the tests.
#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "GameWindowSupport.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/extensions/GeometryExtensions.h"

namespace gameflow {
namespace {

using ScreenRect = PixelRect;

class GameScreensScreenshotTest : public GameWindowTest {
 protected:
  static ScreenRect RectOf(const engine::Component& c) {
    const engine::Rect r =
        Extensions::GetScreenSpaceRect(c.gameObject()->GetComponent<engine::ui::RectTransform>());
    return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height)};
  }
  // Screens animate in and out; the pictures are of screens at rest.
  void Settle() {
    ASSERT_TRUE(StepUntil(GameDriver::ScreensSettled));
    StepFrames(2);
  }

  // The middle of a star picture: inside the five-pointed star's inner pentagon.
  static ScreenRect StarCore(const ScreenRect& r) {
    const int w = r.right - r.left, h = r.top - r.bottom;
    return {r.left + w * 42 / 100, r.bottom + h * 40 / 100, r.left + w * 58 / 100, r.bottom + h * 54 / 100};
  }
  static int Area(const ScreenRect& r) { return (r.right - r.left) * (r.top - r.bottom); }
};

const engine::Color BUTTON_YELLOW{0.98f, 0.76f, 0.10f, 1};
const engine::Color BUTTON_BLUE{0.25f, 0.62f, 0.92f, 1};
const engine::Color STAR_YELLOW{0.98f, 0.76f, 0.1f, 1};  // the star picture's fill
const engine::Color OBJECTIVE_RED{1, 0.43f, 0.43f, 1};  // level 1 has a red forklift

TEST_F(GameScreensScreenshotTest, TitleInGameObjectivesAndTheLevelCompleteOverlay) {
  StartGame();
  Settle();
  const engine::Image title = Capture("title.png");
  const ScreenRect play = RectOf(*ScreenFrontEnd::_pInstance()->_startButton);
  EXPECT_GT(CountNear(title, play, BUTTON_YELLOW, 12), Area(play) * 6 / 10);
  PressTitleStart();
  ScreenInGame* screen = ScreenInGame::_pInstance();
  Settle();
  const engine::Image objectives = Capture("ingame_objectives.png");
  ASSERT_EQ(objectives.width, 1280);

  // The start button: mostly its yellow face, with its dark label inside.
  const ScreenRect start = RectOf(*screen->_startButton);
  EXPECT_GT(start.right - start.left, 100);
  const int startYellow = CountNear(objectives, start, BUTTON_YELLOW, 12);
  EXPECT_GT(startYellow, Area(start) * 6 / 10);
  EXPECT_LT(startYellow, Area(start) * 97 / 100);
  // Level 1's objective line is written in its colour's tint.
  const ScreenRect line = RectOf(*screen->_pLevelObjectiveObjs().at(0)->GetComponent<engine::ui::RectTransform>());
  EXPECT_GT(CountNear(objectives, line, OBJECTIVE_RED, 40), 150);

  PressInGameStart();
  EndLevel(EGameState::LEVEL_COMPLETE);
  Settle();
  ScreenOverlayLevelComplete* overlay = ScreenOverlayLevelComplete::_pInstance();
  ASSERT_TRUE(overlay->_pIsShowing());
  const engine::Image complete = Capture("level_complete_overlay.png");
  for (const auto* star : {&overlay->_star1Obj, &overlay->_star2Obj, &overlay->_star3Obj}) {
    // Each of the three star places shows; an earned star fills its place
    // (the star's core is all its yellow), an unearned one leaves it dark.
    const ScreenRect r = StarCore(RectOf(*(*star)->transform()));
    EXPECT_GT(Area(r), 100);
    const int yellow = CountNear(complete, r, STAR_YELLOW, 12);
    if ((*star)->activeSelf()) EXPECT_GE(yellow, Area(r) * 95 / 100) << (*star)->GetName();
    else EXPECT_EQ(yellow, 0) << (*star)->GetName();
  }
  const ScreenRect next = RectOf(*overlay->_continueButton);
  EXPECT_GT(CountNear(complete, next, BUTTON_YELLOW, 12), Area(next) * 6 / 10);
  for (const auto* button : {&overlay->_replayButton, &overlay->_homeButton}) {
    const ScreenRect r = RectOf(**button);
    EXPECT_GT(CountNear(complete, r, BUTTON_BLUE, 12), Area(r) * 6 / 10);
  }
  // The restart and fast-forward buttons went with the level's end.
  EXPECT_EQ(CountNear(complete, RectOf(*screen->_restartButton->transform()), BUTTON_BLUE, 12), 0);
}

}  // namespace
}  // namespace gameflow
