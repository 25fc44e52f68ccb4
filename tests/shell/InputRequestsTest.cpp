// Switches decided by requests: the back key, the UI input block (also held
// by the screen manager during transitions) and overlay requests. Presses
// are simulated through the engine's input source and reach real buttons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/input/SimulatedInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/RectTransform.h"
#include "shell/input/BGUIInputBlocker.h"
#include "shell/input/BackButtonHandler.h"
#include "shell/screens/ScreenFacade.h"
#include "shell/screens/ScreenOverlayRequests.h"

using namespace screentest;
using ::testing::ElementsAre;
using VeltoEngine::BGUIInputBlocker;
using VeltoEngine::BooleanStateRequests;

namespace {

// Each test builds its own dispatcher and buttons, because some cases must ask for a block before
// either exists. The clicks counter is shared by every button that MakeButton makes.
class InputRequestsTest : public ScreenTest {
 protected:
  std::shared_ptr<engine::SimulatedInput> input;
  int clicks = 0;

  void SetUp() override {
    ScreenTest::SetUp();
    // Taps are given in pixels, so the resolution is fixed before any canvas is built.
    engine::Screen::SetResolution(800, 600, false);
    input = engine::SimulatedInput::Install();
  }

  engine::ui::EventSystem* MakeEventSystem() {
    engine::GameObject* go = engine::GameObject::Create("EventSystem");
    auto* es = go->AddComponent<engine::ui::EventSystem>();
    go->AddComponent<engine::ui::StandaloneInputModule>();
    return es;
  }

  // A full-screen canvas with one button covering its lower-left 100 x 100 pixels.
  engine::ui::Button* MakeButton(engine::Transform* parent = nullptr) {
    engine::GameObject* canvasObject = engine::GameObject::Create("Canvas");
    if (parent) canvasObject->transform()->SetParent(parent, false);
    canvasObject->AddComponent<engine::ui::Canvas>();
    engine::GameObject* go = engine::GameObject::Create("Button");
    go->transform()->SetParent(canvasObject->transform(), false);
    auto* rect = engine::ui::RectTransform::Ensure(go);
    // With both anchors and the pivot at the lower-left corner, the size delta is the button's
    // real size: it spans 0 to 100 on both axes, and the tap at (50, 50) lands in its middle.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({100, 100});
    go->AddComponent<engine::ui::Image>();
    auto* button = go->AddComponent<engine::ui::Button>();
    // The listener captures the fixture, so the button must not be clicked after the test object
    // is gone.
    button->onClick().Add([this] { ++clicks; });
    return button;
  }

  // Returns the clicks caused by this one tap, not the running total: 1 when it reached a button,
  // 0 when it was blocked. The three frames give the simulated press time to go through the input
  // module to the button.
  int Tap() {
    const int before = clicks;
    input->Tap({50, 50});
    StepFrames(3);
    return clicks - before;
  }
};

TEST_F(InputRequestsTest, TwoBlockersHoldTheUiBlockUntilBothAreGone) {
  MakeEventSystem();
  MakeButton();
  BooleanStateRequests::Context first("first"), second("second");
  // This first tap proves that the button can be reached, so the zeros below can only come from
  // the block.
  EXPECT_EQ(Tap(), 1);
  BGUIInputBlocker::RequestInputBlocked(true, &first);
  BGUIInputBlocker::RequestInputBlocked(true, &second);
  EXPECT_EQ(Tap(), 0);
  // Each Context stands for its own request. Withdrawing the first leaves the second standing, so
  // the block must hold until both are withdrawn.
  BGUIInputBlocker::RequestInputBlocked(false, &first);
  EXPECT_TRUE(BGUIInputBlocker::_pIsInputBlocked());
  EXPECT_EQ(Tap(), 0);
  BGUIInputBlocker::RequestInputBlocked(false, &second);
  EXPECT_FALSE(BGUIInputBlocker::_pIsInputBlocked());
  EXPECT_EQ(Tap(), 1);
}

TEST_F(InputRequestsTest, BlockingWithNoDispatcherLogsAndLeavesInputUnblocked) {
  BooleanStateRequests::Context requester("debug page");
  BGUIInputBlocker::RequestInputBlocked(true, &requester);  // no dispatcher yet
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[BGUIInputBlocker] SetInputBlocked: No current EventSystem"));
  // The failed request must not leave the blocker believing that it holds a block; the dispatcher
  // made next has to accept taps.
  EXPECT_FALSE(BGUIInputBlocker::_pIsInputBlocked());
  MakeEventSystem();
  MakeButton();
  EXPECT_EQ(Tap(), 1);
  // Cleared so that the next check sees only what the release itself logs.
  log().Clear();
  BGUIInputBlocker::RequestInputBlocked(false, &requester);
  EXPECT_FALSE(log().Contains(engine::LogType::Error, "No blocked EventSystem"));
  EXPECT_EQ(Tap(), 1);
}

TEST_F(InputRequestsTest, ABlockHoldsForDispatchersMadeCurrentLater) {
  engine::ui::EventSystem* es = MakeEventSystem();
  MakeButton();
  BooleanStateRequests::Context requester("debug page");
  BGUIInputBlocker::RequestInputBlocked(true, &requester);
  EXPECT_TRUE(BGUIInputBlocker::_pIsInputBlocked());
  EXPECT_EQ(Tap(), 0);
  // A scene change brings a new dispatcher: still blocked.
  engine::DestroyImmediate(es->gameObject());
  // The old dispatcher is already gone, so the new one alone could carry the tap. No click means
  // that the block follows the standing request, not the object that was current when it was made.
  MakeEventSystem();
  EXPECT_EQ(Tap(), 0);
  BGUIInputBlocker::RequestInputBlocked(false, &requester);
  EXPECT_EQ(Tap(), 1);
}

TEST_F(InputRequestsTest, TheBackKeyIsSwitchedOffWhileASourceAsks) {
  BooleanStateRequests::Context pause("pause");
  // With no handler in the scene the request is answered with a warning; the same source asks
  // again below, once a handler exists.
  BackButtonHandler::BlockBackButton(true, &pause);
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "[BackButtonHandler] BlockBackButton: No handler"));

  auto* facade = engine::GameObject::Create("Screens")->AddComponent<ScreenFacade>();
  RecordingScreen* main = MakeScreen("Main", facade->transform());
  engine::GameObject::Create("Back")->AddComponent<BackButtonHandler>();
  StepFrame();
  facade->ShowScreen(main, false, true);
  // Drops the notices from showing Main, so that the lists read below come from the key presses
  // alone.
  TakeLog();

  BackButtonHandler::BlockBackButton(true, &pause);
  EXPECT_TRUE(log().Contains(engine::LogType::Log, "[BackButtonHandler] BlockBackButton: True, pause"));
  input->KeyPress(engine::EKeyCode::ESCAPE);
  StepFrames(3);
  EXPECT_TRUE(TakeLog().empty());
  // The key press is the same before and after this line, so the release alone decides whether
  // Main hears it.
  BackButtonHandler::BlockBackButton(false, &pause);
  input->KeyPress(engine::EKeyCode::ESCAPE);
  StepFrames(3);
  EXPECT_THAT(TakeLog(), ElementsAre("Main.Back"));
}

