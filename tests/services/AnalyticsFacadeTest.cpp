// The analytics facade: start-up, global data, dispatch and early events.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/analytics/AnalyticsFacade.h"
#include "services/identity/UserTrackingFacade.h"
#include "AnalyticsTestSupport.h"
#include "../persistence/PersistenceTestSupport.h"

namespace {

using analytics_test::RecordingSystem;
using VeltoEngine::UserTrackingFacade;
using VeltoEngine::Analytics::AnalyticsData;
using VeltoEngine::Analytics::AnalyticsFacade;
using VeltoEngine::Analytics::AnalyticsValue;
using VeltoEngine::Analytics::EGlobalDataHandling;
using VeltoEngine::Analytics::ProjectAnalyticsFacade;
using EInit = RecordingSystem::EInit;

// Gives every test one facade on a root object and helpers to hang recording back-ends under it.
// The tests add and configure their back-ends first and call Start afterwards, so the facade meets
// them all during initialisation; events are then sent through the facade's static calls and
// checked in each back-end's record.
class AnalyticsFacadeTest : public persistence_test::PersistenceTest {
 protected:
  // Adds the facade without initialising it, because several tests queue events, set global data
  // or edit the main list before start-up.
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
    _root = engine::GameObject::Create("Analytics");
    _facade = _root->AddComponent<AnalyticsFacade>();
  }
  // Consent is changed through static calls that do not belong to the fixture, so it is reset here
  // to keep one test's choice out of the next.
  void TearDown() override {
    UserTrackingFacade::ResetForTests();
    PersistenceTest::TearDown();
  }
  // A back-end on a child object of the facade, listed as a main event system.
  RecordingSystem* AddSystem(EGlobalDataHandling handling, EInit init = EInit::IMMEDIATE, bool isMain = true) {
    engine::GameObject* child = engine::GameObject::Create("System" + std::to_string(++_count));
    // Parenting matters even for a back-end that is not listed: the facade initialises back-ends
    // below its own object, as the unlisted one in MainEventSystemEntriesAreResolvedOrSkipped
    // shows.
    child->transform()->SetParent(_root->transform());
    auto* system = child->AddComponent<RecordingSystem>();
    system->handling = handling;
    system->init = init;
    // The list decides who gets events sent without a target. A back-end left out is still
    // initialised but hears only events that name it.
    if (isMain) _facade->_mainEventSystems.push_back(child);
    return system;
  }
  // Runs the first two steps of the job: begin, then poll once. One poll gives FINISHED when each
  // back-end completes inside Initialise and no events are queued; otherwise the caller must keep
  // polling.
  InitialisationState Start() {
    _facade->OnStartInitialising();
    return _facade->OnUpdateInitialising();
  }

  // Two tests destroy this object. After that neither this pointer nor _facade may be followed.
  engine::GameObject* _root = nullptr;
  AnalyticsFacade* _facade = nullptr;
  int _count = 0;
};

TEST_F(AnalyticsFacadeTest, EachHandlingReceivesTheDataItsKindAsksFor) {
  AnalyticsFacade::SetGlobalData("A", AnalyticsValue(int32_t{1}));
  RecordingSystem* none = AddSystem(EGlobalDataHandling::NONE);
  RecordingSystem* setOne = AddSystem(EGlobalDataHandling::SET_ONE);
  RecordingSystem* setAll = AddSystem(EGlobalDataHandling::SET_ALL);
  RecordingSystem* request = AddSystem(EGlobalDataHandling::REQUEST);
  ASSERT_EQ(Start(), InitialisationState::FINISHED);
  // Forgets the start-up calls, so that the indexes and kinds below cover event dispatch alone.
  for (RecordingSystem* s : {none, setOne, setAll, request}) s->calls.clear();

  // Key A is also in the global data with another value, so the result shows which side wins.
  const AnalyticsData event{{"A", int32_t{2}}, {"B", std::string("x")}};
  AnalyticsFacade::CustomEvent("E", &event);
  // A NONE back-end gets one merged map in which the global value wins: A is 1, not the event's 2,
  // and B comes from the event. The other kinds get the event's own data untouched, with A as 2.
  EXPECT_EQ(none->CallsOf("CustomEvent").at(0).data, (AnalyticsData{{"A", int32_t{1}}, {"B", std::string("x")}}));
  for (RecordingSystem* s : {setOne, setAll, request}) EXPECT_EQ(s->CallsOf("CustomEvent").at(0).data, event);
  // SET_ALL receives the whole global map just before the event, so the order of the two calls is
  // part of the check.
  EXPECT_EQ(setAll->Kinds(), (std::vector<std::string>{"SetAllGlobalData", "CustomEvent"}));
  EXPECT_EQ(setAll->calls[0].data, (AnalyticsData{{"A", int32_t{1}}}));
  // SET_ONE already has the value from start-up and gets no push with the event.
  EXPECT_EQ(setOne->Kinds(), (std::vector<std::string>{"CustomEvent"}));

  // Null data is accepted: it arrives as an empty map, or as the global data alone where the
  // facade merges.
  AnalyticsFacade::CustomEvent("NoData", nullptr);
  EXPECT_EQ(setOne->calls.back().data, AnalyticsData{});
  EXPECT_EQ(none->calls.back().data, (AnalyticsData{{"A", int32_t{1}}}));
}

