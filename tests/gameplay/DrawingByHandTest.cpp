// Paths drawn on shipped levels as a finger draws them, through the
// simulated input on the level's own camera: which forklift a press picks,
// when a path is kept and valid, and that a pointer which is not touching
// marks nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HandDrawing.h"
#include "engine/input/PointerEvents.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/warehouse/Box.h"
#include "gameplay/warehouse/BoxStack.h"

namespace {

using engine::Vector2;
using gameflow::EGameState;
using DrawingByHandTest = handdrawing::HandDrawingTest;

// A forklift that has its path is not picked again: pressing it and
// drawing anew leaves its path as it was, and the other forklift's path
// still sets both off.
TEST_F(DrawingByHandTest, AForkliftWithAPathIsNotPickedToDrawAgain) {
  StartLevel(2);
  LineDrawer* red = DrawerOf("ForkLiftRed");
  ASSERT_TRUE(red && DrawerOf("ForkLiftBlue"));
  Draw({{-12, -6}, {7, -6}, {7, -3.6f}});
  ASSERT_TRUE(red->_pHasValidEndPosition());
  const std::vector<engine::Vector3> drawn = red->_pPositions();
  ASSERT_GT(drawn.size(), 10u);

  // Pressed again and dragged six units off: no new path.
  _input->PointerDown(Screen({-12, -6}));
  _driver->StepFrame();
  EXPECT_FALSE(red->_pIsDrawingLine());
  Draw({{-12, -6}, {-12, -12}});
  EXPECT_EQ(red->_pPositions(), drawn);
  EXPECT_TRUE(red->_pHasValidEndPosition());
  EXPECT_NE(Controller()->_pGameState(), EGameState::MOVE_FORKLIFTS);

  Draw({{-12, 5}, {7, 5}, {7, 7.4f}});
  EXPECT_EQ(Controller()->_pGameState(), EGameState::MOVE_FORKLIFTS);
}

// A finger lifted over its own conveyor keeps a path of exactly the
// minimum point count, which is then valid; one point fewer is cancelled
// and not valid.
TEST_F(DrawingByHandTest, APathOfExactlyTheMinimumPointCountIsKept) {
  const struct {
    size_t points;
    bool kept;
  } cases[] = {{static_cast<size_t>(LineDrawer::MIN_LINE_POSITION_COUNT), true},
               {static_cast<size_t>(LineDrawer::MIN_LINE_POSITION_COUNT) - 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    TearDown();
    SetUp();
    StartLevel(1);
    LineDrawer* drawer = DrawerOf("ForkLiftRed");
    ASSERT_NE(drawer, nullptr);
    _input->PointerDown(Screen({-12, -6}));
    _driver->StepFrame();
    ASSERT_TRUE(drawer->_pIsDrawingLine());
    // Held six units south: one point a frame, until the count is reached.
    for (int frame = 0; frame < 30 && drawer->_pPositions().size() < c.points; ++frame) {
      _input->PointerMove(Screen({-12, -12}));
      _driver->StepFrame();
    }
    ASSERT_EQ(drawer->_pPositions().size(), c.points);
    // Lifted over the red conveyor in the next frame.
    _input->PointerMove(Screen({7, -3.6f})).PointerUp();
    _driver->StepFrame();
    EXPECT_FALSE(drawer->_pIsDrawingLine());
    EXPECT_EQ(drawer->_pIsLineDrawingCancelled(), !c.kept);
    EXPECT_EQ(drawer->_pHasValidEndPosition(), c.kept);
  }
}

// The red path drawn to the blue forklift's conveyor and lifted there is
// not valid, whether the finger stays on it or is lifted.
TEST_F(DrawingByHandTest, APathEndingOnAnotherForkliftsConveyorIsNotValid) {
  StartLevel(2);
  LineDrawer* red = DrawerOf("ForkLiftRed");
  ASSERT_NE(red, nullptr);
  Draw({{-12, -6}, {-2, 7.4f}, {7, 7.4f}}, 60);
  EXPECT_FALSE(red->_pIsDrawingLine());
  EXPECT_GT(red->_pPositions().size(), static_cast<size_t>(LineDrawer::MIN_LINE_POSITION_COUNT));
  EXPECT_FALSE(red->_pHasValidEndPosition());
}

// Between two paths the mouse, moved with no button down, passes over
// every stack the first path left unmarked: nothing is entered or marked.
TEST_F(DrawingByHandTest, AMouseMovedWithoutAButtonMarksNoStack) {
  StartLevel(2);
  Draw({{-12, -6}, {7, -6}, {7, -3.6f}});
  ASSERT_EQ(Controller()->_pGameState(), EGameState::DRAW_PATH);
  std::vector<BoxStack*> unmarked;
  for (BoxStack* stack : engine::FindObjectsOfType<BoxStack>())
    if (!stack->_pStackHasBoxMarkedForPickup()) unmarked.push_back(stack);
  ASSERT_FALSE(unmarked.empty());
  for (BoxStack* stack : unmarked) {
    const engine::Vector3 p = stack->transform()->position();
    for (float dx : {-1.0f, 0.0f, 1.0f}) {
      _input->PointerMove(Screen({p.x + dx, p.z}));
      _driver->StepFrame();
      EXPECT_EQ(engine::PointerEvents::hovered(), nullptr);
    }
    _driver->StepFrame();  // past the stack's half-second mark pause
    StepFrames(40);
  }
  for (BoxStack* stack : unmarked) {
    EXPECT_FALSE(stack->_pStackHasBoxMarkedForPickup()) << stack->GetName();
    for (const engine::Ref<Box>& box : stack->_pBoxes())
      if (box) {
        EXPECT_NE(box->_pState(), Box::EState::MARKED_PICKUP) << box->GetName();
      }
  }

  // The same pass with the button down on open floor (no forklift picked),
  // as a finger touching the screen, marks them.
  _input->PointerDown(Screen({0, -12}));
  _driver->StepFrame();
  for (BoxStack* stack : unmarked) {
    const engine::Vector3 p = stack->transform()->position();
    for (float dx : {-1.0f, 0.0f, 1.0f}) {
      _input->PointerMove(Screen({p.x + dx, p.z}));
      _driver->StepFrame();
    }
    StepFrames(40);
  }
  const bool anyMarked = std::any_of(unmarked.begin(), unmarked.end(),
                                     [](const BoxStack* s) { return s->_pStackHasBoxMarkedForPickup(); });
  EXPECT_TRUE(anyMarked) << "a touching finger marks the stacks it passes";
}

}  // namespace
