/*
 * Checks a manager that moves registered jobs through their states, one pass over the list per
 * Update call. A job must be enabled, have its dependencies finished and have the owner's
 * permission before it starts, and one visit can take it from waiting to finished. Jobs are
 * visited in registration order, which decides whether a dependant moves in the same pass or the
 * next. Scripted jobs supply the behaviour, and the fixture records the manager's events in a
 * shared trace. Several tests change the job list from inside a pass, when the manager must
 * neither skip a job nor touch a removed one.
 */
#include "foundation/jobs/JobManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"

namespace {

using State = JobManager::EJobState;

// A scripted job that is finished once it has had finishAfter updates. The hooks run inside Start
// and Update, which lets a test change the manager in the middle of a pass. Start still reads
// startResult after its hook, so onStart must leave the job alive, while Update uses no member
// after onUpdate.
struct FakeJob : JobManager::IJob {
  explicit FakeJob(std::string n, int updatesToFinish = 1) : name(std::move(n)), finishAfter(updatesToFinish) {}
  std::string _pName() const override { return name; }
  bool Start() override {
    ++starts;
    if (onStart) onStart();
    return startResult;
  }
  void Update() override {
    ++updates;
    if (onUpdate) onUpdate();
  }
  bool _pIsFinished() const override { return updates >= finishAfter; }

  std::string name;
  int finishAfter;
  bool startResult = true;
  int starts = 0;
  int updates = 0;
  std::function<void()> onStart;
  std::function<void()> onUpdate;
};

struct FakeOwner : JobManager::IOwner {
  std::string _pName() const override { return "Owner"; }
  bool _pCanStartJobs() const override { return canStart; }
  bool canStart = true;
};

class JobManagerTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    runner = std::make_unique<JobManager>(&owner);
    runner->_pOnJobStarting().Add([this](JobManager::IJob* j) { trace.push_back("starting:" + j->_pName()); });
    runner->_pOnJobStarted().Add([this](JobManager::IJob* j) { trace.push_back("started:" + j->_pName()); });
    runner->_pOnJobFinished().Add([this](JobManager::IJob* j) { trace.push_back("finished:" + j->_pName()); });
    runner->_pOnAllJobsFinished().Add([this] { trace.push_back("all"); });
  }

  // Declared before the runner, so it is destroyed after the manager that holds its address.
  FakeOwner owner;
  std::unique_ptr<JobManager> runner;
  std::vector<std::string> trace;
};

// An empty manager counts as finished, yet the event stays silent, since no work has come to an
// end.
TEST_F(JobManagerTest, RunnerWithoutJobsIsFinishedAndNeverRaises) {
  for (int i = 0; i < 3; ++i) runner->Update();
  EXPECT_TRUE(runner->_pHasAllJobsFinished());
  EXPECT_TRUE(trace.empty());
}

TEST_F(JobManagerTest, JobThatStartsAndFinishesAtOnceDoesSoInOnePass) {
  FakeJob a("A");
  runner->RegisterJob(&a, true);
  EXPECT_FALSE(runner->_pHasAllJobsFinished());
  runner->Update();
  EXPECT_EQ(trace, (std::vector<std::string>{"starting:A", "started:A", "finished:A", "all"}));
  EXPECT_EQ(a.updates, 1);
  runner->Update();
  EXPECT_EQ(trace.size(), 4u);  // nothing leaves FINISHED, all-finished fires once
  EXPECT_EQ(runner->LogTag(), "[JobManager:Owner] ");
}

TEST_F(JobManagerTest, LogTagWithoutOwner) {
  JobManager lone(nullptr);
  EXPECT_EQ(lone.LogTag(), "[JobManager:[no owner]] ");
  FakeJob a("A");
  lone.RegisterJob(&a, true);
  lone.Update();  // no owner: starts are allowed
  EXPECT_EQ(lone.GetJobState(&a), State::FINISHED);
}

TEST_F(JobManagerTest, JobNeverEnabledHoldsTheCountAndItsDependantsAreReported) {
  FakeJob a("A"), b("B");
  runner->RegisterJob(&a, false);
  runner->RegisterJob(&b, true);
  runner->AddDependency(&b, &a);
  for (int i = 0; i < 3; ++i) runner->Update();
  EXPECT_FALSE(runner->_pHasAllJobsFinished());
  EXPECT_EQ(b.starts, 0);
  EXPECT_EQ(runner->GetJobState(&a), State::NULL_);
  // Job A is never enabled, so it stays in NULL_ and B can't start. The three passes find the same
  // block and must log it a single time.
  EXPECT_EQ(log().Count(engine::LogType::Error), 1u);  // reported once, not every pass
  EXPECT_TRUE(log().Contains(engine::LogType::Error,
                             "[JobManager:Owner] Update: Job 'B' waits for job 'A', which is registered but not enabled"));
}

