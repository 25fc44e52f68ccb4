/*
 * Feeds keys, pointer, touches, axes and sensors in through a simulator and reads them back
 * through the static Input queries, frame by frame. Calls on the simulator build a script, in
 * which Wait and NextFrame push the events after them into later frames. StepFrame then applies
 * the events that are due, so a test scripts first, steps, and asserts on the state of that one
 * frame. One test hands its events straight to Input::Feed instead, and they too wait for the next
 * step.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/SimulatedInput.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::EKeyCode;
using engine::ETouchPhase;
using engine::Input;
using engine::SimulatedInput;
using engine::Vector2;

class InputTest : public engine::testing::EngineTest {
 protected:
  // The base set-up goes first, so that the simulator is installed into an engine already prepared
  // for this test.
  void SetUp() override {
    EngineTest::SetUp();
    sim_ = SimulatedInput::Install();
  }
  std::shared_ptr<SimulatedInput> sim_;
};

// Wait(3) puts the release three frames after the press: the down edge falls in frame 1, held
// covers frames 1 to 3, the up edge falls in frame 4, and frame 5 shows that nothing lingers.
TEST_F(InputTest, KeyEdgesLastOneFrameAndHeldLastsUntilRelease) {
  sim_->KeyDown(EKeyCode::SPACE).Wait(3).KeyUp(EKeyCode::SPACE);
  struct Expect {
    bool down, held, up;
  };
  const Expect frames[] = {{true, true, false}, {false, true, false}, {false, true, false},
                           {false, false, true}, {false, false, false}};
  for (const Expect& e : frames) {
    StepFrame();
    EXPECT_EQ(Input::GetKeyDown(EKeyCode::SPACE), e.down) << "frame " << engine::Time::frameCount();
    EXPECT_EQ(Input::GetKey(EKeyCode::SPACE), e.held) << "frame " << engine::Time::frameCount();
    EXPECT_EQ(Input::GetKeyUp(EKeyCode::SPACE), e.up) << "frame " << engine::Time::frameCount();
  }
  EXPECT_FALSE(Input::GetKey(EKeyCode::ESCAPE));
}

// The edges are kept apart from the held state, so a press and release applied together leave both
// edges true while held is already false. A touch has a single phase and cannot show both at once.
TEST_F(InputTest, APressAndReleaseInOneFrameShowBothEdges) {
  sim_->KeyDown(EKeyCode::ESCAPE).KeyUp(EKeyCode::ESCAPE).PointerDown({10, 10}).PointerUp();
  StepFrame();
  EXPECT_TRUE(Input::GetKeyDown(EKeyCode::ESCAPE));
  EXPECT_TRUE(Input::GetKeyUp(EKeyCode::ESCAPE));
  EXPECT_FALSE(Input::GetKey(EKeyCode::ESCAPE));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::BEGAN);
  StepFrame();  // the touch's end shows a frame later, so its start is not lost
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::ENDED);
  StepFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

// Drag uses one point per frame and lifts in the frame after the last, so five points take six
// frames. The delta is measured from the frame before: (125, 105) less (110, 100) is (15, 5). The
// repeated point gives STATIONARY with no delta, and ENDED stays at the last point.
TEST_F(InputTest, DrawingAPathGivesBeganMovedStationaryAndEndedPhases) {
  sim_->Drag({{100, 100}, {110, 100}, {125, 105}, {125, 105}, {140, 120}});
  struct Expect {
    ETouchPhase phase;
    Vector2 position, delta;
    bool down, held, up;
  };
  const Expect frames[] = {
      {ETouchPhase::BEGAN, {100, 100}, {0, 0}, true, true, false},
      {ETouchPhase::MOVED, {110, 100}, {10, 0}, false, true, false},
      {ETouchPhase::MOVED, {125, 105}, {15, 5}, false, true, false},
      {ETouchPhase::STATIONARY, {125, 105}, {0, 0}, false, true, false},
      {ETouchPhase::MOVED, {140, 120}, {15, 15}, false, true, false},
      {ETouchPhase::ENDED, {140, 120}, {0, 0}, false, false, true},
  };
  for (const Expect& e : frames) {
    StepFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    const engine::Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, e.phase);
    EXPECT_EQ(t.position, e.position);
    EXPECT_EQ(t.deltaPosition, e.delta);
    EXPECT_EQ(t.fingerId, 0);
    // rawPosition stays where the touch began while position follows the path.
    EXPECT_EQ(t.rawPosition, Vector2(100, 100));
    EXPECT_EQ(Input::GetMouseButtonDown(0), e.down);
    EXPECT_EQ(Input::GetMouseButton(0), e.held);
    EXPECT_EQ(Input::GetMouseButtonUp(0), e.up);
    EXPECT_EQ(Input::mousePosition(), engine::Vector3(e.position, 0));
  }
  // The touch is gone one frame after ENDED, but the mouse position keeps its last value.
  StepFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), engine::Vector3(140, 120, 0));
  EXPECT_TRUE(sim_->Idle());
}

// Twelve frames leave room for the press and the release around the ten moves. A step that did not
// change the position would read as STATIONARY and lower the count.
TEST_F(InputTest, DrawPathMovesEveryFrame) {
  sim_->DrawPath({0, 0}, {100, 50}, 10);
  int moved = 0;
  for (int i = 0; i < 12; ++i) {
    StepFrame();
    if (Input::touchCount() == 1 && Input::GetTouch(0).phase == ETouchPhase::MOVED) ++moved;
  }
  EXPECT_EQ(moved, 10);
  EXPECT_EQ(Input::mousePosition(), engine::Vector3(100, 50, 0));
}

// Frame 1 begins finger 3; frame 2 begins finger 7 and moves 3; frame 3 ends 3; frame 4 ends 7.
TEST_F(InputTest, FingersAreTouchesAndTheFirstDrivesThePrimaryPointer) {
  sim_->TouchBegan(3, {10, 20}).NextFrame().TouchBegan(7, {300, 40}).TouchMoved(3, {15, 20}).NextFrame();
  sim_->TouchEnded(3, {16, 20}).NextFrame().TouchEnded(7, {300, 40});
  StepFrame();
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  StepFrame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::MOVED);
  EXPECT_EQ(Input::GetTouch(1).phase, ETouchPhase::BEGAN);
  EXPECT_EQ(Input::mousePosition(), engine::Vector3(15, 20, 0));  // the second finger does not move it
  StepFrame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::ENDED);
  StepFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  // With finger 3 gone, finger 7 has moved down to index 0. An index holds for one frame only;
  // fingerId is what follows a finger.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::ENDED);
  // Finger 7 does not inherit the primary pointer, so lifting it gives no button edge.
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

// The key and the button get ordinary up edges, but the touch ends as CANCELED, which lets a
// reader tell it from a lifted finger.
TEST_F(InputTest, ReleaseAllLetsGoOfEverything) {
  sim_->KeyDown(EKeyCode::W).PointerDown({5, 5}).NextFrame().ReleaseAll();
  StepFrame();
  StepFrame();
  EXPECT_TRUE(Input::GetKeyUp(EKeyCode::W));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::anyKey());
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::CANCELED);
}

TEST_F(InputTest, AxesCombineKeysAndAnalogueValues) {
  sim_->KeyDown(EKeyCode::D);
  StepFrame(0.1);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5);  // eases in at 3 per second
  // Five more steps of 0.3 would reach 1.8; the value stops at 1.
  StepFrames(5, 0.1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
  sim_->KeyDown(EKeyCode::LEFT_ARROW);
  StepFrame(0.1);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);  // both ways cancel
  // What is left of the positive value is thrown away on reversal, so the first frame gives 0 - 3
  // * 0.1 = -0.3.
  sim_->KeyUp(EKeyCode::D);
  StepFrame(0.1);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5);  // reversing snaps through zero

  // A fed analogue value skips the easing and reads 0.95 after one frame, and 7 is cut to 1.
  sim_->SetAxis("Vertical", 0.95f);
  StepFrame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.95f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.95f);
  sim_->SetAxis("Vertical", 7.0f);
  StepFrame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);

  // An unknown axis reads 0, and two reads log one error, so polling it does not fill the log.
  EXPECT_FLOAT_EQ(Input::GetAxis("NoSuchAxis"), 0.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("NoSuchAxis"), 0.0f);
  EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
}

TEST_F(InputTest, NamedButtonsReadTheirKeys) {
  sim_->KeyDown(EKeyCode::ESCAPE).KeyDown(EKeyCode::SPACE);
  StepFrame();
  EXPECT_TRUE(Input::GetButtonDown("Cancel"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_TRUE(Input::GetButton("Submit"));
  EXPECT_FALSE(Input::GetButton("Fire1"));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Jump"), 1.0f);
}

TEST_F(InputTest, KeysHaveNamesAndWindowScancodes) {
  // Value 0 is left out. Each later key needs a name that leads back to it, so a new key with a
  // missing or shared name fails here.
  for (int k = 1; k < static_cast<int>(EKeyCode::COUNT); ++k) {
    const auto key = static_cast<EKeyCode>(k);
    EXPECT_EQ(engine::KeyFromName(engine::KeyName(key)), key);
  }
  EXPECT_EQ(engine::KeyName(EKeyCode::PAGE_UP), "PageUp");
  EXPECT_FALSE(engine::KeyFromName("Nope").has_value());
  // USB HID keyboard usage ids, which the window system's scancodes follow.
  EXPECT_EQ(engine::KeyFromScancode(0x04), EKeyCode::A);
  EXPECT_EQ(engine::KeyFromScancode(0x29), EKeyCode::ESCAPE);
  EXPECT_EQ(engine::KeyFromScancode(0x4B), EKeyCode::PAGE_UP);
  EXPECT_EQ(engine::KeyFromScancode(0x3A), EKeyCode::F1);
  EXPECT_FALSE(engine::KeyFromScancode(0x00).has_value());
}

// Before anything is fed, acceleration reads one unit along -z and no gyro is reported; feeding
// the sensors makes the gyro count as supported.
TEST_F(InputTest, SensorStandInsReadWhatIsFed) {
  EXPECT_EQ(Input::acceleration(), engine::Vector3(0, 0, -1));
  EXPECT_FALSE(Input::gyroSupported());
  EXPECT_FALSE(Input::gyro().enabled());
  sim_->SetAcceleration({0.5f, 0, -0.5f}).SetGravity({0, 0, 1});
  StepFrame();
  EXPECT_EQ(Input::acceleration(), engine::Vector3(0.5f, 0, -0.5f));
  EXPECT_TRUE(Input::gyroSupported());
  EXPECT_GT(Input::gyro().gravity().z, 0.866f);
}

TEST_F(InputTest, EventsFedDirectlyApplyInTheNextInputStageAndBadValuesAreDropped) {
  Input::Feed().PointerMoved({40, 30});
  Input::Feed().MouseButtonDown(1);
  EXPECT_FALSE(Input::mousePresent());
  StepFrame();
  EXPECT_TRUE(Input::mousePresent());
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::touchCount(), 0);  // only the primary button stands in for a finger
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The event is dropped whole: the valid y of 3 is not taken either, and the pointer stays at
  // (40, 30).
  Input::Feed().PointerMoved({nan, 3});
  StepFrame();
  EXPECT_EQ(Input::mousePosition(), engine::Vector3(40, 30, 0));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Non-finite"));
  Input::Feed().MouseButtonDown(7);  // no such button: ignored
  StepFrame();
  EXPECT_FALSE(Input::GetMouseButtonDown(7));
}

}  // namespace
