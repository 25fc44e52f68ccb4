/*
 * Pins down the order in which ActionQueue starts, runs and ends actions. Most tests add actions,
 * call DoActions and compare a shared trace, in which callbacks and queue events stand in the
 * order they happened. Synchronous actions end as soon as their callback returns, while
 * asynchronous ones stay active until OnActionComplete or a cancel. Under the default policy the
 * queue empties itself once all its actions have ended, so tests that look at ended actions switch
 * to UNMANAGED first. Ids are shared by all queues, and the numbers expected here rely on each
 * test starting from 0.
 */
#include "foundation/jobs/ActionQueue.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"

namespace {

using VeltoEngine::ActionQueue;
using VeltoEngine::SimpleIntegerIdGenerator;
using Start = ActionQueue::EActionStart;
using Policy = ActionQueue::EActionRemovePolicy;
using State = ActionQueue::EActionState;

class ActionQueueTest : public engine::testing::EngineTest {
 protected:
  // Writes the queue's events into the same trace as the callbacks, so one comparison checks both.
  // Call it before the actions are added or run, as earlier events are not recorded.
  void Watch(ActionQueue& q) {
    q._pOnActionStarted().Add([this](int id) { trace.push_back("started(" + std::to_string(id) + ")"); });
    q._pOnActionEnded().Add([this](int id) { trace.push_back("ended(" + std::to_string(id) + ")"); });
    q._pOnAllActionsEnded().Add([this] { trace.push_back("all-ended"); });
  }
  // The text is captured by value because the action runs after this call has returned.
  ActionQueue::Action Note(std::string what) {
    return [this, what] { trace.push_back(what); };
  }

  std::vector<std::string> trace;
};

TEST_F(ActionQueueTest, TwoSynchronousActionsRunInOrderAndTheQueueEmpties) {
  ActionQueue q("Q");
  Watch(q);
  EXPECT_EQ(q.AddAction(Note("a")), 0);
  EXPECT_EQ(q.AddAction(Note("b")), 1);
  EXPECT_EQ(q._pTotalCount(), 2);
  q.DoActions();
  // Each action ends before the next one starts, and the all-ended event comes once, after the
  // last.
  EXPECT_EQ(trace, (std::vector<std::string>{"started(0)", "a", "ended(0)", "started(1)", "b", "ended(1)",
                                             "all-ended"}));
  EXPECT_TRUE(q._pIsEmpty());
  EXPECT_EQ(q._pTotalCount(), 0);
}

TEST_F(ActionQueueTest, AsynchronousActionStaysActiveUntilReportedComplete) {
  ActionQueue q;
  Watch(q);
  // The last argument marks the action as asynchronous: its callback returning does not end it.
  const int id = q.AddAction(Note("async"), {}, true);
  q.DoActions();
  EXPECT_EQ(q._pActiveCount(), 1);
  EXPECT_EQ(q.GetActionState(id), State::ACTIVE);
  EXPECT_FALSE(q._pIsAllActionsEnded());
  q.OnActionComplete(id);
  EXPECT_EQ(trace, (std::vector<std::string>{"started(0)", "async", "ended(0)", "all-ended"}));
  q.OnActionComplete(id);  // gone after the reset
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "[ActionQueue:unnamed queue] Failed to find action 0"));
}

TEST_F(ActionQueueTest, MaxActionsCountsActionsActiveAtTheCall) {
  ActionQueue q;
  q.AddAction([] {}, {}, true);
  q.AddAction([] {}, {}, true);
  // The limit is compared with the actions already active: the first call starts one, the second
  // finds one active and starts none, and the limit of 2 leaves room for one more.
  q.DoActions(1);
  EXPECT_EQ(q._pActiveCount(), 1);
  q.DoActions(1);  // one active already: starts nothing
  EXPECT_EQ(q._pActiveCount(), 1);
  q.DoActions(2);
  EXPECT_EQ(q._pActiveCount(), 2);
}

TEST_F(ActionQueueTest, SynchronousActionsStartedInTheCallCountTowardsTheLimit) {
  ActionQueue q;
  int ran = 0;
  for (int i = 0; i < 5; ++i) q.AddAction([&] { ++ran; });
  // These actions are over as soon as they return, so none is active between starts. Without
  // counting the starts themselves, a limit of 3 would let all five run.
  q.DoActions(3);
  EXPECT_EQ(ran, 3);
}

TEST_F(ActionQueueTest, TimeBudgetStopsWhenTheClockRunsOut) {
  ActionQueue q;
  float clockSeconds = 0.0f;
  int ran = 0;
  for (int i = 0; i < 5; ++i) q.AddAction([&] {
      ++ran;
      clockSeconds += 0.4f;
    });
  q.DoActions(1.0f, [&] { return clockSeconds; });
  EXPECT_EQ(ran, 3);  // asked at 0, 0.4, 0.8: yes; at 1.2: no
  q.DoActions(1.0f, {});
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "DoActions: no clock given"));
}