TEST_F(JobManagerTest, DependencyRegisteredEarlierStartsTheDependantInTheSamePass) {
  struct Case {
    bool dependencyFirst;
    int passesUntilBStarts;
  };
  // With A first in the list, A finishes and B starts later in the same pass. With B first, B is
  // visited while A is unfinished and has to wait for pass 2.
  for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
    JobManager local(nullptr);
    FakeJob a("A"), b("B");
    if (c.dependencyFirst) local.RegisterJob(&a, true);
    local.RegisterJob(&b, true);
    if (!c.dependencyFirst) local.RegisterJob(&a, true);
    local.AddDependency(&b, &a);
    int passes = 0;
    // The limit of 5 turns a job that never starts into a failed check instead of an endless loop.
    while (b.starts == 0 && passes < 5) {
      local.Update();
      ++passes;
    }
    EXPECT_EQ(passes, c.passesUntilBStarts) << "dependency first: " << c.dependencyFirst;
    EXPECT_EQ(local.GetJobState(&b), State::FINISHED);
  }
}

TEST_F(JobManagerTest, OwnerThatForbidsStartsStillLetsRunningJobsFinish) {
  // Running needs 3 updates: one before starts are forbidden and two after, which shows that the
  // owner's answer holds back starts but not updates.
  FakeJob running("Running", 3), waiting("Waiting");
  runner->RegisterJob(&running, true);
  runner->Update();
  ASSERT_EQ(runner->GetJobState(&running), State::RUNNING);
  owner.canStart = false;
  runner->RegisterJob(&waiting, true);
  runner->Update();
  runner->Update();
  EXPECT_EQ(runner->GetJobState(&running), State::FINISHED);
  EXPECT_EQ(waiting.starts, 0);
  EXPECT_EQ(runner->GetJobState(&waiting), State::WAITING_TO_START);
  owner.canStart = true;
  runner->Update();
  EXPECT_EQ(runner->GetJobState(&waiting), State::FINISHED);
}

TEST_F(JobManagerTest, RefusedStartIsTriedAgainWithAStartingEventEachPass) {
  FakeJob a("A");
  a.startResult = false;
  runner->RegisterJob(&a, true);
  runner->Update();
  runner->Update();
  // The starting event comes before Start is called, so each refused attempt records it. The
  // started event is absent because Start returned false.
  EXPECT_EQ(trace, (std::vector<std::string>{"starting:A", "starting:A"}));
  a.startResult = true;
  runner->Update();
  EXPECT_EQ(runner->GetJobState(&a), State::FINISHED);
}

// The blocker would need 1000 updates, so the dependant can only get going because unregistering
// also drops the dependency on the removed job.
TEST_F(JobManagerTest, UnregisteringTheLastUnfinishedJobFreesDependantsAndFinishesAll) {
  FakeJob blocker("Blocker", 1000), dependant("Dependant");
  runner->RegisterJob(&blocker, true);
  runner->RegisterJob(&dependant, true);
  runner->AddDependency(&dependant, &blocker);
  runner->Update();
  EXPECT_EQ(dependant.starts, 0);
  runner->UnregisterJob(&blocker);
  runner->Update();
  EXPECT_EQ(runner->GetJobState(&dependant), State::FINISHED);
  EXPECT_EQ(trace.back(), "all");
  EXPECT_FALSE(runner->IsRegistered(&blocker));
}

TEST_F(JobManagerTest, EnablingAJobAfterAllFinishedRaisesAllFinishedAgain) {
  FakeJob a("A"), b("B");
  runner->RegisterJob(&a, true);
  runner->Update();
  runner->RegisterJob(&b, false);
  runner->Update();  // B in NULL holds the count: no event
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "all"), 1);
  // B now has work to finish, so the end of the next pass is a new completion and "all" is
  // recorded a second time.
  runner->EnableJob(&b);
  runner->Update();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "all"), 2);
}