TEST_F(AnalyticsFacadeTest, GlobalDataIsPushedToSetOneOnlyWhenItChanges) {
  RecordingSystem* setOne = AddSystem(EGlobalDataHandling::SET_ONE);
  RecordingSystem* none = AddSystem(EGlobalDataHandling::NONE);
  AnalyticsFacade::SetGlobalData("K", AnalyticsValue(int32_t{5}));
  ASSERT_EQ(Start(), InitialisationState::FINISHED);
  // Init pushes the whole map to a SET_ONE back-end.
  ASSERT_EQ(setOne->CallsOf("SetGlobalData").size(), 1u);
  setOne->calls.clear();

  struct Case {
    const char* what;
    std::string key;
    std::optional<AnalyticsValue> value;
    bool pushed;
  };
  // The cases share one global map and depend on their order. K starts at 5, so writing 5 is no
  // change; it becomes 6, then 6 as a 64-bit integer, which counts as a change because the type
  // differs, and is finally removed. Moving a case alters what the later ones should see.
  const std::vector<Case> cases = {
      {"missing key, absent value", "Z", std::nullopt, false},
      {"missing key, value", "N", AnalyticsValue(true), true},
      {"present key, equal value", "K", AnalyticsValue(int32_t{5}), false},
      {"present key, new value", "K", AnalyticsValue(int32_t{6}), true},
      {"same number, other type", "K", AnalyticsValue(int64_t{6}), true},
      {"present key, absent value", "K", std::nullopt, true},
  };
  for (const Case& c : cases) {
    setOne->calls.clear();
    AnalyticsFacade::SetGlobalData(c.key, c.value);
    EXPECT_EQ(setOne->calls.size(), c.pushed ? 1u : 0u) << c.what;
    if (c.pushed) {
      // A removal is pushed too, as the key with a default-constructed value, so the back-end can
      // tell that the key is gone.
      EXPECT_EQ(setOne->calls[0].data, (AnalyticsData{{c.key, c.value.value_or(AnalyticsValue{})}})) << c.what;
    }
  }
  // This back-end's record was not cleared, so the check covers start-up as well as the changes.
  EXPECT_TRUE(none->CallsOf("SetGlobalData").empty());
  // K has left the map altogether and is not kept with an empty value; N remains from the second
  // case.
  EXPECT_EQ(AnalyticsFacade::_pGlobalData(), (AnalyticsData{{"N", true}}));
}

