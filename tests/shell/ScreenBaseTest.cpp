// A screen's show and exit, its two completions, layers and helpers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/SafeArea.h"
#include "foundation/jobs/JobCounter.h"
#include "shell/screens/ScreenBaseProject.h"

using namespace screentest;
using ::testing::ElementsAre;

namespace {

// Takes screens through show, tween in, tween out and exit, both by direct calls and through
// flows, and compares the hooks they log with the expected order. Taking the log also empties it,
// so a test discards the set-up's entries before the part it checks. Fake tweeners hold a tween
// open until the test clears their flag, and the next frame lets the screen notice. The remaining
// tests cover layers, the colour and name helpers, the project screen's fade and the safe area
// rectangle.
class ScreenBaseTest : public ScreenTest {};

TEST_F(ScreenBaseTest, WithoutAnimatorsShowAndExitCompleteInsideTheCall) {
  ScreenFlow flow;
  RecordingScreen* a = MakeScreen("A");
  int shown = 0, exited = 0, showEvents = 0, exitEvents = 0;
  // These event listeners are separate from the callback passed to a single call; both kinds must
  // fire.
  a->_pOnShowComplete().Add([&] { ++showEvents; });
  a->_pOnExitComplete().Add([&] { ++exitEvents; });

  a->ShowScreen(&flow, false, [&] { ++shown; });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(showEvents, 1);
  EXPECT_TRUE(a->_pIsShowing());
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_FALSE(a->showingSeenAtShow);  // a fresh show: not yet showing inside the hook

  // A repeated show runs the hook again, sees itself showing and completes at once.
  a->ShowScreen(&flow, false, [&] { ++shown; });
  EXPECT_TRUE(a->showingSeenAtShow);
  EXPECT_EQ(shown, 2);

  a->ExitScreen(false, false, [&] { ++exited; });
  EXPECT_EQ(exited, 1);
  EXPECT_EQ(exitEvents, 1);
  EXPECT_FALSE(a->_pIsShowing());
  EXPECT_FALSE(a->gameObject()->activeSelf());
  // The screen lets go of its flow when the exit completes. While it holds one, it refuses to be
  // shown by any other flow.
  EXPECT_EQ(a->_pScreenFlow(), nullptr);
  EXPECT_THAT(TakeLog(), ElementsAre("A.OnInitialise", "A.OnShowScreen", "A.OnScreenShowComplete", "A.OnShowScreen",
                                     "A.OnScreenShowComplete", "A.OnExitScreen", "A.OnScreenExitComplete"));
}

// C carries one blocking and one free animator so that two moments can be told apart: the end of
// the blocking one lets B start, and the end of both completes C's own exit.
TEST_F(ScreenBaseTest, ABlockingAnimatorReleasesTheFirstStageAndTheExitEndsWithTheLastAnimator) {
  RecordingScreen* b = MakeScreen("B");
  ScreenFlow fresh;
  RecordingScreen* c = MakeScreen("C");
  FakeTweener* cBlocking = AddTweener(c, true);
  FakeTweener* cFree = AddTweener(c, false);
  fresh.ShowScreen(c, false, true);
  // The show waits for both animators, so both flags are cleared before the frame in which the
  // screen checks them.
  cBlocking->tweeningIn = cFree->tweeningIn = false;
  StepFrame();
  ASSERT_TRUE(c->_pIsShowing());
  ASSERT_EQ(c->_pCurrentTweenType(), ScreenBase::ScreenTweenType::Idle);
  TakeLog();

  fresh.ShowScreen(b, false, true);  // OUT_IN: C leaves first
  EXPECT_EQ(c->_pCurrentTweenType(), ScreenBase::ScreenTweenType::TweenOut);
  EXPECT_FALSE(b->_pIsShowing());
  StepFrame();
  EXPECT_FALSE(b->_pIsShowing());

  cBlocking->tweeningOut = false;  // the blocking one ends: the second stage may start
  StepFrame();
  EXPECT_TRUE(b->_pIsShowing());
  EXPECT_TRUE(c->gameObject()->activeSelf());  // still exiting: the free animator runs
  EXPECT_EQ(c->_pCurrentTweenType(), ScreenBase::ScreenTweenType::TweenOut);

  // With the last animator done, the exit completes: C is hidden and logs its final hook, while B
  // has been showing since the frame before.
  cFree->tweeningOut = false;
  StepFrame();
  EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_FALSE(c->_pIsShowing());
  EXPECT_EQ(fresh._pCurrentScreen(), b);
  // C's release of the stage starts B (no animators: shown at once) before C's soft hook.
  EXPECT_THAT(TakeLog(), ElementsAre("C.OnExitScreen", "B.OnInitialise", "B.OnShowScreen", "B.OnScreenShowComplete",
                                     "C.OnScreenSoftExitComplete", "C.OnScreenExitComplete"));
}

TEST_F(ScreenBaseTest, InTheSecondStageSoftCompletionComesOnlyWithHardCompletion) {
  // IN_OUT: B arrives first, then A exits as the second stage.
  ScreenFlow flow;
  RecordingScreen* a = MakeScreen("A");
  FakeTweener* aBlocking = AddTweener(a, true);
  FakeTweener* aFree = AddTweener(a, false);
  // Neither animator takes part in A's show, so A is settled at once and the two matter only for
  // its exit.
  aBlocking->autoIn = aFree->autoIn = false;
  RecordingScreen* b = MakeScreen("B");
  // This setting of the arriving screen reverses the order: B comes in while A is still there, and
  // A leaves afterwards.
  b->SetShowPreviousWhileTweeningIn(true);
  flow.ShowScreen(a, false, true);
  TakeLog();

  flow.ShowScreen(b, false, true);
  EXPECT_TRUE(b->_pIsShowing());
  EXPECT_EQ(a->_pCurrentTweenType(), ScreenBase::ScreenTweenType::TweenOut);
  aBlocking->tweeningOut = false;
  StepFrame();
  // The blocking animator has ended, but in the second stage no other screen waits for that. The
  // free one still holds both A's exit and the flow's transition open, and A logs no soft exit
  // hook.
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_TRUE(flow._pIsTransitioning());
  aFree->tweeningOut = false;
  StepFrame();
  EXPECT_FALSE(flow._pIsTransitioning());
  EXPECT_THAT(TakeLog(), ElementsAre("B.OnInitialise", "B.OnShowScreen", "B.OnScreenShowComplete",
                                     "B.OnScreenSoftShowComplete", "A.OnExitScreen", "A.OnScreenExitComplete"));
}

TEST_F(ScreenBaseTest, EndingATweenThatIsNotRunningLogsItsStateAndChangesNothing) {
  RecordingScreen* a = MakeScreen("A");
  // The screen was never shown, so there is no tween to end. Completing one anyway would run hooks
  // for a show or an exit that never began.
  a->EndTweenIn();
  a->EndTweenOut();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenBase] EndTweenIn - Tween state = Idle"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenBase] EndTweenOut - Tween state = Idle"));
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScreenBaseTest, CancellingAShowHidesTheScreenAndDropsItsCallbacks) {
  ScreenFlow flow;
  RecordingScreen* a = MakeScreen("A");
  a->CancelShowScreen();  // hidden: nothing
  EXPECT_TRUE(TakeLog().empty());

  // The tweener keeps the show open in TweenIn. Without one it would complete inside the call and
  // leave nothing to cancel.
  AddTweener(a);
  int shown = 0;
  a->ShowScreen(&flow, false, [&] { ++shown; });
  ASSERT_EQ(a->_pCurrentTweenType(), ScreenBase::ScreenTweenType::TweenIn);
  a->CancelShowScreen();
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_FALSE(a->_pIsShowing());
  // The extra frames prove that the callback was dropped and not merely delayed.
  StepFrames(2);
  EXPECT_EQ(shown, 0);
}

