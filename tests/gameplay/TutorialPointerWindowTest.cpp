// The tutorial's finger in a real window: while the demonstration line
// grows, the finger's white pixels are found at the line's growing end, at
// three points along the path, each further along than the one before.
#include <array>
#include <cmath>

#include "GameWindowSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "gameplay/forklift/ForkLift.h"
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

  // The finger's white near the line's growing end, away from the forklift
  // (whose selection ring is white too): its centre, and how much of it.
  const engine::Camera* camera = engine::Camera::main();
  const engine::Vector3 forkLift = camera->WorldToScreenPoint(data._forkLift->transform()->position());
  struct Finger {
    int pixels = 0;
    float x = 0, y = 0;
  };
  const auto findFinger = [&](const engine::Image& shot, const engine::Vector3& end) {
    Finger f;
    const PixelRect area = Clip(shot, Around(end.x, end.y - 50, 170, 130));
    for (int y = area.bottom; y < area.top; ++y)
      for (int x = area.left; x < area.right; ++x) {
        const uint8_t* p = shot.At(x, y);
        if (!FingerWhite(p[0], p[1], p[2]) || std::hypot(x - forkLift.x, y - forkLift.y) < 80) continue;
        ++f.pixels, f.x += static_cast<float>(x), f.y += static_cast<float>(y);
      }
    if (f.pixels > 0) f.x /= static_cast<float>(f.pixels), f.y /= static_cast<float>(f.pixels);
    return f;
  };
  std::array<Finger, 3> fingers;
  std::array<engine::Vector3, 3> ends;
  const std::array<int, 3> drawn = {pathLength / 4, pathLength / 2, pathLength * 3 / 4};
  for (size_t i = 0; i < drawn.size(); ++i) {
    // Two points of the reset line come first, then one per path point drawn.
    ASSERT_TRUE(StepUntil([&] { return line->positionCount() >= 2 + drawn[i]; })) << "point " << drawn[i];
    const engine::Image shot = Capture("tutorial_pointer_" + std::to_string(i + 1) + ".png");
    ASSERT_EQ(shot.width, 1280);
    ends[i] = camera->WorldToScreenPoint(line->GetPosition(line->positionCount() - 1));
    fingers[i] = findFinger(shot, ends[i]);
  }
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE("after " + std::to_string(drawn[i]) + " points");
    EXPECT_GT(fingers[i].pixels, 600) << "no finger at the line's end";
    // The finger's white lies over and just below its tip, which keeps near the line's end.
    EXPECT_LT(std::hypot(fingers[i].x - ends[i].x, fingers[i].y - ends[i].y), 110.0f);
    if (i > 0) {
      EXPECT_GT(std::hypot(fingers[i].x - fingers[i - 1].x, fingers[i].y - fingers[i - 1].y), 50.0f)
          << "the finger did not travel";
    }
  }
  EXPECT_FALSE(log().Contains(engine::LogType::Error, ScreenOverlayFtue::DEBUG_LOG_PREFIX));
}

}  // namespace
}  // namespace gameflow