// A dependency holds back the finish as well as the start. Late reaches its 2 updates in pass 2, A
// finishes in pass 3 after Late was visited, and Late finishes in pass 4.
TEST_F(JobManagerTest, DependencyAddedToARunningJobMakesItWaitToFinish) {
  FakeJob a("A", 1), late("Late", 2);
  runner->RegisterJob(&late, true);
  a.startResult = false;
  runner->RegisterJob(&a, true);
  runner->Update();  // Late runs (1 of 2 updates), A refuses to start
  runner->AddDependency(&late, &a);
  runner->Update();  // Late's work is done, but A has not finished
  EXPECT_EQ(runner->GetJobState(&late), State::WAITING_TO_FINISH);
  a.startResult = true;
  runner->Update();  // Late stays waiting (A comes later in the list), A finishes
  EXPECT_EQ(late.updates, 2);
  runner->Update();
  EXPECT_EQ(runner->GetJobState(&late), State::FINISHED);
  EXPECT_EQ(late.updates, 2);  // no Update while waiting to finish
}

TEST_F(JobManagerTest, JobRegisteredDuringAPassIsVisitedInThatPass) {
  FakeJob a("A"), b("B");
  // B is added to the list while the pass is walking over it, so the pass has to notice the growth
  // and hold back the all-finished event until B is done too.
  a.onStart = [&] { runner->RegisterJob(&b, true); };
  runner->RegisterJob(&a, true);
  runner->Update();
  EXPECT_EQ(runner->GetJobState(&b), State::FINISHED);
  EXPECT_EQ(trace.back(), "all");
}

TEST_F(JobManagerTest, CallbacksThatUnregisterAndDeleteJobsMidPassAreSafe) {
  auto first = std::make_unique<FakeJob>("First", 5);
  auto self = std::make_unique<FakeJob>("Self", 5);
  auto last = std::make_unique<FakeJob>("Last");
  FakeJob* firstRaw = first.get();
  FakeJob* lastRaw = last.get();
  // Self unregisters and deletes the job before it, then itself, then the
  // one after it, all from inside its own Update.
  self->onUpdate = [&] {
    // The manager works with raw pointers, so each job is unregistered before it is deleted.
    runner->UnregisterJob(firstRaw);
    first.reset();
    runner->UnregisterJob(self.get());
    runner->UnregisterJob(lastRaw);
    last.reset();
    // Has to stay the last statement: it destroys the job that owns this lambda, so no capture may
    // be used afterwards. The manager in turn must not use the job again once its Update returns.
    self.reset();
  };
  runner->RegisterJob(firstRaw, true);
  runner->RegisterJob(self.get(), true);
  runner->RegisterJob(lastRaw, true);
  runner->Update();
  EXPECT_TRUE(runner->Jobs().empty());
  // Nothing unfinished is left at the end of the pass.
  EXPECT_EQ(trace,
            (std::vector<std::string>{"starting:First", "started:First", "starting:Self", "started:Self", "all"}));
  EXPECT_TRUE(runner->_pHasAllJobsFinished());
  runner->Update();
  EXPECT_EQ(trace.size(), 5u);
}

// A sits at index 0, B at 1 and C at 2. When B removes A, C moves to index 1, so a plain step from
// 1 to 2 would run past it.
TEST_F(JobManagerTest, UnregisteringAnEarlierJobDoesNotSkipTheNextOne) {
  FakeJob a("A", 100), b("B"), c("C");
  b.onStart = [&] { runner->UnregisterJob(&a); };
  runner->RegisterJob(&a, true);
  runner->RegisterJob(&b, true);
  runner->RegisterJob(&c, true);
  runner->Update();
  EXPECT_EQ(runner->GetJobState(&c), State::FINISHED);  // visited in the same pass
}

// Here the leaving job is at index 0 and the next one slides into its place, so the position must
// not advance after the removal.
TEST_F(JobManagerTest, AJobThatUnregistersItselfDoesNotMakeTheNextOneSitThePassOut) {
  // Both hooks are tried because the job can vanish at two points of a visit. In the first case
  // Start still returns true for a job that is no longer registered.
  for (const bool inStart : {true, false}) {
    SCOPED_TRACE(inStart ? "from Start" : "from Update");
    JobManager pass(&owner);
    FakeJob leaving("Leaving", 100), next("Next");
    std::function<void()> leave = [&] { pass.UnregisterJob(&leaving); };
    (inStart ? leaving.onStart : leaving.onUpdate) = leave;
    pass.RegisterJob(&leaving, true);
    pass.RegisterJob(&next, true);
    pass.Update();
    EXPECT_FALSE(pass.IsRegistered(&leaving));
    EXPECT_EQ(next.starts, 1);
    EXPECT_EQ(pass.GetJobState(&next), State::FINISHED);  // in the same pass
  }
}