TEST_F(ScreenBaseTest, AScreenHeldByOneFlowRefusesASecondFlow) {
  ScreenFlow first, second;
  RecordingScreen* a = MakeScreen("A");
  first.ShowScreen(a, false, true);
  TakeLog();
  a->ShowScreen(&second, false, {});
  EXPECT_TRUE(log().Contains(engine::LogType::Error,
                             "ShowScreen: 'A' already has a different screen flow set, ie already shown in a "
                             "different flow!"));
  // The refusal comes before any change: the first flow remains the owner and none of the screen's
  // hooks runs.
  EXPECT_EQ(a->_pScreenFlow(), &first);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScreenBaseTest, EndFlowAfterTheExitStillEndsTheFlowThatShowedIt) {
  ScreenFlow flow;
  RecordingScreen* a = MakeScreen("A");
  flow.ShowScreen(a, false, true);
  // The exit is over before EndFlow is called, so EndFlow cannot depend on the screen still being
  // shown. It goes by a separate reference to the flow, which outlives the exit.
  a->ExitScreen(false, true, {});
  int ended = 0;
  flow._pOnEnd().Add([&] { ++ended; });
  a->EndFlow();
  EXPECT_EQ(ended, 1);

  // A screen that no flow has shown has no such reference, and the call logs an error instead of
  // ending anything.
  RecordingScreen* never = MakeScreen("Never");
  never->EndFlow();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Never: EndFlow: Null _screenFlowForNavigateEndFlow"));
}

