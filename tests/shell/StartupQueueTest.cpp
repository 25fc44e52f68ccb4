/*
 * Tests the start-up queue that runs jobs in dependency order and reports when all have finished.
 * Scripted jobs write "start" and "update" entries to a shared journal, and the tests read that
 * journal, the job states and the log. A job joins the queue on waking, or at the facade's first
 * frame if it is still inactive. Each frame then makes one pass over the queue, in which a ready
 * job can start and get its first update. Proxies let a component that is not a job take part, by
 * passing start and update on to it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StartupTestTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/testing/EngineTest.h"
#include "shell/startup/InitialisationFacade.h"
#include "shell/startup/InitialisationProxy.h"
#include "shell/startup/NumberPrefixOrder.h"

namespace startup_test {
namespace {

using engine::GameObject;
using engine::LogType;

// Gives each test an empty journal and builders for the facade and its jobs. MakeFacade() has to
// come before AddJob(), which parents the job to the facade.
class StartupQueueTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The journal is shared by the tests, so entries from an earlier one would upset the order
    // checks.
    Journal().clear();
  }

  // The facade as a scene holds it; fields are set before it wakes.
  InitialisationFacade* MakeFacade(bool orderByNumberPrefix = false, bool traces = false) {
    GameObject* object = GameObject::Create("Startup");
    object->SetActive(false);
    _facade = object->AddComponent<InitialisationFacade>();
    _facade->_orderByNumberPrefix = orderByNumberPrefix;
    _facade->_writeTraces = traces;
    object->SetActive(true);
    return _facade;
  }

  // A job object under the facade; `active` false leaves it un-woken.
  ScriptedJob* AddJob(const std::string& name, Script script = {}, std::vector<ScriptedJob*> deps = {},
                      bool active = true) {
    GameObject* object = GameObject::Create(name);
    // Held inactive so that the parent, script and dependencies are in place when waking puts the
    // job in the queue.
    object->SetActive(false);
    object->transform()->SetParent(_facade->transform());
    auto* job = object->AddComponent<ScriptedJob>();
    // The first script number is how many starts are refused, the second how many updates it takes
    // to finish. {2, 1} starts at the third attempt and ends at its first update; -1 as the second
    // number never finishes.
    job->script = script;
    for (ScriptedJob* dep : deps) job->_initDepends.emplace_back(dep);
    if (active) object->SetActive(true);
    return job;
  }

  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(Journal().begin(), Journal().end(), entry));
  }
  // Position of an entry in the journal, or -1.
  int IndexOf(const std::string& entry) const {
    auto it = std::find(Journal().begin(), Journal().end(), entry);
    return it == Journal().end() ? -1 : static_cast<int>(it - Journal().begin());
  }

  InitialisationFacade* _facade = nullptr;
};

TEST_F(StartupQueueTest, JobsQueuedAtCreationWaitForTheFacadesFirstFrame) {
  MakeFacade();
  ScriptedJob* a = AddJob("A");
  // Holding jobs back until the first frame lets all objects of a scene register before any of
  // them starts.
  EXPECT_FALSE(_facade->_pCanStartJobs());
  EXPECT_FALSE(_facade->_pHasFinished());
  EXPECT_EQ(a->_pInitialisationState(), InitialisationState::WAITING_TO_START);
  EXPECT_TRUE(Journal().empty());

  StepFrame();
  EXPECT_TRUE(_facade->_pCanStartJobs());
  // Start and first update happen in the same pass, so a one-update job is done within one frame.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"start A", "update A"}));
  EXPECT_EQ(a->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_TRUE(_facade->_pHasFinished());
}

TEST_F(StartupQueueTest, QueueOpensAtTheFirstFrameEvenWhenRealTimeStillReadsZero) {
  MakeFacade();
  ScriptedJob* a = AddJob("A");
  ASSERT_EQ(engine::Time::realtimeSinceStartup(), 0.0);
  // Runs the frame directly because StepFrame would move the clock. The queue must not take a time
  // of zero to mean that no frame has run.
  engine::Runtime::Get().RunFrame();  // the clock has not moved
  EXPECT_TRUE(_facade->_pCanStartJobs());
  EXPECT_EQ(a->_pInitialisationState(), InitialisationState::FINISHED);
}

// One registration order and the number of frames it takes until the dependent job starts.
struct OrderCase {
  const char* label;
  bool dependentFirst;
  int framesUntilDependentStarts;
};

class StartupOrderTest : public StartupQueueTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(StartupOrderTest, DependentStartsInTheSamePassOnlyWhenRegisteredAfterItsDependency) {
  const OrderCase& c = GetParam();
  MakeFacade();
  ScriptedJob* dependency = nullptr;
  ScriptedJob* dependent = nullptr;
  if (c.dependentFirst) {
    // The dependency is only known through the dependent's list until it wakes.
    GameObject* depObject = GameObject::Create("Dep");
    // Kept asleep while the dependent job registers, which puts the dependency behind it in the
    // queue.
    depObject->SetActive(false);
    dependency = depObject->AddComponent<ScriptedJob>();
    dependent = AddJob("Dependent", {}, {dependency});
    depObject->SetActive(true);
  } else {
    dependency = AddJob("Dep");
    dependent = AddJob("Dependent", {}, {dependency});
  }
  int frames = 0;
  // Capped at five frames so that a stuck queue fails the test instead of looping for ever.
  while (dependent->starts == 0 && frames < 5) {
    StepFrame();
    ++frames;
  }
  // With the dependent first, pass 1 visits it too early and then finishes the dependency, so it
  // starts in pass 2. With the dependency first, both fit into pass 1.
  EXPECT_EQ(frames, c.framesUntilDependentStarts);
  EXPECT_LT(IndexOf("update Dep"), IndexOf("start Dependent"));
}

INSTANTIATE_TEST_SUITE_P(Order, StartupOrderTest,
                         ::testing::Values(OrderCase{"DependencyFirst", false, 1}, OrderCase{"DependentFirst", true, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(StartupQueueTest, FinishedEventFiresOncePerRoundAndOnlyForSubscribersAddedSince) {
  MakeFacade();
  // Needs two updates, so the first frame ends with the job still running and the event unfired.
  AddJob("A", Script{0, 2});
  int first = 0;
  int second = 0;
  _facade->_pOnFinished().Add([&] { ++first; });

  StepFrame();
  EXPECT_EQ(first, 0);
  StepFrame();
  EXPECT_EQ(first, 1);
  StepFrames(3);
  EXPECT_EQ(first, 1);

  // A later scene's job runs through the same queue.
  _facade->_pOnFinished().Add([&] { ++second; });
  AddJob("Later", Script{0, 1});
  // A new job makes a finished queue unfinished again, which begins another round.
  EXPECT_FALSE(_facade->_pHasFinished());
  StepFrame();
  // The first subscriber was dropped when its round fired. Code that wants to hear of a later
  // round has to subscribe again.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(_facade->_pHasFinished());
}

TEST_F(StartupQueueTest, WithoutJobsTheQueueHasFinishedButNeverFires) {
  MakeFacade();
  int calls = 0;
  _facade->_pOnFinished().Add([&] { ++calls; });
  StepFrames(5);
  // The event marks the end of a round of jobs. An empty queue counts as finished, so a caller
  // that may have no jobs must check the flag and not wait for the event.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(_facade->_pHasFinished());
}

TEST_F(StartupQueueTest, RefusedStartIsOfferedAgainEachPassAndTracedOnEveryAttempt) {
  MakeFacade(false, /*traces=*/true);
  // Two refusals take up frames 1 and 2; frame 3 brings the accepted start and the single update.
  ScriptedJob* a = AddJob("A", Script{2, 1});
  StepFrames(2);
  EXPECT_EQ(a->starts, 2);
  EXPECT_EQ(a->updates, 0);
  StepFrame();
  EXPECT_EQ(a->starts, 3);
  EXPECT_EQ(a->updates, 1);

  // "Starting job" is traced before each attempt and "started" after an accepted one, hence 3
  // against 1.
  int attempts = 0;
  int started = 0;
  for (const auto& entry : log().Entries()) {
    if (entry.message.find("Starting job 'A'") != std::string::npos) ++attempts;
    if (entry.message.find("Job 'A' started") != std::string::npos) ++started;
  }
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(started, 1);
}