TEST_F(ActionQueueTest, NowStartsBeforeAddActionReturnsWhateverTheLimit) {
  ActionQueue q;
  Watch(q);
  q.AddAction(Note("waiting"));
  int addedId = -1;
  // The action added first took id 0, so this one gets 1. It runs inside AddAction, without
  // DoActions, while the earlier one keeps waiting.
  const int id = q.AddAction(Note("now"), [&](int i) { addedId = i; }, false, "urgent", {}, Start::NOW);
  EXPECT_EQ(addedId, id);
  EXPECT_EQ(trace, (std::vector<std::string>{"started(1)", "now", "ended(1)"}));
}

TEST_F(ActionQueueTest, NextActionsStartInReverseOrderAheadOfWaitingOnes) {
  ActionQueue q;
  q.AddAction(Note("last1"));
  q.AddAction(Note("next1"), {}, false, {}, {}, Start::NEXT);
  // Each NEXT action goes to the very front, so the list grows from last1 to next1, last1 and then
  // to next2, next1, last1. A plain action goes to the back.
  q.AddAction(Note("next2"), {}, false, {}, {}, Start::NEXT);
  q.AddAction(Note("last2"));
  q.DoActions();
  EXPECT_EQ(trace, (std::vector<std::string>{"next2", "next1", "last1", "last2"}));
}

TEST_F(ActionQueueTest, CancelledWaitingActionEndsAtOnceAndIsPassedOverSilently) {
  ActionQueue q;
  // Ended actions stay in the list under this policy, which is why the total is still 2 at the
  // end.
  q.SetActionRemovePolicy(Policy::UNMANAGED);
  Watch(q);
  const int a = q.AddAction(Note("a"));
  q.AddAction(Note("b"));
  q.CancelAction(a);
  EXPECT_EQ(trace, (std::vector<std::string>{"ended(0)"}));
  q.DoActions(1);  // the cancelled one does not use up the start
  EXPECT_EQ(trace, (std::vector<std::string>{"ended(0)", "started(1)", "b", "ended(1)", "all-ended"}));
  EXPECT_EQ(q._pTotalCount(), 2);
}

TEST_F(ActionQueueTest, CancellingTheOnlyWaitingActionEndsTheQueue) {
  ActionQueue q;
  Watch(q);
  const int a = q.AddAction(Note("a"));
  q.CancelAction(a);
  // Nothing waits and nothing is active: the owner hears so at once.
  EXPECT_EQ(trace, (std::vector<std::string>{"ended(0)", "all-ended"}));
  EXPECT_EQ(q._pTotalCount(), 0);
  q.DoActions();
  // DoActions on the emptied queue adds nothing to the trace, so the all-ended event is not sent a
  // second time.
  EXPECT_EQ(trace.size(), 2u);
}

TEST_F(ActionQueueTest, CancellingACompletedActionDoesNotEndItTwice) {
  ActionQueue q;
  q.SetActionRemovePolicy(Policy::UNMANAGED);
  Watch(q);
  const int a = q.AddAction(Note("a"));
  q.DoActions();
  q.CancelAction(a);
  // The cancel comes after the action has ended, so it must neither send the event again nor
  // change the COMPLETE state.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "ended(0)"), 1);
  EXPECT_EQ(q.GetActionState(a), State::COMPLETE);
}

TEST_F(ActionQueueTest, IdsContinueAcrossQueuesAndResets) {
  ActionQueue first("first"), second("second");
  EXPECT_EQ(first.AddAction([] {}), 0);
  first.Reset();
  // The count goes on from the other queue and is not set back by Reset, so an id held from before
  // a reset cannot match a later action.
  EXPECT_EQ(second.AddAction([] {}), 1);
  EXPECT_EQ(first.AddAction([] {}), 2);
  EXPECT_EQ(first.AddAction({}), -1);  // an empty action uses no id
  EXPECT_EQ(second.AddAction([] {}), 3);
}

TEST_F(ActionQueueTest, GroupsTrackTheirActions) {
  ActionQueue q;
  q.SetActionRemovePolicy(Policy::UNMANAGED);
  const int a = q.AddAction([] {}, {}, true, "a", "downloads");
  q.AddAction([] {}, {}, true, "b", "downloads");
  // Group keys may be text or numbers. This action is in group 7, so cancelling the downloads
  // leaves it active.
  q.AddAction([] {}, {}, true, "c", 7);
  EXPECT_TRUE(q.IsAllActionsEnded("never used"));
  EXPECT_FALSE(q.IsAllActionsEnded("downloads"));
  q.DoActions();
  q.OnActionComplete(a);
  EXPECT_FALSE(q.IsAllActionsEnded("downloads"));
  // One download was completed above and the other is cancelled here; the group counts as ended
  // once neither is active.
  q.CancelActions("downloads");
  EXPECT_TRUE(q.IsAllActionsEnded("downloads"));
  EXPECT_FALSE(q.IsAllActionsEnded(7));
  EXPECT_FALSE(q.IsAllActionsEnded({}));  // the whole queue: c is still active
  q.CancelActions(12345);                 // a key never used changes nothing
  // An empty key means the whole queue when asking, but is refused when cancelling.
  EXPECT_THROW(q.CancelActions({}), std::invalid_argument);
}

