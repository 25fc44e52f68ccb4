// The title, the in-game screen with a level's objectives, and the
// level-complete overlay over the level, drawn in a real window (skipped without a
// display) and checked in the pictures: buttons, objective text and stars
// in the game's colours. The pictures stay in screenshots/ beside the tests.
#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "../engine/RenderGlSupport.h"
#include "GameFlowSupport.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/window/Display.h"

namespace gameflow {
namespace {

struct ScreenRect {
  int left, bottom, right, top;
};

class GameScreensScreenshotTest : public GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    engine::DisplayOptions options;
    options.mode = engine::EDisplayMode::WINDOW;
    options.width = 1280;
    options.height = 720;
    options.vsync = false;
    if (!engine::Display::Open(options)) GTEST_SKIP() << "no display: " << engine::Display::statusLine();
    engine::testing::PinGlDriverLibraries();
  }
  void TearDown() override {
    engine::Display::Close();
    GameFlowTest::TearDown();
  }

  engine::Image Capture(const std::string& name) {
    const auto folder = std::filesystem::path(WAREHOUSE_TEST_HELPERS_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    std::filesystem::remove(path);
    bool written = false;
    const engine::EventToken token =
        engine::ScreenCapture::captured().Add([&](const std::string&, bool ok) { written = written || ok; });
    engine::ScreenCapture::CaptureScreenshot(path);
    StepFrames(2);
    engine::ScreenCapture::captured().Remove(token);
    EXPECT_TRUE(written) << path;
    return engine::ImageFile::Load(path);
  }

  static ScreenRect RectOf(const engine::Component& c) {
    const auto* rect = c.gameObject()->GetComponent<engine::ui::RectTransform>();
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const engine::Vector3& c : corners) {
      minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    return {static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX), static_cast<int>(maxY)};
  }
  // The middle of a rectangle, a quarter of its width and height in from each side.
  static ScreenRect Middle(const ScreenRect& r) {
    const int w = (r.right - r.left) / 4, h = (r.top - r.bottom) / 4;
    return {r.left + w, r.bottom + h, r.right - w, r.top - h};
  }

  // Pixels within `tolerance` of the colour (0..1) in the rectangle.
  static int CountNear(const engine::Image& image, const ScreenRect& r, const engine::Color& c, int tolerance) {
    int count = 0;
    for (int y = r.bottom; y < r.top; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint8_t* p = image.At(x, y);
        if (std::abs(p[0] - static_cast<int>(c.r * 255)) <= tolerance &&
            std::abs(p[1] - static_cast<int>(c.g * 255)) <= tolerance &&
            std::abs(p[2] - static_cast<int>(c.b * 255)) <= tolerance)
          ++count;
      }
    return count;
  }
  static int Area(const ScreenRect& r) { return (r.right - r.left) * (r.top - r.bottom); }
};

const engine::Color BUTTON_YELLOW{0.98f, 0.76f, 0.10f, 1};
const engine::Color BUTTON_BLUE{0.25f, 0.62f, 0.92f, 1};
const engine::Color OBJECTIVE_RED{1, 0.43f, 0.43f, 1};  // level 1 has a red forklift

TEST_F(GameScreensScreenshotTest, TitleInGameObjectivesAndTheLevelCompleteOverlay) {
  StartGame();
  const engine::Image title = Capture("title.png");
  const ScreenRect play = RectOf(*ScreenFrontEnd::_pInstance()->_startButton);
  EXPECT_GT(CountNear(title, play, BUTTON_YELLOW, 12), Area(play) * 6 / 10);
  PressTitleStart();
  ScreenInGame* screen = ScreenInGame::_pInstance();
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
  StepFrames(5);
  ScreenOverlayLevelComplete* overlay = ScreenOverlayLevelComplete::_pInstance();
  ASSERT_TRUE(overlay->_pIsShowing());
  const engine::Image complete = Capture("level_complete_overlay.png");
  for (const auto* star : {&overlay->_star1Obj, &overlay->_star2Obj, &overlay->_star3Obj}) {
    // A star is a turned square: its middle is all star.
    const ScreenRect r = Middle(RectOf(*(*star)->transform()));
    EXPECT_GT(Area(r), 400);
    EXPECT_GE(CountNear(complete, r, BUTTON_YELLOW, 12), Area(r) * 95 / 100) << (*star)->GetName();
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