TEST_F(StartupQueueTest, TracesCarryTheRealTimeWhenOn) {
  MakeFacade(false, /*traces=*/true);
  AddJob("Sound");
  // Moves real time to 0.5 s, which appears as [0.500 s] in the traces written during this frame.
  StepFrame(0.5);
  for (const char* text : {"Added new init job [Sound]", "Checking for un-assigned children.", "Starting job 'Sound'",
                           "Job 'Sound' started", "Job 'Sound' finished", "All jobs finished. Time taken: ["})
    EXPECT_TRUE(log().Contains(LogType::Log, text)) << text;
  EXPECT_TRUE(log().Contains(LogType::Log, "[InitialisationFacade] [0.500 s] Job 'Sound' finished"));
}

TEST_F(StartupQueueTest, TracesAreSilentByDefault) {
  MakeFacade();
  AddJob("Sound");
  StepFrames(2);
  // Counts plain log entries of any text, so a trace with new wording would be caught as well.
  EXPECT_EQ(log().Count(LogType::Log), 0u);
}

TEST_F(StartupQueueTest, NumberPrefixComparison) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Parts are compared as numbers, not as text: 2 comes before 10, and 1.2 before 1.10. Names
  // without a number come before numbered ones and are equal to each other. Text after the number
  // is ignored, so "3 C" equals "3 A". "1" equals "1.0", yet "1.0" comes before the longer
  // "1.0.1". The 23-digit number must not wrap round to something small.
  const Case cases[] = {
      {"2 B", "10 A", -1}, {"1.2", "1.10", -1}, {"1 A", "1.1 B", -1}, {"1", "1.0", 0},  {"1.0", "1.0.1", -1},
      {"X", "1 A", -1},    {"1 A", "X", 1},     {"X", "Y", 0},        {"", "0", -1},   {"3 C", "3 A", 0},
      {"99999999999999999999999", "1", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareByNumberPrefix(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, as sorting needs a consistent order.
    EXPECT_EQ(CompareByNumberPrefix(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST_F(StartupQueueTest, NumberPrefixOrderChainsNumberedJobs) {
  MakeFacade(/*orderByNumberPrefix=*/true);
  // Added out of order on purpose, so the chain has to be worked out again as each job arrives.
  ScriptedJob* c = AddJob("3 C");
  ScriptedJob* a = AddJob("1 A");
  ScriptedJob* x = AddJob("X");
  ScriptedJob* b = AddJob("2 B");
  auto deps = [](ScriptedJob* job) {
    std::vector<InitialisationObject*> out;
    for (const auto& ref : job->_initDepends) out.push_back(ref.Get());
    return out;
  };
  // A job without a number is left out of the chain: it waits for none and none waits for it.
  EXPECT_TRUE(deps(x).empty());
  EXPECT_TRUE(deps(a).empty());
  EXPECT_EQ(deps(b), (std::vector<InitialisationObject*>{a}));
  // "3 C" was chained to "1 A" before "2 B" came; links are never removed.
  EXPECT_EQ(deps(c), (std::vector<InitialisationObject*>{a, b}));

  StepFrames(3);
  EXPECT_LT(IndexOf("update 1 A"), IndexOf("start 2 B"));
  EXPECT_LT(IndexOf("update 2 B"), IndexOf("start 3 C"));
  EXPECT_TRUE(_facade->_pHasFinished());
}

TEST_F(StartupQueueTest, EqualNumbersKeepQueueOrderAndAreChainedInIt) {
  MakeFacade(true);
  ScriptedJob* first = AddJob("1 A");
  ScriptedJob* second = AddJob("1 B");
  // Equal numbers are still run one after the other. The link goes one way, from later to earlier,
  // since links in both directions would leave each job waiting for the other.
  ASSERT_EQ(second->_initDepends.size(), 1u);
  EXPECT_EQ(second->_initDepends[0].Get(), first);
  EXPECT_TRUE(first->_initDepends.empty());
}

TEST_F(StartupQueueTest, DestroyingAJobReleasesTheJobsThatWaitForIt) {
  MakeFacade();
  ScriptedJob* stuck = AddJob("Stuck", Script{0, -1});
  ScriptedJob* waiting = AddJob("Waiting", {}, {stuck});
  StepFrames(3);
  EXPECT_EQ(waiting->starts, 0);
  // A destroyed dependency no longer blocks anything. The waiting job is released in the pass
  // after the destroy, which is why two frames follow.
  engine::Destroy(stuck->gameObject());
  StepFrame();  // the destroy happens at the end of this frame
  StepFrame();
  EXPECT_EQ(waiting->starts, 1);
  EXPECT_TRUE(_facade->_pHasFinished());
}

TEST_F(StartupQueueTest, InactiveChildIsQueuedAtTheFirstFrameAndForgottenWhenDestroyedUnwoken) {
  MakeFacade();
  // Left inactive, so it cannot queue itself by waking; the facade has to find it among its
  // children.
  ScriptedJob* sleeper = AddJob("Sleeper", Script{0, -1}, {}, /*active=*/false);
  StepFrame();
  EXPECT_EQ(sleeper->starts, 1);
  EXPECT_EQ(_facade->UnfinishedJobNames(), (std::vector<std::string>{"Sleeper"}));

  int calls = 0;
  _facade->_pOnFinished().Add([&] { ++calls; });
  // The object dies without ever having woken, so the queue has to drop it without relying on
  // steps tied to waking.
  engine::Destroy(sleeper->gameObject());
  StepFrames(2);
  EXPECT_TRUE(_facade->UnfinishedJobNames().empty());
  // Losing the last unfinished job ends the round just as finishing it would, and the event fires
  // once.
  EXPECT_EQ(calls, 1);
}

TEST_F(StartupQueueTest, QueueingAgainAddsOnlyNewLinksAndKeepsTheState) {
  MakeFacade();
  ScriptedJob* a = AddJob("A", Script{0, -1});
  StepFrame();
  ASSERT_EQ(a->_pInitialisationState(), InitialisationState::INITIALISING);
  // The job is already running. Adding it again must not make a second entry, reset its state or
  // start it twice; adding null is ignored.
  _facade->addToQueue(a);
  _facade->addToQueue(nullptr);
  EXPECT_EQ(_facade->_pJobManager()->Jobs().size(), 1u);
  EXPECT_EQ(_facade->_pJobManager()->GetJobState(&a->AsJob()), JobManager::EJobState::RUNNING);
  EXPECT_EQ(a->starts, 1);
}

TEST_F(StartupQueueTest, DependencyAddedAfterFinishingWarnsAndChangesNothing) {
  MakeFacade();
  ScriptedJob* a = AddJob("A");
  ScriptedJob* b = AddJob("B");
  StepFrame();
  // The order can no longer change once the job has finished, so the call warns and the job is not
  // put back to waiting.
  a->AddInitialisationDependency(b);
  EXPECT_TRUE(log().Contains(LogType::Warning,
                             "[InitialisationObject] Adding dependency: New dependency will have no effect because "
                             "initialisaion has already finished"));
  EXPECT_EQ(a->_pInitialisationState(), InitialisationState::FINISHED);
}

TEST_F(StartupQueueTest, ASlowJobIsWaitedForWithNoTimeOutOfTheQueue) {
  // A job that takes minutes (a bundle download on a slow line) holds the
  // finished event back and is never given up on; when it ends, the event
  // fires once.
  MakeFacade();
  AddJob("Fine");
  ScriptedJob* slow = AddJob("Download", Script{0, -1});
  ScriptedJob* after = AddJob("AfterDownload", {}, {slow});
  int calls = 0;
  _facade->_pOnFinished().Add([&] { ++calls; });
  // 300 s in steps of 0.5 s is 600 frames.
  StepSeconds(300, 0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(_facade->_pHasFinished());
  EXPECT_EQ(after->starts, 0);
  // Names come in queue order and include jobs that merely wait, so the list shows both the cause
  // and what it blocks.
  EXPECT_EQ(_facade->UnfinishedJobNames(), (std::vector<std::string>{"Download", "AfterDownload"}));
  EXPECT_FALSE(log().Contains(LogType::Error, "Download"));

  // Changes the script of a running job: from never finishing to finishing at its next update.
  slow->script.updatesToFinish = slow->updates + 1;
  // Leaves room for the download to end, its dependent to run and the event to fire, and for a
  // wrong second firing to show.
  StepFrames(4);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(_facade->_pHasFinished());
  EXPECT_EQ(after->_pInitialisationState(), InitialisationState::FINISHED);
}

TEST_F(StartupQueueTest, JobWithoutAFacadeIsNotQueued) {
  // Once the facade is destroyed for good, jobs stay out of any queue.
  MakeFacade();
  // Destroyed at once, so that the facade is already gone when the next job wakes.
  engine::DestroyImmediate(_facade->gameObject());
  auto* job = GameObject::Create("Orphan")->AddComponent<ScriptedJob>();
  StepFrames(2);
  EXPECT_FALSE(InitialisationFacade::_pExists());
  EXPECT_EQ(job->starts, 0);
}

// Proxies drive components that implement the target interface.
class StartupProxyTest : public StartupQueueTest {
 protected:
  // A target and its proxy on one object under the facade.
  std::pair<InitialisationProxy*, ScriptedTarget*> AddProxied(const std::string& name, Script script) {
    // The object wakes only after the target is linked, because the proxy looks at its target and
    // queues itself on waking.
    GameObject* object = GameObject::Create(name);
    object->SetActive(false);
    object->transform()->SetParent(_facade->transform());
    auto* target = object->AddComponent<ScriptedTarget>();
    target->script = script;
    auto* proxy = object->AddComponent<InitialisationProxy>();
    proxy->_targetScript = target;
    object->SetActive(true);
    return {proxy, target};
  }
};

TEST_F(StartupProxyTest, TargetIsResetAtCreationAndDrivenUntilFinished) {
  MakeFacade();
  auto [proxy, target] = AddProxied("Clock", Script{1, 2});
  // Waking the proxy puts the target back to waiting, so a state left from before cannot pass for
  // finished.
  EXPECT_EQ(target->state, InitialisationState::WAITING_TO_START);
  EXPECT_TRUE(InitialisationProxy::IsProxied(target));
  // Being proxied is a property of the target, not of the proxy that drives it.
  EXPECT_FALSE(InitialisationProxy::IsProxied(proxy));

  StepFrame();  // the start is refused once
  EXPECT_EQ(proxy->_pInitialisationState(), InitialisationState::WAITING_TO_START);
  // The second attempt is accepted and the first of two updates follows in the same pass, so the
  // job is still running.
  StepFrame();
  EXPECT_EQ(proxy->_pInitialisationState(), InitialisationState::INITIALISING);
  StepFrame();
  EXPECT_EQ(proxy->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_EQ(target->starts, 2);
  EXPECT_EQ(target->updates, 2);
}

TEST_F(StartupProxyTest, TargetFinishingAtItsStartFinishesInThatPass) {
  MakeFacade();
  // Zero updates: the target finishes in its start call, and the proxy must notice in that pass
  // without needing an update.
  auto [proxy, target] = AddProxied("Fidelity", Script{0, 0});
  StepFrame();
  EXPECT_EQ(proxy->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_TRUE(_facade->_pHasFinished());
}

TEST_F(StartupProxyTest, ComponentWithoutTheInterfaceIsReportedAndNotQueued) {
  MakeFacade();
  GameObject* object = GameObject::Create("Plain");
  object->SetActive(false);
  auto* plain = object->AddComponent<NotATarget>();
  auto* proxy = object->AddComponent<InitialisationProxy>();
  proxy->_targetScript = plain;
  object->SetActive(true);
  EXPECT_TRUE(log().Contains(LogType::Error,
                             "[InitialisationProxy] Target script 'Plain (NotATarget)' does not implement ITarget "
                             "interface"));
  // A job that can never finish would hold the whole queue open, so a proxy without a usable
  // target stays out of it.
  EXPECT_FALSE(_facade->_pJobManager()->IsRegistered(&proxy->AsJob()));
}

TEST_F(StartupProxyTest, DestroyingTheProxyFinishesTheTarget) {
  MakeFacade();
  auto [proxy, target] = AddProxied("Sound", Script{0, -1});
  StepFrame();
  // Removes the proxy component alone; its target lives on. With nothing left to drive it, the
  // target is marked finished so that code watching its state does not wait for ever.
  engine::Destroy(proxy);
  StepFrame();
  EXPECT_EQ(target->state, InitialisationState::FINISHED);
  StepFrame();
  EXPECT_TRUE(_facade->_pHasFinished());
}

TEST_F(StartupProxyTest, TargetDestroyedMidJobEndsTheJob) {
  MakeFacade();
  auto [proxy, target] = AddProxied("Analytics", Script{0, -1});
  StepFrame();
  // The reverse case: the proxy outlives its target. The first frame carries out the destroy, and
  // by the end of the second the proxy has ended its job instead of calling a component that is
  // gone.
  engine::Destroy(target);
  StepFrames(2);
  EXPECT_EQ(proxy->_pInitialisationState(), InitialisationState::FINISHED);
  EXPECT_TRUE(_facade->_pHasFinished());
}

}  // namespace
}  // namespace startup_test