TEST_F(ScreenBaseTest, LayersShowAndExitWithTheirScreenAndReceiveTheBackKeyAfterIt) {
  ScreenFlow flow;
  RecordingScreen* a = MakeScreen("A");
  RecordingScreen* layer = MakeScreen("L");
  RecordingScreen* hidden = MakeScreen("H");
  flow.ShowScreen(a, false, true);
  a->AddLayer(layer);  // shown at once on A's flow
  EXPECT_TRUE(layer->_pIsShowing());
  EXPECT_EQ(layer->_pScreenFlow(), &flow);
  a->AddLayer(layer);  // no duplicate
  ASSERT_EQ(a->_pLayers()->size(), 1u);
  TakeLog();

  // A sees the key first and does not handle it; the layer does, and the flag passed by reference
  // comes back true.
  layer->handlesBack = true;
  bool handled = false;
  a->NotifyDeviceBackButtonPressed(handled);
  EXPECT_TRUE(handled);
  EXPECT_THAT(TakeLog(), ElementsAre("A.Back", "L.Back"));

  a->SetLayers({hidden});  // removes L (exits it) and adds H (shows it)
  EXPECT_FALSE(layer->_pIsShowing());
  EXPECT_TRUE(hidden->_pIsShowing());

  int completions = 0;
  // The completion runs once every layer's job has called its done callback. If that happens
  // during the call, the completion runs inside it and no counter is returned.
  auto counter = a->ForEachLayerAsync(
      true, [](ScreenBase*, ScreenBase::DCallback done) { done(); }, [&] { ++completions; });
  EXPECT_EQ(counter, nullptr);  // all synchronous: already complete
  EXPECT_EQ(completions, 1);

  ScreenBase::DCallback pending;
  // H is the only layer now, so keeping its done callback uncalled holds the whole round open, and
  // a counter is returned for it.
  counter = a->ForEachLayerAsync(
      false, [&](ScreenBase*, ScreenBase::DCallback done) { pending = std::move(done); }, [&] { ++completions; });
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(completions, 1);
  pending();
  pending();  // a second done call of the same job is ignored
  EXPECT_EQ(completions, 2);
}

// The colours divide the range from 0 to 1 into equal spans, the last of which leads back to the
// first colour. With two colours, 0.25 x 2 = 0.5 is the middle of the first span and 0.75 x 2 =
// 1.5 the middle of the second. At exactly 1 the result is white and not the first colour, so
// blending covers progress from 0 up to, but not including, 1.
TEST_F(ScreenBaseTest, ColoursSpreadEvenlyAndBlendBackToTheFirst) {
  const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  struct Case {
    float progress;
    engine::Color expected;
  } cases[] = {
      {0.0f, red},
      {0.25f, {0.5f, 0, 0.5f, 1}},  // halfway from red to blue
      {0.5f, blue},
      {0.75f, {0.5f, 0, 0.5f, 1}},  // halfway from blue back to red
      {1.0f, engine::Color::White()},
  };
  for (const Case& c : cases) {
    const engine::Color got = ScreenBase::GetColourFromArray({red, blue}, c.progress);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5) << c.progress;
    EXPECT_NEAR(got.g, c.expected.g, 1e-5) << c.progress;
    EXPECT_NEAR(got.b, c.expected.b, 1e-5) << c.progress;
  }
  // One colour leaves nothing to blend with, so the result is white and an error is logged.
  EXPECT_EQ(ScreenBase::GetColourFromArray({red}, 0.5f), engine::Color::White());
  EXPECT_TRUE(log().Contains("Must have at least 2 colours"));
}

TEST_F(ScreenBaseTest, CamelCaseBecomesWords) {
  // A space goes in before each capital and before the digit, here I, G and 2, and the first
  // letter is raised. An empty name has no first letter and stays empty.
  EXPECT_EQ(ScreenBase::formatCamelCaseForDebug("screenInGame2"), "Screen In Game 2");
  EXPECT_EQ(ScreenBase::formatCamelCaseForDebug("a"), "A");
  EXPECT_EQ(ScreenBase::formatCamelCaseForDebug(""), "");
}

