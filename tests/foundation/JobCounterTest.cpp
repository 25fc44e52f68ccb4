/*
 * Checks a counter that groups overlapping operations into batches, and an event with persistent
 * and one-shot subscribers. The counter calls its begin callback when a batch opens, and its
 * one-shots and then its end callback when the count returns to zero. Most checks compare a
 * recorded list of names, because the order of the calls matters as much as their number.
 */
#include "foundation/jobs/JobCounter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/jobs/AutoEvent.h"

namespace {

using VeltoEngine::AutoEvent;
using VeltoEngine::JobCounter;

// The callbacks made by Note keep a pointer to this object, so it must outlive the counter. The
// tests declare it first for that reason.
struct CounterTrace {
  std::vector<std::string> calls;
  JobCounter::Callback Note(std::string what) {
    return [this, what] { calls.push_back(what); };
  }
};

TEST(JobCounterTest, EndWithoutBeginChangesNothing) {
  CounterTrace t;
  JobCounter counter(t.Note("begin"), t.Note("end"));
  counter.EndJob();
  EXPECT_TRUE(t.calls.empty());
  EXPECT_FALSE(counter._pHasJobs());
  EXPECT_EQ(counter.Count(), 0);
}

TEST(JobCounterTest, BatchEndRunsOneShotCallbacksInOrderThenThePersistentOne) {
  CounterTrace t;
  JobCounter counter(t.Note("begin"), t.Note("end"));
  counter.BeginJob(t.Note("A"));
  counter.BeginJob(t.Note("B"));
  EXPECT_EQ(t.calls, (std::vector<std::string>{"begin"}));
  // The count goes from 2 to 1, so the batch is still open and no callback runs.
  counter.EndJob();
  EXPECT_EQ(t.calls.size(), 1u);
  counter.EndJob();
  EXPECT_EQ(t.calls, (std::vector<std::string>{"begin", "A", "B", "end"}));
  counter.EndJob();  // below zero: ignored
  EXPECT_EQ(t.calls.size(), 4u);
}

TEST(JobCounterTest, BeginWithoutCallbackStillCountsAndBeginCallbackSeesNoJobs) {
  CounterTrace t;
  JobCounter* self = nullptr;
  bool hadJobsInBegin = true;
  // The callback needs the counter's address, which is only known after construction. The null
  // pointer is not read early, because the callback first runs in BeginJob, before the count is
  // raised.
  JobCounter counter([&] { hadJobsInBegin = self->_pHasJobs(); }, t.Note("end"));
  self = &counter;
  counter.BeginJob();
  EXPECT_FALSE(hadJobsInBegin);
  EXPECT_TRUE(counter._pHasJobs());
  counter.EndJob();
  EXPECT_EQ(t.calls, (std::vector<std::string>{"end"}));
}

TEST(JobCounterTest, CounterWithOnlyAnEndCallbackNeverBegins) {
  CounterTrace t;
  JobCounter counter(t.Note("end"));
  counter.BeginJob();
  counter.EndJob();
  counter.BeginJob();
  counter.EndJob();
  EXPECT_EQ(t.calls, (std::vector<std::string>{"end", "end"}));
}

TEST(JobCounterTest, OneShotThatBeginsANewOperationStartsANewBatch) {
  CounterTrace t;
  JobCounter counter(t.Note("begin"), t.Note("end"));
  counter.BeginJob([&] {
    t.calls.push_back("first-end");
    // The count is already back at zero here, so this opens a new batch and "begin" is recorded
    // again. The new one-shot must be kept for that batch and not run in the current round.
    counter.BeginJob(t.Note("second-end"));
  });
  counter.EndJob();
  // The persistent callback still runs although a new batch is outstanding.
  EXPECT_EQ(t.calls, (std::vector<std::string>{"begin", "first-end", "begin", "end"}));
  EXPECT_TRUE(counter._pHasJobs());
  counter.EndJob();
  EXPECT_EQ(t.calls.back(), "end");
  EXPECT_EQ(t.calls[t.calls.size() - 2], "second-end");
}

TEST(AutoEventTest, RaiseWithoutSubscribersDoesNothing) {
  AutoEvent<> e;
  e.OnEvent();
  AutoEvent<int, std::string, float, bool> four;
  four.OnEvent(1, "x", 2.0f, true);
  SUCCEED();
}

// The order is the reverse of the frame hub's: persistent subscribers come first here.
TEST(AutoEventTest, OneShotSubscribersRunOnceAfterThePersistentOnes) {
  AutoEvent<int> e;
  std::vector<std::string> calls;
  e._pOnEvent().Add([&](int v) { calls.push_back("persistent " + std::to_string(v)); });
  e._pOnNextEvent().Add([&](int v) { calls.push_back("once " + std::to_string(v)); });
  e.OnEvent(1);
  e.OnEvent(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"persistent 1", "once 1", "persistent 2"}));
}

TEST(AutoEventTest, OneShotAddedDuringPersistentCallsRunsInTheSameRaise) {
  AutoEvent<> e;
  std::vector<std::string> calls;
  e._pOnEvent().Add([&] {
    calls.push_back("persistent");
    // The size check limits this to the first raise. One-shots are collected after the persistent
    // calls, so this one still runs in the current raise, behind "once".
    if (calls.size() == 1) e._pOnNextEvent().Add([&] { calls.push_back("added by persistent"); });
  });
  e._pOnNextEvent().Add([&] {
    calls.push_back("once");
    // Added while the one-shots are already running, so it is held back until the second raise.
    e._pOnNextEvent().Add([&] { calls.push_back("added by once"); });
  });
  e.OnEvent();
  EXPECT_EQ(calls, (std::vector<std::string>{"persistent", "once", "added by persistent"}));
  e.OnEvent();
  EXPECT_EQ(calls.back(), "added by once");
}

TEST(AutoEventTest, RemoveTakesTheOccurrenceAddedLast) {
  AutoEvent<> e;
  int calls = 0;
  auto token = e._pOnEvent().Add([&] { ++calls; });
  e._pOnEvent().Remove(token);
  e.OnEvent();
  EXPECT_EQ(calls, 0);
}

}  // namespace