TEST_F(InputRequestsTest, AnOverlayShowsWhileRequestsStand) {
  auto* facade = engine::GameObject::Create("Screens")->AddComponent<ScreenFacade>();
  RecordingScreen* overlay = MakeScreen<OtherScreen>("Tip", facade->transform());
  StepFrame();
  VeltoEngine::ScreenOverlayRequests requests(overlay);
  BooleanStateRequests::Context a("a"), b("b");
  // Visibility follows the set of standing requests: a shows the overlay, adding b changes
  // nothing, removing a leaves b holding it open, and removing b hides it.
  requests.RequestState(true, &a);
  EXPECT_TRUE(overlay->_pIsShowing());
  TakeLog();
  requests.RequestState(true, &b);  // already showing: nothing
  EXPECT_TRUE(TakeLog().empty());
  requests.RequestState(false, &a);
  EXPECT_TRUE(overlay->_pIsShowing());
  requests.RequestState(false, &b);
  EXPECT_FALSE(overlay->_pIsShowing());
  EXPECT_EQ(facade->_pActiveScreenFlows().size(), 1u);  // the overlay's flow went back to the pool
}

TEST_F(InputRequestsTest, UiInputReachesScreensWhileAScreenTransitionRuns) {
  MakeEventSystem();
  auto* facade = engine::GameObject::Create("Screens")->AddComponent<ScreenFacade>();
  RecordingScreen* a = MakeScreen("A", facade->transform());
  RecordingScreen* b = MakeScreen<OtherScreen>("B", facade->transform());
  // The fake tweener lets the test decide how long B animates: B stays in transition through the
  // frames of a tap, until tweeningIn is cleared and a frame runs.
  FakeTweener* bIn = AddTweener(b);
  MakeButton(a->transform());  // the button lives on screen A
  StepFrame();
  facade->ShowScreen(a, false, true);
  EXPECT_EQ(Tap(), 1);

  facade->ShowPopupOverlay(b);  // B animates in over A
  // An assertion that stops the test: without a running transition the tap below would prove
  // nothing.
  ASSERT_TRUE(facade->_pIsAnyScreenTweening());
  EXPECT_EQ(Tap(), 1) << "transitions do not block UI input";
  EXPECT_FALSE(BGUIInputBlocker::_pIsInputBlocked());
  // Checked again because Tap itself steps three frames, in which the animation could have ended.
  ASSERT_TRUE(facade->_pIsAnyScreenTweening()) << "the tap came while B still animated";
  bIn->tweeningIn = false;
  StepFrame();
  EXPECT_FALSE(facade->_pIsAnyScreenTweening());
  EXPECT_EQ(Tap(), 1);
}

}  // namespace