// Opens the protected fade settings and the registration step to the test. The class passes itself
// as the template argument, which gives it an instance pointer of its own type.
class FadingScreen : public ScreenBaseProject<FadingScreen> {
 public:
  void SetFade(engine::ui::CanvasGroup* group, float in) {
    _screenFadeCanvasGroup = group;
    _fadeInSpeed = in;
  }
  // Only raises a flag; the fade out and the end of the flow follow in later frames.
  void AskExit() { _exit = true; }
  void RunRegistration() { OnRegisterScreen(); }
};

TEST_F(ScreenBaseTest, TheProjectFadeRunsOnScaledFrameTimeAndAFadeOutEndsTheFlow) {
  engine::Time::SetMaximumDeltaTime(1.0f);  // frames of 0.5 s count in full
  engine::GameObject* go = engine::GameObject::Create("Fading");
  go->SetActive(false);
  FadingScreen* screen = go->AddComponent<FadingScreen>();
  auto* group = go->AddComponent<engine::ui::CanvasGroup>();
  // The value works as a duration in seconds: a frame of 0.5 s adds 0.5 / 2 = 0.25, so alpha runs
  // 0.25, 0.5, 0.75 and reaches 1 at the fourth frame.
  screen->SetFade(group, 2.0f);
  EXPECT_EQ(FadingScreen::_pInstance(), nullptr);
  // No manager exists in this test, so registration is run by hand; it is what sets the instance
  // pointer.
  screen->RunRegistration();
  EXPECT_EQ(FadingScreen::_pInstance(), screen);

  ScreenFlow flow;
  flow.ShowScreen(screen, false, true);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  float alphas[4];
  for (float& a : alphas) {
    StepFrame(0.5);
    a = group->alpha();
  }
  EXPECT_FLOAT_EQ(alphas[0], 0.25f);
  EXPECT_FLOAT_EQ(alphas[2], 0.75f);
  EXPECT_FLOAT_EQ(alphas[3], 1.0f);

  int ended = 0;
  flow._pOnEnd().Add([&] { ++ended; });
  screen->AskExit();
  StepFrames(3, 0.5);
  EXPECT_EQ(ended, 0);  // fading: 1 -> 0.75 -> 0.5 -> 0.25
  // The fourth step takes alpha from 0.25 to 0, and only then does the flow end and the screen
  // exit.
  StepFrame(0.5);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(screen->_pIsShowing());
}

}  // namespace

namespace {

TEST_F(ScreenBaseTest, TheSafeAreaRectangleFollowsTheDeviceSafeArea) {
  engine::Screen::SetResolution(800, 600, false);
  // The anchors are fractions of the screen: the bottom is 60 / 600 = 0.1, the top (60 + 480) /
  // 600 = 0.9 and the right edge 800 / 800 = 1.
  engine::ui::DeviceSafeArea::SetOverride({0, 60, 800, 480});
  RecordingScreen* a = MakeScreen("A");
  engine::GameObject* inset = engine::GameObject::Create("Safe");
  inset->transform()->SetParent(a->transform(), false);
  auto* rect = engine::ui::RectTransform::Ensure(inset);
  a->SetSafeRect(rect);
  ScreenFlow flow;
  flow.ShowScreen(a, false, true);
  EXPECT_FLOAT_EQ(rect->anchorMin().y, 0.1f);
  EXPECT_FLOAT_EQ(rect->anchorMax().y, 0.9f);
  EXPECT_FLOAT_EQ(rect->anchorMax().x, 1.0f);

  engine::ui::DeviceSafeArea::SetOverride({40, 0, 720, 600});  // the device turned
  // A screen that is already showing picks up the new area when a frame runs: left 40 / 800 =
  // 0.05, right (40 + 720) / 800 = 0.95.
  StepFrame();
  EXPECT_FLOAT_EQ(rect->anchorMin().x, 0.05f);
  EXPECT_FLOAT_EQ(rect->anchorMax().x, 0.95f);
  EXPECT_FLOAT_EQ(rect->anchorMin().y, 0.0f);
  // The override is static, so leaving it set would change the layout seen by later tests in the
  // same process.
  engine::ui::DeviceSafeArea::ClearOverride();
}

}  // namespace
