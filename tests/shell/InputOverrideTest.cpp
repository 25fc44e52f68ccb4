/*
 * Checks input that can be replaced by functions, and the simulated button presses built on it. An
 * attempted press feeds a made-up touch through the input module, so it obeys the same hit testing
 * as a real finger, while a simulated success clicks the button directly. The fixture builds a
 * scene whose input module reads through the replaceable input and counts the clicks. A hold-down
 * detector is tested too, including its release when a scene loads.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/SimulatedInput.h"
#include "engine/scene/SceneManager.h"
#include "shell/input/HoldDownDetect.h"
#include "shell/input/OverridableInput.h"
#include "shell/input/SimulateButtonPress.h"
#include "tests/engine/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::LogType;
using VeltoEngine::OverridableInput;
using VeltoEngine::OverridableInputModule;

class InputOverrideTest : public uitest::UiTest {
 protected:
  // An event system whose module reads through the overridable input, a
  // canvas and a button at (100, 100) sized 200 x 80.
  engine::ui::Button* MakeButtonScene() {
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<engine::ui::EventSystem>();
    events->AddComponent<OverridableInputModule>();
    engine::ui::Canvas* canvas = MakeCanvas("Canvas");
    auto* image = MakeImage(canvas, "Play", engine::Rect{100, 100, 200, 80});
    auto* button = image->gameObject()->AddComponent<engine::ui::Button>();
    // The listener captures the fixture, so clicks on any button made here add to the same
    // counter.
    button->onClick().Add([this] { ++_clicks; });
    return button;
  }
  int _clicks = 0;
};

TEST_F(InputOverrideTest, FirstInstanceStaysTheInstanceAndNoSecondTakesOver) {
  auto* first = GameObject::Create("A")->AddComponent<OverridableInput>();
  auto* second = GameObject::Create("B")->AddComponent<OverridableInput>();
  EXPECT_EQ(OverridableInput::_pInstance(), first);
  engine::DestroyImmediate(second->gameObject());
  EXPECT_EQ(OverridableInput::_pInstance(), first);
  // The third object is created while the first still holds the role. When the first is destroyed
  // the role is left empty and does not pass to this survivor.
  GameObject::Create("C")->AddComponent<OverridableInput>();
  engine::DestroyImmediate(first->gameObject());
  EXPECT_EQ(OverridableInput::_pInstance(), nullptr);
}

TEST_F(InputOverrideTest, WithoutOverridesTheDevicesTouchesAreReported) {
  auto simulated = engine::SimulatedInput::Install();
  simulated->TouchBegan(3, engine::Vector2{40, 50});
  // The touch is queued before the frame is stepped, so the device reports it when the input is
  // read.
  StepFrame();
  auto* input = GameObject::Create("Input")->AddComponent<OverridableInput>();
  ASSERT_EQ(input->touchCount(), 1);
  EXPECT_EQ(input->GetTouch(0).fingerId, 3);
  // An override takes precedence over the device, which still has its touch at this point.
  input->_pGetTouchCountOverride = [] { return 0; };
  EXPECT_EQ(input->touchCount(), 0);
}

TEST_F(InputOverrideTest, SimulatedAttemptTapsTheButtonCentreThroughTheEventPath) {
  engine::ui::Button* button = MakeButtonScene();
  OverridableInput* input = OverridableInput::_pInstance();
  ASSERT_NE(input, nullptr);
  // This call only installs the overrides; the touch is delivered as the input is read.
  SimulateButtonPress::SimulateButtonPressAttempt(button);

  ASSERT_EQ(input->touchCount(), 1);
  // Each GetTouch call advances the simulated tap: the first gives the began phase, the second
  // gives the ended phase and removes the overrides. The result is therefore kept in a local, as
  // reading again would change it. The position is the button's centre: 100 + 200 / 2 = 200 and
  // 100 + 80 / 2 = 140.
  const engine::Touch began = input->GetTouch(0);
  EXPECT_EQ(began.phase, engine::ETouchPhase::BEGAN);
  EXPECT_EQ(began.fingerId, 1);
  EXPECT_EQ(began.tapCount, 0);
  EXPECT_FLOAT_EQ(began.position.x, 200);
  EXPECT_FLOAT_EQ(began.position.y, 140);
  const engine::Touch ended = input->GetTouch(0);
  EXPECT_EQ(ended.phase, engine::ETouchPhase::ENDED);
  EXPECT_EQ(input->touchCount(), 0);  // the device's again
  EXPECT_FALSE(input->_pGetTouchOverride);

  // Through the real module: pressed in one frame, released and clicked in the next.
  SimulateButtonPress::SimulateButtonPressAttempt(button);
  StepFrames(3);
  EXPECT_EQ(_clicks, 1);
}

TEST_F(InputOverrideTest, AttemptWithoutTheOverrideSourceIsReported) {
  GameObject* events = GameObject::Create("EventSystem");
  events->AddComponent<engine::ui::EventSystem>();
  // The standard module does not bring in an OverridableInput, so the attempt has nothing to
  // install its touch on.
  events->AddComponent<engine::ui::StandaloneInputModule>();
  auto* image = MakeImage(MakeCanvas("Canvas"), "Play", engine::Rect{0, 0, 10, 10});
  SimulateButtonPress::SimulateButtonPressAttempt(image->gameObject()->AddComponent<engine::ui::Button>());
  EXPECT_TRUE(log().Contains(LogType::Error,
                             "[SimulateButtonPress] Cannot simulate button press without OverridableInput"));
}

TEST_F(InputOverrideTest, SimulatedSuccessClicksEvenACoveredButton) {
  engine::ui::Button* button = MakeButtonScene();
  // The cover's canvas is given order 10 and its image spans 800 x 600, so it lies over the
  // button's centre at (200, 140).
  MakeImage(MakeCanvas("Cover", 10), "Cover", engine::Rect{0, 0, 800, 600});
  SimulateButtonPress::SimulateButtonPressSuccess(button);
  // The click has already happened, with no frame stepped, because the success path does not go
  // through hit testing.
  EXPECT_EQ(_clicks, 1);
  SimulateButtonPress::SimulateButtonPressAttempt(button);
  StepFrames(3);
  EXPECT_EQ(_clicks, 1);  // the tap lands on the cover
}

TEST_F(InputOverrideTest, HoldDownFollowsThePointerAndTheFirstIsReleasedBySceneLoads) {
  engine::ui::Canvas* canvas = MakeCanvas("Canvas");
  auto* first = MakeImage(canvas, "FastForward", engine::Rect{0, 0, 10, 10})->gameObject()->AddComponent<HoldDownDetect>();
  auto* later = MakeImage(canvas, "Other", engine::Rect{20, 0, 10, 10})->gameObject()->AddComponent<HoldDownDetect>();
  engine::ui::PointerEventData data;
  // The pointer handlers are called directly, so no event system is needed.
  first->OnPointerDown(data);
  later->OnPointerDown(data);
  EXPECT_TRUE(first->_pHeldDown());
  // Raising the event by hand stands for a scene load. Only the first detector responds to it; the
  // later one stays held until its own pointer is released.
  engine::SceneManager::sceneLoaded().Raise(engine::SceneManager::CreateScene("Level"), engine::LoadSceneMode::Single);
  EXPECT_FALSE(first->_pHeldDown());
  EXPECT_TRUE(later->_pHeldDown());
  later->OnPointerUp(data);
  EXPECT_FALSE(later->_pHeldDown());
}

}  // namespace