// Three back-ends give four signs of being done: two callbacks and a false return from the second,
// and a false return from the third. A plain counter would reach three while the first is still
// pending, so completion has to be tracked per back-end.
TEST_F(AnalyticsFacadeTest, InitialisationWaitsForEveryBackEndAndCountsEachOnce) {
  RecordingSystem* deferred = AddSystem(EGlobalDataHandling::NONE, EInit::DEFERRED);
  RecordingSystem* twice = AddSystem(EGlobalDataHandling::NONE, EInit::TWICE);
  AddSystem(EGlobalDataHandling::NONE, EInit::RETURNS_FALSE);
  // A back-end that calls back twice must not stand in for the deferred one.
  EXPECT_EQ(Start(), InitialisationState::INITIALISING);
  EXPECT_FALSE(AnalyticsFacade::_pIsInitialized());
  ASSERT_TRUE(deferred->pendingComplete);
  // Completing the last back-end sets the initialised flag at once, before the next poll reports
  // FINISHED.
  deferred->pendingComplete();
  EXPECT_TRUE(AnalyticsFacade::_pIsInitialized());
  EXPECT_EQ(_facade->OnUpdateInitialising(), InitialisationState::FINISHED);
  // Nobody has set consent in this test, so the back-end is told nullopt, which differs from a
  // refusal.
  EXPECT_EQ(twice->consents.at(0), std::nullopt);
}

TEST_F(AnalyticsFacadeTest, ABackEndThatNeverCompletesKeepsTheJobRunning) {
  AddSystem(EGlobalDataHandling::NONE, EInit::NEVER);
  EXPECT_EQ(Start(), InitialisationState::INITIALISING);
  // A direct event is not held back for later: before initialisation ends it is refused with an
  // error that names it. SendOrQueueCustomEvent is the call that waits.
  AnalyticsFacade::CustomEvent("Early");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[AnalyticsFacade] CustomEvent: AnalyticsFacade is not initialized: Early"));
}

TEST_F(AnalyticsFacadeTest, QueuedEventsLeaveSpacedInFrameTime) {
  RecordingSystem* system = AddSystem(EGlobalDataHandling::NONE);
  // With frames of 0.25 seconds a spacing of 2 seconds is 8 steps, so the events leave at steps 1,
  // 9 and 17. The first one does not wait.
  _facade->_queuedEventSpacingSecs = 2;
  for (const char* id : {"Q1", "Q2", "Q3"}) AnalyticsFacade::SendOrQueueCustomEvent(id);
  EXPECT_EQ(AnalyticsFacade::_pQueuedEventCount(), 3);
  _facade->OnStartInitialising();
  std::vector<int> sentAtStep;
  InitialisationState state = InitialisationState::INITIALISING;
  // The limit of 30 leaves room beyond step 17 and turns a queue that never drains into a failure
  // instead of an endless loop.
  for (int step = 1; step <= 30 && state != InitialisationState::FINISHED; ++step) {
    Frame(0.25);
    // Comparing the count before and after the poll ties each event to the step in which it left.
    const size_t before = system->CallsOf("CustomEvent").size();
    state = _facade->OnUpdateInitialising();
    if (system->CallsOf("CustomEvent").size() > before) sentAtStep.push_back(step);
    // The job may not report FINISHED while events are still queued.
    if (state == InitialisationState::FINISHED) {
      EXPECT_EQ(sentAtStep.size(), 3u);
    }
  }
  EXPECT_EQ(sentAtStep, (std::vector<int>{1, 9, 17}));
  EXPECT_EQ(state, InitialisationState::FINISHED);
  std::vector<std::string> names;
  for (const auto& c : system->CallsOf("CustomEvent")) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Q1", "Q2", "Q3"}));
}

