// What the player sees of boxes and effects, in a real window: a marked box
// moves while a resting one keeps still; the explosion and the crash effect
// stay on screen for several frames; conveyors wear their forklift's colour.
#include <algorithm>
#include <array>

#include "GameWindowSupport.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/hazards/ExplosiveBox.h"
#include "gameplay/tutorial/ScreenOverlayFtue.h"
#include "gameplay/warehouse/Box.h"
#include "gameplay/warehouse/BoxStack.h"
#include "gameplay/warehouse/Conveyor.h"

namespace gameflow {
namespace {

class LevelEffectsWindowTest : public GameWindowTest {
 protected:
  // The screen rectangle around a world point, as wide as `size` world units there.
  static PixelRect ScreenBoxAround(const engine::Vector3& centre, float size) {
    const engine::Camera* camera = engine::Camera::main();
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
      const engine::Vector3 offset{(corner & 1 ? 0.5f : -0.5f) * size, (corner & 2 ? 0.5f : -0.5f) * size,
                                   (corner & 4 ? 0.5f : -0.5f) * size};
      const engine::Vector3 s = camera->WorldToScreenPoint(centre + offset);
      minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
      minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
    }
    return {static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX), static_cast<int>(maxY)};
  }
};

// The tutorial marks the first stack's lowest box and holds it marked while
// the finger waits at the conveyor: the marked box pulses, a box of another
// stack stays as it was.
TEST_F(LevelEffectsWindowTest, AMarkedBoxMovesAndARestingOneKeepsStill) {
  StartGame();
  PressTitleStart();
  PressInGameStart();
  const BoxStack* stack = Controller()->_pBoxStacks().front().Get();
  ASSERT_TRUE(StepUntil([&] {
    const ScreenOverlayFtue* overlay = ScreenOverlayFtue::_pInstance();
    return overlay && overlay->_pIsShowing() && overlay->_pPointerReachedDestination() &&
           stack->_pBoxes().front()->_pState() == Box::EState::MARKED_PICKUP;
  })) << "the demonstration did not mark its box";
  const Box* marked = stack->_pBoxes().front().Get();
  const Box* resting = nullptr;
  for (const engine::Ref<BoxStack>& other : Controller()->_pBoxStacks())
    if (other.Get() != stack && !other->_pBoxes().empty()) resting = other->_pBoxes().front().Get();
  ASSERT_NE(resting, nullptr);

  // Three pictures over half a pulse: the most that changes between two of them.
  std::array<engine::Image, 3> shots;
  for (size_t i = 0; i < shots.size(); ++i) {
    if (i > 0) StepFrames(9);
    shots[i] = Capture("box_marked_" + std::to_string(i + 1) + ".png");
  }
  const auto mostChanged = [&](const PixelRect& area) {
    return std::max({CountChanged(shots[0], shots[1], area, 24), CountChanged(shots[0], shots[2], area, 24),
                     CountChanged(shots[1], shots[2], area, 24)});
  };
  const int markedChanged = mostChanged(ScreenBoxAround(marked->transform()->position(), 1.6f));
  const int restingChanged = mostChanged(ScreenBoxAround(resting->transform()->position(), 1.6f));
  // A box is some 25 pixels across in this view; its pulse moves its outline by a few pixels.
  EXPECT_GT(markedChanged, 80) << "the marked box looks the same from frame to frame";
  EXPECT_GT(markedChanged, 4 * restingChanged);
  EXPECT_LT(restingChanged, 20);
}

// Level 5 has an explosive box. Its explosion, and a forklift's crash effect
// put where it crashed, are on screen in the first frames and still a fifth
// of a second later.
TEST_F(LevelEffectsWindowTest, ExplosionAndCrashEffectsStayOnScreenForSeveralFrames) {
  StartGame(4);
  PressTitleStart();
  PressInGameStart();
  ExplosiveBox* explosive = engine::FindObjectOfType<ExplosiveBox>();
  ASSERT_NE(explosive, nullptr);
  ForkLift* forkLift = Controller()->_pLevelData().front()._forkLift.Get();
  ASSERT_NE(forkLift, nullptr);
  ASSERT_TRUE(forkLift->_impactFx) << "the forklift has no crash effect";

  const engine::Vector3 blast = explosive->transform()->position() + engine::Vector3{0, 0.5f, 0};
  const engine::Vector3 crash = forkLift->transform()->position() + engine::Vector3{0, 0.8f, 0};
  const PixelRect blastArea = ScreenBoxAround(blast, 2.5f), crashArea = ScreenBoxAround(crash, 1.5f);
  const engine::Image before = Capture("effects_before.png");
  explosive->Explode();
  engine::GameObject* impact = forkLift->_impactFx.Get();
  impact->transform()->SetPosition(crash);
  impact->SetActive(true);
  const std::array<int, 3> framesAfter = {1, 6, 12};
  int stepped = 0;
  for (int frames : framesAfter) {
    StepFrames(frames - stepped);
    stepped = frames;
    const engine::Image shot = Capture("effects_" + std::to_string(frames) + ".png");
    ++stepped;
    EXPECT_GT(CountChanged(before, shot, blastArea, 40), blastArea.Area() / 10) << "no explosion " << frames << " frames on";
    EXPECT_GT(CountChanged(before, shot, crashArea, 40), crashArea.Area() / 10) << "no crash effect " << frames << " frames on";
  }
}

// Before any path is drawn, each conveyor's frame is the colour of the
// forklift that delivers to it.
TEST_F(LevelEffectsWindowTest, EachConveyorWearsItsForkliftsColourBeforeAnyPath) {
  StartGame(1);
  PressTitleStart();
  const std::vector<LevelData>& data = Controller()->_pLevelData();
  ASSERT_GE(data.size(), 2u);
  const engine::Image shot = Capture("conveyor_colours.png");
  for (const LevelData& objective : data) {
    SCOPED_TRACE(objective._conveyor->gameObject()->GetName());
    engine::Transform* frame = nullptr;
    for (engine::Transform* child : objective._conveyor->transform()->children())
      if (child->gameObject()->GetName() == "SideLeft") frame = child;
    ASSERT_NE(frame, nullptr);
    const engine::Color expected = Box::ColourOf(objective._forkLift->_colour);
    const engine::Renderer* renderer = frame->gameObject()->GetComponent<engine::Renderer>();
    ASSERT_NE(renderer, nullptr);
    const engine::Color colour = renderer->sharedMaterial()->color();
    EXPECT_NEAR(colour.r, expected.r, 1e-3);
    EXPECT_NEAR(colour.g, expected.g, 1e-3);
    EXPECT_NEAR(colour.b, expected.b, 1e-3);
    // Lit, the frame's pixels keep the colour's hue: its strongest channel leads on screen.
    const PixelRect area = ScreenBoxAround(frame->position(), 0.6f);
    const int strongest = expected.r >= expected.g && expected.r >= expected.b ? 0 : (expected.g >= expected.b ? 1 : 2);
    const int leading = Count(shot, area, [&](int r, int g, int b) {
      const int c[3] = {r, g, b};
      return c[strongest] > 60 && c[strongest] >= c[(strongest + 1) % 3] + 30 && c[strongest] >= c[(strongest + 2) % 3] + 30;
    });
    EXPECT_GT(leading, area.Area() / 10);
  }
}

}  // namespace
}  // namespace gameflow
