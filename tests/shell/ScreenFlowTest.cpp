// Navigation flows: two-stage transitions, history, and requests that arrive
// while a transition runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenTestSupport.h"
#include "engine/core/Log.h"

using namespace screentest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Drives a ScreenFlow between recording screens and checks the order of their hooks, the current
// screen, the history and the callbacks. A test starts a transition with ShowScreen, then ends
// fake animators by clearing their tweening flags and steps a frame so that the flow moves on.
// Screens without animators finish inside the ShowScreen call and need no frame. All screens from
// MakeScreen write to the fixture's one log, and TakeLog empties it, which drops the entries of
// the set-up.
class ScreenFlowTest : public ScreenTest {
 protected:
  ScreenFlow flow;
  // Counts the notifications of `flow` only, not those of a flow that a test makes for itself.
  int changes = 0;
  void SetUp() override {
    ScreenTest::SetUp();
    flow._pOnScreenChanged().Add([this] { ++changes; });
  }
};

TEST_F(ScreenFlowTest, HookOrderOfBothTransitionOrders) {
  // A (with a layer it leaves behind) changes to B; both animate. The table
  // gives the hooks in the order they must run for each order.
  struct Case {
    const char* name;
    bool inOut;
    std::vector<std::string> hooks;
  } cases[] = {
      {"OUT_IN",
       false,
       {"A.OnExitScreen", "AL.OnExitScreen", "AL.OnScreenExitComplete", "AL.OnScreenSoftExitComplete",
        // A's release of the stage starts B's show before A's own soft hook runs.
        "B.OnInitialise", "B.OnShowScreen", "A.OnScreenSoftExitComplete", "A.OnScreenExitComplete",
        "B.OnScreenShowComplete", "done"}},
      {"IN_OUT",
       true,
       {"B.OnInitialise", "B.OnShowScreen", "B.OnScreenShowComplete", "A.OnExitScreen", "AL.OnExitScreen",
        "AL.OnScreenExitComplete", "B.OnScreenSoftShowComplete", "A.OnScreenExitComplete", "done"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new flow for each case, so that no current screen or history of the first order reaches
    // the second.
    ScreenFlow f;
    RecordingScreen* a = MakeScreen("A");
    RecordingScreen* layer = MakeScreen("AL");
    RecordingScreen* b = MakeScreen("B");
    FakeTweener* aT = AddTweener(a);
    // A arrives without an animation, so its show is over before B is asked for and only its exit
    // has to be ended by hand.
    aT->autoIn = false;
    aT->blockingOut = !c.inOut;  // in OUT_IN A's blocking animator ends first; a free one runs on
    FakeTweener* aFree = AddTweener(a, false);
    aFree->autoIn = false;
    FakeTweener* bT = AddTweener(b);
    // The order is chosen by this flag on the arriving screen, not by an argument of ShowScreen:
    // true lets B arrive before A leaves.
    b->SetShowPreviousWhileTweeningIn(c.inOut);
    f.ShowScreen(a, false, true);
    a->AddLayer(layer);
    // Drops the hooks of A's and the layer's own show, so the table can begin with the transition
    // to B.
    TakeLog();

    // The callback writes into the same log as the hooks, so its place after the last of them is
    // checked too.
    f.ShowScreen(b, false, true, [&] { hooks->push_back("done"); });
    if (c.inOut) {
      bT->tweeningIn = false;
      // The frame must come before A's flags are cleared. A's exit begins only when B's show has
      // completed, and beginning it sets both flags to true, so an earlier clear would be lost.
      StepFrame();
      aT->tweeningOut = false;
      aFree->tweeningOut = false;
      StepFrame();
    } else {
      // One flag per frame, so each step is separate: the blocking animator's end lets B start and
      // gives A's soft hook, the free one's end gives A.OnScreenExitComplete, and B's end gives
      // its show hook and "done".
      aT->tweeningOut = false;
      StepFrame();
      aFree->tweeningOut = false;
      StepFrame();
      bT->tweeningIn = false;
      StepFrame();
    }
    // Matches order and length exactly, so an additional or repeated hook fails the case as well.
    EXPECT_THAT(TakeLog(), ElementsAreArray(c.hooks));
    EXPECT_EQ(f._pCurrentScreen(), b);
    EXPECT_FALSE(f._pIsTransitioning());
  }
}

TEST_F(ScreenFlowTest, HistoryEndAndShowPrevious) {
  RecordingScreen* a = MakeScreen("A");
  RecordingScreen* b = MakeScreen("B");
  int done = 0;
  flow.ShowScreen(a, false, true, [&] { ++done; });
  EXPECT_EQ(done, 1);  // no animators: inside the call
  EXPECT_EQ(changes, 1);
  flow.ShowScreen(b, true, true);  // clearing wins over adding
  EXPECT_TRUE(flow._pHistory().empty());
  flow.ShowScreen(a, false, true);
  // The clear dropped A, and B was recorded when A replaced it, so the one entry is the screen
  // just left.
  ASSERT_EQ(flow._pHistory().size(), 1u);
  EXPECT_EQ(flow._pHistory()[0], b);

  // Going back takes B off the history and does not put A on it, which is why the history is empty
  // afterwards.
  flow.ShowPreviousScreen([&] { ++done; });
  EXPECT_EQ(flow._pCurrentScreen(), b);
  EXPECT_TRUE(flow._pHistory().empty());
  EXPECT_EQ(done, 2);
  flow.ShowPreviousScreen([&] { ++done; });  // empty history: only the callback
  EXPECT_EQ(flow._pCurrentScreen(), b);
  EXPECT_EQ(done, 3);

  std::vector<std::string> order;
  flow._pOnEnd().Add([&] { order.push_back("end"); });
  flow.End([&] { order.push_back("callback"); });
  EXPECT_THAT(order, ElementsAre("end", "callback"));
  EXPECT_EQ(flow._pCurrentScreen(), nullptr);
  // End records the screen it closes: the history was empty before the call and now holds B.
  ASSERT_EQ(flow._pHistory().size(), 1u);
  EXPECT_EQ(flow._pHistory().back(), b);
  EXPECT_FALSE(b->_pIsShowing());

  // B is still in the history here, so it is the missing current screen alone that stops the call.
  flow.ShowPreviousScreen([&] { ++done; });  // no current screen: only the callback
  EXPECT_EQ(done, 4);
}

TEST_F(ScreenFlowTest, ARequestWhileTheOldScreenLeavesRedirectsTheTransition) {
  RecordingScreen* a = MakeScreen("A");
  RecordingScreen* b = MakeScreen("B");
  RecordingScreen* c = MakeScreen("C");
  FakeTweener* aT = AddTweener(a);
  aT->autoIn = false;
  flow.ShowScreen(a, false, true);
  int first = 0, second = 0;
  flow.ShowScreen(b, false, true, [&] { ++first; });
  // Makes sure the next request lands while A is still leaving; a request during an arrival takes
  // the cancelling path instead.
  ASSERT_TRUE(flow._pIsTransitioningOut());
  flow.ShowScreen(c, false, true, [&] { ++second; });
  aT->tweeningOut = false;
  StepFrame();
  EXPECT_EQ(flow._pCurrentScreen(), c);
  EXPECT_FALSE(b->_pIsShowing());
  // The log has not been emptied since the test began, so zero means that B never started to show,
  // not merely that it is hidden now.
  EXPECT_EQ(std::count(hooks->begin(), hooks->end(), "B.OnShowScreen"), 0);
  // The callback goes with its target: the replaced request's callback is dropped, not run late.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(ScreenFlowTest, ARequestWhileTheNewScreenArrivesHidesItAndShowsTheNextFromNothing) {
  RecordingScreen* a = MakeScreen("A");
  RecordingScreen* b = MakeScreen("B");
  RecordingScreen* c = MakeScreen("C");
  // The test never ends this animator, so B's arrival stays open and only the next request can
  // take B away.
  AddTweener(b);
  flow.ShowScreen(a, false, true);
  int first = 0;
  flow.ShowScreen(b, false, true, [&] { ++first; });
  ASSERT_TRUE(flow._pIsTransitioningIn());
  flow.ShowScreen(c, false, true);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_FALSE(b->_pIsShowing());
  EXPECT_EQ(flow._pCurrentScreen(), c);
  // Gives anything left of B's transition two frames to run; its callback must still stay silent.
  StepFrames(2);
  EXPECT_EQ(first, 0);
}

TEST_F(ScreenFlowTest, CancellingAnArrivalFirstTransitionLeavesTheScreenThatWasToLeaveAlone) {
  RecordingScreen* a = MakeScreen("A");
  RecordingScreen* b = MakeScreen("B");
  RecordingScreen* c = MakeScreen("C");
  b->SetShowPreviousWhileTweeningIn(true);
  AddTweener(b);
  flow.ShowScreen(a, false, true);
  flow.ShowScreen(b, false, true);
  ASSERT_TRUE(flow._pIsTransitioningIn());
  ASSERT_TRUE(a->_pIsShowing());
  // From here the log holds only what the request for C causes.
  TakeLog();
  flow.ShowScreen(c, false, true);
  EXPECT_EQ(flow._pCurrentScreen(), c);
  EXPECT_FALSE(b->_pIsShowing());
  // The cancel touches the arriving side only: A is not exited.
  const std::vector<std::string> hooks = TakeLog();
  // rfind with position 0 is a prefix test, and the dot keeps names that merely start with A from
  // matching.
  EXPECT_EQ(std::count_if(hooks.begin(), hooks.end(), [](const std::string& h) { return h.rfind("A.", 0) == 0; }), 0)
      << ::testing::PrintToString(hooks);
  EXPECT_TRUE(a->_pIsShowing());
  EXPECT_EQ(a->_pScreenFlow(), &flow);
}

TEST_F(ScreenFlowTest, AnAbandonedExitCompletingLaterDoesNotEndTheNewTransitionEarly) {
  // IN_OUT from A to B; while A exits (the second stage) a request for C
  // comes. The cancel is refused (logged) and C's transition starts; A's
  // late completion must not end C's stage.
  RecordingScreen* a = MakeScreen("A");
  RecordingScreen* b = MakeScreen("B");
  RecordingScreen* c = MakeScreen("C");
  FakeTweener* aT = AddTweener(a);
  aT->autoIn = false;
  // C's animator holds its arrival open, so an early end of the stage would show.
  FakeTweener* cT = AddTweener(c);
  b->SetShowPreviousWhileTweeningIn(true);
  flow.ShowScreen(a, false, true);
  flow.ShowScreen(b, false, true);
  // B has no animator, so its arrival ended inside the call and A's exit, the second stage, is
  // already running.
  ASSERT_TRUE(flow._pIsTransitioningOut());
  int cDone = 0;
  flow.ShowScreen(c, false, true, [&] { ++cDone; });
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenTransition] Can only cancel transition in IN stage!"));
  ASSERT_TRUE(flow._pIsTransitioningIn());

  aT->tweeningOut = false;  // A's exit ends for the abandoned transition
  StepFrame();
  EXPECT_TRUE(flow._pIsTransitioningIn());
  EXPECT_EQ(cDone, 0);
  cT->tweeningIn = false;
  StepFrame();
  EXPECT_EQ(cDone, 1);
  EXPECT_EQ(flow._pCurrentScreen(), c);
}

TEST_F(ScreenFlowTest, ALayerBothScreensCarryStaysShown) {
  RecordingScreen* a = MakeScreen("A");
  RecordingScreen* b = MakeScreen("B");
  RecordingScreen* shared = MakeScreen("S");
  flow.ShowScreen(a, false, true);
  a->AddLayer(shared);
  b->AddLayer(shared);
  TakeLog();
  flow.ShowScreen(b, false, true);
  EXPECT_TRUE(shared->_pIsShowing());
  // No entry of S appears: the shared layer is neither exited nor shown again. Without animators
  // A's full exit hook comes before the soft one, the reverse of the animated OUT_IN case above.
  EXPECT_THAT(TakeLog(), ElementsAre("A.OnExitScreen", "A.OnScreenExitComplete", "A.OnScreenSoftExitComplete",
                                     "B.OnInitialise", "B.OnShowScreen", "B.OnScreenShowComplete"));
}

TEST_F(ScreenFlowTest, MisusedTransitionsLogAndChangeNothing) {
  // Calls the transition directly, since these misuses need a stage or an argument that ShowScreen
  // does not pass on.
  ScreenTransition& t = flow._pTransitionManager();
  t.UnblockSecondStage();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenTransition] UnblockSecondStage: Unexpected stage: NULL"));
  t.BlockSecondStage();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenTransition] BlockSecondStage: Unexpected stage: NULL"));
  t.Init(nullptr, nullptr, ScreenTransition::EOrder::OUT_IN, {});
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenTransition] Init: Null screenOut"));
  RecordingScreen* a = MakeScreen("A");
  // A real screen this time, so the null check tested above cannot be what refuses the call.
  t.Init(a, nullptr, ScreenTransition::EOrder::NULL_, {});
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenTransition] Init: Unexpected order: NULL"));
  t.Modify(a, {});
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenTransition] Can only modify transition in OUT stage!"));
  flow.ShowScreen(nullptr, false, true);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenFlow] Null nextScreen"));
  EXPECT_EQ(t._pCurrentStage(), ScreenTransition::EStage::NULL_);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScreenFlowTest, AScreenHeldByAnotherFlowIsRefusedBeforeAnyTransitionStarts) {
  RecordingScreen* a = MakeScreen("A");
  RecordingScreen* popup = MakeScreen("Popup");
  flow.ShowScreen(a, false, true);
  ScreenFlow other;
  other.ShowScreen(popup, false, true);
  TakeLog();
  flow.ShowScreen(popup, false, true);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "ShowScreen: 'Popup' already has a different screen flow set"));
  EXPECT_FALSE(flow._pIsTransitioning());
  EXPECT_EQ(flow._pCurrentScreen(), a);
  EXPECT_TRUE(a->_pIsShowing());
  // No hook of either screen ran, so the refusal came before A was asked to leave.
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScreenFlowTest, AScreenDestroyedWhileItHoldsTheFirstStageLetsTheTransitionGoOn) {
  RecordingScreen* a = MakeScreen("A");
  RecordingScreen* b = MakeScreen("B");
  FakeTweener* aT = AddTweener(a);
  aT->autoIn = false;
  flow.ShowScreen(a, false, true);
  int done = 0;
  flow.ShowScreen(b, false, true, [&] { ++done; });
  ASSERT_TRUE(flow._pIsTransitioningOut());
  // Nothing ends A's animator, so the destruction itself must release the stage. No frame is
  // stepped before the checks: B is shown and the callback runs inside this call. The animator
  // sits on a child of A, so neither `a` nor `aT` may be used after it.
  engine::DestroyImmediate(a->gameObject());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(flow._pCurrentScreen(), b);
}

}  // namespace