// An early event for one back-end waits by handle: when that back-end is
// destroyed (and its memory freed) before the facade starts, the event is
// dropped with a warning, neither sent to the freed object nor to the main
// event systems; one for a living back-end still reaches it alone.
TEST_F(AnalyticsFacadeTest, AQueuedEventWhoseBackEndIsDestroyedMeanwhileIsDropped) {
  RecordingSystem* main = AddSystem(EGlobalDataHandling::NONE);
  // This back-end and the next stay out of the main list, so an event can reach them only by being
  // addressed to them.
  RecordingSystem* gone = AddSystem(EGlobalDataHandling::NONE, EInit::IMMEDIATE, false);
  RecordingSystem* kept = AddSystem(EGlobalDataHandling::NONE, EInit::IMMEDIATE, false);
  AnalyticsFacade::SendOrQueueCustomEvent("ForGone", nullptr, gone);
  AnalyticsFacade::SendOrQueueCustomEvent("ForKept", nullptr, kept);
  AnalyticsFacade::SendOrQueueCustomEvent("ForAll");
  // The back-end has to be gone before Start, while its event is still waiting; the frames that
  // follow let the destruction take effect.
  engine::Destroy(gone->gameObject());
  Frame();
  Frame();
  InitialisationState state = Start();
  // Start polls once, which may not empty the queue. The cap of ten keeps a stuck queue from
  // hanging the test.
  for (int step = 0; step < 10 && state != InitialisationState::FINISHED; ++step) state = _facade->OnUpdateInitialising();
  EXPECT_EQ(state, InitialisationState::FINISHED);
  EXPECT_TRUE(log().Contains(engine::LogType::Warning,
                             "[AnalyticsFacade] The back-end of a queued event no longer exists; not sent: ForGone"));
  std::vector<std::string> toMain, toKept;
  for (const auto& c : main->CallsOf("CustomEvent")) toMain.push_back(c.name);
  for (const auto& c : kept->CallsOf("CustomEvent")) toKept.push_back(c.name);
  // Comparing whole lists also proves what did not arrive: ForGone did not fall back to the main
  // systems, and ForKept was not broadcast.
  EXPECT_EQ(toMain, (std::vector<std::string>{"ForAll"}));
  EXPECT_EQ(toKept, (std::vector<std::string>{"ForKept"}));
}

TEST_F(AnalyticsFacadeTest, MainEventSystemEntriesAreResolvedOrSkipped) {
  RecordingSystem* listed = AddSystem(EGlobalDataHandling::NONE);
  RecordingSystem* inactive = AddSystem(EGlobalDataHandling::NONE);
  // Changed after the back-end is listed but before Start, which is early enough for the facade to
  // leave it out.
  inactive->wantActive = false;
  RecordingSystem* unlisted = AddSystem(EGlobalDataHandling::NONE, EInit::IMMEDIATE, false);
  engine::GameObject* bare = engine::GameObject::Create("Bare");
  _facade->_mainEventSystems.push_back(nullptr);
  _facade->_mainEventSystems.push_back(bare);
  ASSERT_EQ(Start(), InitialisationState::FINISHED);
  // Exactly one error for two unusable entries: the null entry is skipped silently, and only the
  // object without a back-end is reported.
  EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
  EXPECT_TRUE(log().Contains("[AnalyticsFacade] FindMainEventSystems: Failed to find IAnalyticsSystem script on Bare"));
  EXPECT_TRUE(inactive->CallsOf("Initialise").empty());
  EXPECT_EQ(unlisted->CallsOf("Initialise").size(), 1u);

  AnalyticsFacade::CustomEvent("E");
  EXPECT_EQ(listed->CallsOf("CustomEvent").size(), 1u);
  EXPECT_TRUE(inactive->CallsOf("CustomEvent").empty());
  EXPECT_TRUE(unlisted->CallsOf("CustomEvent").empty());
  // The lookup finds the listed back-end although two more of the same type hang under the root.
  EXPECT_EQ(AnalyticsFacade::GetAnalyticsSystem<RecordingSystem>(), listed);
  // A back-end named as the target gets the event whether or not it is in the main list.
  AnalyticsFacade::CustomEvent("Direct", nullptr, unlisted);
  EXPECT_EQ(unlisted->CallsOf("CustomEvent").size(), 1u);
}

TEST_F(AnalyticsFacadeTest, FailedEventsAreCountedInOneWarning) {
  RecordingSystem* first = AddSystem(EGlobalDataHandling::NONE);
  RecordingSystem* second = AddSystem(EGlobalDataHandling::NONE);
  RecordingSystem* third = AddSystem(EGlobalDataHandling::NONE);
  first->eventResult = false;
  second->eventResult = false;
  ASSERT_EQ(Start(), InitialisationState::FINISHED);
  AnalyticsFacade::CustomEvent("E");
  // The failures are summed into one message, here 2 of 3 back-ends.
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "[AnalyticsFacade] 2 analytics systems did not process the event: E"));
  // The earlier failures do not end the dispatch: the back-end after them still gets the event.
  EXPECT_EQ(third->CallsOf("CustomEvent").size(), 1u);
}

