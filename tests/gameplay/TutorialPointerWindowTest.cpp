// The tutorial's finger in a real window: while the demonstration line
// grows, the finger's white pixels are found at the line's growing end, at
// three points along the path, and not left behind at the earlier ones.
#include <array>

#include "GameWindowSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/tutorial/FtuePath.h"
#include "gameplay/tutorial/ScreenOverlayFtue.h"

namespace gameflow {
namespace {

class TutorialPointerWindowTest : public GameWindowTest {};

// The finger is white inside a dark outline; the level has no such white
// in the places it passes.
bool FingerWhite(int r, int g, int b) { return r >= 240 && g >= 240 && b >= 240; }

TEST_F(TutorialPointerWindowTest, TheFingerTravelsWithTheGrowingLine) {
  StartGame();
  PressTitleStart();
  PressInGameStart();
  const ScreenOverlayFtue* overlay = nullptr;
  ASSERT_TRUE(StepUntil([&] {
    overlay = ScreenOverlayFtue::_pInstance();
    return overlay && overlay->_pIsShowing();
  })) << "the tutorial overlay did not show";
  const LevelData& data = Controller()->_pLevelData().front();
  const engine::LineRenderer* line = data._lineDrawer->_pLine();
  const int pathLength = static_cast<int>(Controller()->_pFtuePath()->_pPath().size());
  ASSERT_GE(pathLength, 12);

  // The finger's tip sits at the pivot, near the top of its picture: its
  // white lies below and to the right of the point it shows.
  const auto fingerArea = [](const engine::Vector3& screen) {
    return PixelRect{static_cast<int>(screen.x) - 70, static_cast<int>(screen.y) - 140, static_cast<int>(screen.x) + 110,
                     static_cast<int>(screen.y) + 50};
  };
  std::array<engine::Image, 3> shots;
  std::array<PixelRect, 3> areas;
  const std::array<int, 3> drawn = {pathLength / 4, pathLength / 2, pathLength * 3 / 4};
  for (size_t i = 0; i < drawn.size(); ++i) {
    // Two points of the reset line come first, then one per path point drawn.
    ASSERT_TRUE(StepUntil([&] { return line->positionCount() >= 2 + drawn[i]; })) << "point " << drawn[i];
    shots[i] = Capture("tutorial_pointer_" + std::to_string(i + 1) + ".png");
    ASSERT_EQ(shots[i].width, 1280);
    const engine::Vector3 end = line->GetPosition(line->positionCount() - 1);
    areas[i] = fingerArea(engine::Camera::main()->WorldToScreenPoint(end));
  }
  for (size_t i = 0; i < drawn.size(); ++i) {
    const int here = Count(shots[i], areas[i], FingerWhite);
    EXPECT_GT(here, 600) << "no finger at the line's end after " << drawn[i] << " points";
    for (size_t j = 0; j < drawn.size(); ++j) {
      if (j == i) continue;
      const int other = Count(shots[j], areas[i], FingerWhite);
      EXPECT_LT(other, here / 2) << "the finger of shot " << j + 1 << " was still at point " << drawn[i];
    }
  }
  EXPECT_FALSE(log().Contains(engine::LogType::Error, ScreenOverlayFtue::DEBUG_LOG_PREFIX));
}

}  // namespace
}  // namespace gameflow