TEST_F(ActionQueueTest, OnOneEndedRemovesEachEndedAction) {
  ActionQueue q;
  q.SetActionRemovePolicy(Policy::ON_ONE_ENDED);
  const int slow = q.AddAction([] {}, {}, true);
  q.AddAction(Note("b"));
  q.AddAction(Note("c"));
  // The limit of 2 is used up by slow, which stays active, and by b. That leaves slow and c, so
  // the total is 2.
  q.DoActions(2);  // slow stays active, b ran and left the list
  EXPECT_EQ(q._pTotalCount(), 2);
  q.DoActions();
  EXPECT_EQ(trace, (std::vector<std::string>{"b", "c"}));
  q.OnActionComplete(slow);
  EXPECT_EQ(q._pTotalCount(), 0);
}

TEST_F(ActionQueueTest, AllEndedHandlerCanQueueNewWork) {
  ActionQueue q;
  bool queued = false;
  q._pOnAllActionsEnded().Add([&] {
    // Without this flag the end of the follow-up would queue another one, and DoActions would not
    // come to an end.
    if (!queued) {
      queued = true;
      q.AddAction(Note("follow-up"));
    }
  });
  q.AddAction(Note("first"));
  q.DoActions();
  // The follow-up survived the reset and ran in the same DoActions call.
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "follow-up"}));
  EXPECT_EQ(q._pTotalCount(), 0);
}

TEST_F(ActionQueueTest, ActionsThatCancelResetOrAddDuringTheirOwnCallAreSafe) {
  ActionQueue q;
  q.SetActionRemovePolicy(Policy::ON_ONE_ENDED);
  Watch(q);
  int selfId = -1;
  // The id is captured by reference because it is known only once AddAction returns. That is early
  // enough, since the action first runs in DoActions.
  selfId = q.AddAction([&] {
    q.CancelAction(selfId);  // drops the callback that is running
    q.AddAction(Note("added inside"), {}, false, {}, {}, Start::NOW);
  });
  // Resets the queue from inside a running action, so DoActions must not go on to the action added
  // after it.
  q.AddAction([&] { q.Reset(); });
  q.AddAction(Note("never"));
  q.DoActions();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "ended(0)"), 1);  // cancelled, not completed as well
  EXPECT_NE(std::find(trace.begin(), trace.end(), "added inside"), trace.end());
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "never"), trace.end());
  EXPECT_EQ(q._pTotalCount(), 0);
  EXPECT_EQ(q._pActiveCount(), 0);
  q.AddAction(Note("after reset"));
  q.DoActions();
  // The id is 4 because 0 to 2 went to the three actions added up front and 3 to the one added
  // inside.
  EXPECT_EQ(trace[trace.size() - 2], "ended(4)");
  EXPECT_EQ(trace.back(), "all-ended");
}

TEST_F(ActionQueueTest, StartedHandlerThatCancelsSkipsTheCallback) {
  ActionQueue q;
  bool ran = false;
  const int id = q.AddAction([&] { ran = true; });
  // The started event is sent before the callback runs, so a cancel from its handler ends the
  // action in time to keep the callback from being called.
  q._pOnActionStarted().Add([&](int started) { q.CancelAction(started); });
  q.DoActions();
  EXPECT_FALSE(ran);
  EXPECT_EQ(q.GetActionState(id), State::NULL_);  // ended, then the queue reset
  EXPECT_EQ(q._pActiveCount(), 0);
}

TEST_F(ActionQueueTest, UnexpectedCompletionIsLogged) {
  ActionQueue q("named");
  q.SetActionRemovePolicy(Policy::UNMANAGED);
  const int id = q.AddAction([] {});
  // The action was never started, so reporting it complete is an error, logged with the state it
  // was found in.
  q.OnActionComplete(id);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ActionQueue:named] Unexpected action state: WAITING"));
}

TEST(SimpleIntegerIdGeneratorTest, CountsFromZeroAndResets) {
  SimpleIntegerIdGenerator g;
  EXPECT_EQ(g._pNew(), 0);
  EXPECT_EQ(g._pNew(), 1);
  // Reset starts the numbers again at 0, so ids given out before it will come up again.
  g.Reset();
  EXPECT_EQ(g._pNew(), 0);
}

}  // namespace