// Each job in the ring waits for another one in it, so none can start, while the loner outside is
// unaffected. Five passes log one error, whose path returns to the first name to show the closed
// ring.
TEST_F(JobManagerTest, DependencyRingIsReportedOnceInsteadOfHangingSilently) {
  FakeJob a("A"), b("B"), c("C"), loner("Loner");
  runner->RegisterJob(&a, true);
  runner->RegisterJob(&b, true);
  runner->RegisterJob(&c, true);
  runner->RegisterJob(&loner, true);
  runner->AddDependency(&a, &b);
  runner->AddDependency(&b, &c);
  runner->AddDependency(&c, &a);
  for (int i = 0; i < 5; ++i) runner->Update();
  EXPECT_EQ(a.starts + b.starts + c.starts, 0);
  EXPECT_EQ(runner->GetJobState(&loner), State::FINISHED);
  EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
  EXPECT_TRUE(log().Contains(engine::LogType::Error,
                             "[JobManager:Owner] Update: Jobs wait for each other in a ring and can never finish: "
                             "'A' -> 'B' -> 'C' -> 'A'"));
}

// The shortest possible ring, with one job and a path of 'A' -> 'A'.
TEST_F(JobManagerTest, JobDependingOnItselfIsAReportedRing) {
  FakeJob a("A");
  runner->RegisterJob(&a, true);
  runner->AddDependency(&a, &a);
  runner->Update();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "'A' -> 'A'"));
}

TEST_F(JobManagerTest, DependencyBookkeeping) {
  FakeJob a("A"), b("B");
  runner->AddDependency(&a, &b);  // A not registered: nothing
  EXPECT_FALSE(runner->IsRegistered(&b));
  runner->RegisterJob(&a, true);
  runner->RegisterJob(&a, true);  // twice adds nothing
  runner->RegisterJob(nullptr, true);
  EXPECT_EQ(runner->Jobs().size(), 1u);
  runner->AddDependency(&a, &b);  // registers B, not enabled
  runner->AddDependency(&a, &b);  // held once
  EXPECT_EQ(runner->GetJobState(&b), State::NULL_);
  // One removal has to be enough although the pair was added twice. If it were stored twice,
  // dropping a single entry would leave A waiting for B, which is never enabled.
  runner->RemoveDependency(&a, &b);
  runner->Update();
  EXPECT_EQ(runner->GetJobState(&a), State::FINISHED);
  EXPECT_FALSE(runner->_pHasAllJobsFinished());  // B is registered and never enabled
}

TEST_F(JobManagerTest, UpdateFromInsideAPassIsRefused) {
  FakeJob a("A");
  a.onUpdate = [&] { runner->Update(); };
  runner->RegisterJob(&a, true);
  runner->Update();
  // The nested call must not visit A again, so the only update counted is the one from the outer
  // pass.
  EXPECT_EQ(a.updates, 1);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Update: called from inside a pass"));
}

TEST_F(JobManagerTest, NoJobFinishesBeforeItsDependencies) {
  // A chain registered in reverse order with random-looking work lengths.
  std::vector<std::unique_ptr<FakeJob>> jobs;
  // The formula gives the lengths 1, 4, 3, 2, 1 and 4 for J0 to J5, so short and long jobs are
  // mixed but the test stays repeatable.
  for (int i = 0; i < 6; ++i) jobs.push_back(std::make_unique<FakeJob>("J" + std::to_string(i), 1 + (i * 7) % 4));
  // In reverse order each job is visited before the one it depends on, the least favourable case.
  // The index is signed so that the loop can end below zero.
  for (int i = 5; i >= 0; --i) runner->RegisterJob(jobs[static_cast<size_t>(i)].get(), true);
  for (int i = 1; i < 6; ++i) runner->AddDependency(jobs[static_cast<size_t>(i)].get(), jobs[static_cast<size_t>(i - 1)].get());
  std::vector<std::string> finished;
  runner->_pOnJobFinished().Add([&](JobManager::IJob* j) { finished.push_back(j->_pName()); });
  // Each job starts in the pass after its dependency finished, so the chain takes 1 + 4 + 3 + 2 +
  // 1 + 4 = 15 passes. The limit of 40 only stops a run that hangs.
  for (int pass = 0; pass < 40 && !runner->_pHasAllJobsFinished(); ++pass) runner->Update();
  EXPECT_EQ(finished, (std::vector<std::string>{"J0", "J1", "J2", "J3", "J4", "J5"}));
}

}  // namespace