TEST_F(AnalyticsFacadeTest, ASecondFacadeRemovesItsObjectAndTheFirstKeepsWorking) {
  RecordingSystem* system = AddSystem(EGlobalDataHandling::NONE);
  // Held by Ref and not by raw pointer, because the object is about to be destroyed and the Ref
  // then tests false.
  engine::Ref<engine::GameObject> other = engine::GameObject::Create("Other");
  other->AddComponent<AnalyticsFacade>();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[AnalyticsFacade] Instance already exists"));
  // The surplus object is gone once a frame has passed; the check below relies on this frame.
  Frame();
  EXPECT_FALSE(other);
  EXPECT_EQ(AnalyticsFacade::_pInstance(), _facade);
  ASSERT_EQ(Start(), InitialisationState::FINISHED);
  AnalyticsFacade::CustomEvent("E");
  EXPECT_EQ(system->CallsOf("CustomEvent").size(), 1u);
}

TEST_F(AnalyticsFacadeTest, ConsentChangesReachTheBackEndsUntilTheFacadeGoes) {
  UserTrackingFacade::SetUserConsentGiven();
  RecordingSystem* system = AddSystem(EGlobalDataHandling::NONE);
  ASSERT_EQ(Start(), InitialisationState::FINISHED);
  // The first entry comes from Initialise, so consent given before start-up is handed over there
  // and needs no separate call.
  EXPECT_EQ(system->consents.at(0), std::optional<bool>(true));
  UserTrackingFacade::SetUserConsentDenied();
  // Going back to undetermined is passed on as nullopt and is not folded into a refusal.
  UserTrackingFacade::_pUserConsent(UserTrackingFacade::EUserConsentState::NOT_DETERMINED);
  EXPECT_EQ(system->consents, (std::vector<std::optional<bool>>{true, false, std::nullopt}));

  // From here on the back-end pointer is not read again; the remaining checks use static calls
  // only.
  engine::Destroy(_root);
  Frame();
  // The handler went with the facade; a later change reaches nothing.
  UserTrackingFacade::SetUserConsentGiven();
  EXPECT_EQ(AnalyticsFacade::_pInstance(), nullptr);
}

TEST_F(AnalyticsFacadeTest, WithoutAFacadeOnlyTheDirectCallComplains) {
  engine::Destroy(_root);
  Frame();
  // The project-level wrapper stays silent without a facade, so game code can report progress
  // without checking for one first.
  ProjectAnalyticsFacade::OnLevelComplete(3);
  EXPECT_TRUE(log().Entries().empty());
  // With no facade the event is dropped and not stored for a later one, so the count stays at
  // zero.
  AnalyticsFacade::SendOrQueueCustomEvent("Dropped");
  EXPECT_EQ(AnalyticsFacade::_pQueuedEventCount(), 0);
  AnalyticsFacade::CustomEvent("E");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[AnalyticsFacade] CustomEvent: No AnalyticsFacade instance"));
}

TEST_F(AnalyticsFacadeTest, TypedParameterReads) {
  const AnalyticsData params{{"i", int32_t{4}}, {"s", std::string("x")}, {"empty", std::monostate{}}};
  EXPECT_EQ(AnalyticsFacade::GetEventParamValue<int32_t>(params, "i", true, -1), 4);
  // A parameter that is present but empty reads as the type's zero, not as the default of -1, and
  // logs nothing.
  EXPECT_EQ(AnalyticsFacade::GetEventParamValue<int32_t>(params, "empty", true, -1), 0);
  EXPECT_TRUE(log().Entries().empty());
  // The third argument only switches logging. A wrong type gives the default either way.
  EXPECT_EQ(AnalyticsFacade::GetEventParamValue<int32_t>(params, "s", false, -1), -1);
  EXPECT_TRUE(log().Entries().empty());
  EXPECT_EQ(AnalyticsFacade::GetEventParamValue<int32_t>(params, "s", true, -1), -1);
  EXPECT_TRUE(log().Contains("[AnalyticsFacade] GetEventParamValue: Unexpected param type: s is String, expected Int32"));
  // A missing name also gives the default, with a message of its own that sets it apart from a
  // wrong type.
  EXPECT_EQ(AnalyticsFacade::GetEventParamValue<std::string>(params, "nope", true, "d"), "d");
  EXPECT_TRUE(log().Contains("[AnalyticsFacade] GetEventParamValue: Missing param: nope"));
}

}  // namespace
