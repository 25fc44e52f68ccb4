// The static front door of the save data: start-up, whole-store load and
// save, groups, locking.
#include "engine/core/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/lifecycle/AppOpenCloseEvents.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::LogType;
using engine::PreferenceStore;
using persistence_test::MemoryBackend;
using VeltoEngine::AppOpenCloseEvents;
using VeltoEngine::SaveData::SaveDataFacade;
using VeltoEngine::SaveData::SaveDataGroup;

// Drives the static save-data facade through application events and direct calls, then looks at
// the preference store or a recording memory backend. Opening the application loads the global
// group and the named groups, and pausing saves them and flushes the store. A lock held by one
// accessor refuses writes and saves until that accessor releases it. Tests that need proof of a
// flush drop the unflushed changes before reading the store.
class SaveDataFacadeTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
  }
};

// Reads must not wait for the whole-store load: the level index is 6 while the facade still
// reports that it has not loaded.
TEST_F(SaveDataFacadeTest, TheStoredLevelIndexIsReadableBeforeAnyScene) {
  SaveDataFacade::SetInt("LEVEL_INDEX", 6);
  SaveDataFacade::SetBool("COMPLETED_FTUE_DRAW_LINE", true);
  Restart();
  // Before the first frame, hence before the first app-open event.
  EXPECT_FALSE(AppOpenCloseEvents::_pHasHandledAppOpen());
  EXPECT_FALSE(SaveDataFacade::_pHasLoaded());
  EXPECT_EQ(SaveDataFacade::GetInt("LEVEL_INDEX", 0), 6);
  EXPECT_TRUE(SaveDataFacade::HasKey("COMPLETED_FTUE_DRAW_LINE"));
}

// Pausing and then quitting counts as one close, so the second pause and the quit together bring
// the saves from 1 to 2, not 3. Coming back from a pause does not load again, which would replace
// values held in memory.
TEST_F(SaveDataFacadeTest, TheFirstOpenLoadsOnceAndEveryCloseSaves) {
  auto memory = std::make_shared<MemoryBackend>();
  auto group = SaveDataFacade::CreateSaveDataGroup("m", SaveDataGroup::BackendParams::NonDefaultBackend(memory, true),
                                                   nullptr);
  int loaded = 0;
  SaveDataFacade::_pOnLoaded().Add([&] { ++loaded; });
  Frame();
  EXPECT_TRUE(SaveDataFacade::_pHasLoaded());
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(memory->loads, 2);  // at its making, and the first open
  engine::Application::SetPaused(true);
  EXPECT_EQ(memory->saves, 1);
  engine::Application::SetPaused(false);
  Frame();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(memory->loads, 2);
  engine::Application::SetPaused(true);
  engine::Application::NotifyQuit();
  EXPECT_EQ(memory->saves, 2);
}

// The steps put the app-open event ahead of the facade's start-up, the reverse of the usual order.
// Only the first initialisation phase is run, and RuntimeInitOnLoad is called by hand after the
// frame. The facade then has to load at once, as the first open has already passed.
TEST_F(SaveDataFacadeTest, AnOpenHandledBeforeTheHookUpIsReportedAndLoadsAtOnce) {
  engine::ResetEngine();
  PrepareProcess();
  engine::LogCapture capture;  // the reset detached the fixture's
  engine::Initialisers::RunPhase(engine::InitPhase::SubsystemRegistration);
  AppOpenCloseEvents::EnsureInstance();
  Frame();  // the component's first frame: the open is handled
  ASSERT_TRUE(AppOpenCloseEvents::_pHasHandledAppOpen());
  SaveDataFacade::RuntimeInitOnLoad();
  EXPECT_TRUE(capture.Contains(LogType::Error,
                               "[SaveDataFacade] RuntimeInitOnLoad: Unexpected already handled app open"));
  EXPECT_TRUE(SaveDataFacade::_pHasLoaded());
  SaveDataFacade::SetInt("x", 1);
  engine::Application::SetPaused(true);
  DropUnflushed();
  EXPECT_EQ(PreferenceStore::GetInt("x", 0), 1) << "the close handler is subscribed";
}

// The order lets subscribers write last values before any group is saved. Each group raises its
// save event, then its backend saves, then its result is raised, and the caller's callback comes
// after the last group.
TEST_F(SaveDataFacadeTest, ASaveRunsSubscribersThenTheGlobalGroupThenNamedGroups) {
  std::vector<std::string> trace;
  auto memory = std::make_shared<MemoryBackend>("A", &trace);
  auto named = SaveDataFacade::CreateSaveDataGroup("a", SaveDataGroup::BackendParams::NonDefaultBackend(memory, true),
                                                   nullptr);
  SaveDataFacade::_pOnSave().Add([&] { trace.push_back("onSave"); });
  auto global = SaveDataFacade::_pGlobalGroup();
  global->_OnSave.Add([&] { trace.push_back("global.save"); });
  global->_OnSaveResult.Add([&](bool ok) { trace.push_back(std::string("global.result ") + (ok ? "1" : "0")); });
  named->_OnSave.Add([&] { trace.push_back("a.save"); });
  named->_OnSaveResult.Add([&](bool ok) { trace.push_back(std::string("a.result ") + (ok ? "1" : "0")); });
  // Making the group may already have left entries in the trace, so it is emptied to compare this
  // save alone.
  trace.clear();
  SaveDataFacade::Save([&](bool ok) { trace.push_back(std::string("done ") + (ok ? "1" : "0")); });
  EXPECT_EQ(trace, (std::vector<std::string>{"onSave", "global.save", "global.result 1", "a.save", "A.save",
                                             "a.result 1", "done 1"}));
}

// A flush that fails makes the save fail, however many groups succeeded.
TEST_F(SaveDataFacadeTest, AFailedFlushIsAFailedSave) {
  SaveDataFacade::SetInt("LEVEL_INDEX", 1);
  ASSERT_TRUE(PreferenceStore::Flush());
  SaveDataFacade::SetInt("LEVEL_INDEX", 2);
  std::optional<bool> result;
  {
    // The other writer lives only inside this block. While it exists the flush fails; once it is
    // gone, the next save writes the 2 that was still pending.
    persistence_test::BlockingWriter other(StorePath());
    SaveDataFacade::Save([&](bool ok) { result = ok; });
  }
  EXPECT_EQ(result, false);
  SaveDataFacade::Save([&](bool ok) { result = ok; });
  EXPECT_EQ(result, true);
  // Dropping unflushed changes makes the read below show what reached the store, not what is in
  // memory.
  DropUnflushed();
  EXPECT_EQ(PreferenceStore::GetInt("LEVEL_INDEX", 0), 2);
}

// Asking to create an existing group logs an error but still returns that group. Deleting a group
// also removes its stored values, so a new group of the same name starts empty.
TEST_F(SaveDataFacadeTest, GroupsAreMadeFoundSwitchedAndDeleted) {
  auto a = SaveDataFacade::CreateSaveDataGroup("A");
  EXPECT_EQ(SaveDataFacade::CreateSaveDataGroup("A"), a);
  EXPECT_TRUE(log().Contains(LogType::Error, "[SaveDataFacade] CreateSaveDataGroup: Group already exists:A"));
  EXPECT_EQ(SaveDataFacade::FindSaveDataGroup("global"), nullptr);
  a->SetInt("k", 1);
  SaveDataFacade::DeleteSaveDataGroup("A");
  EXPECT_EQ(SaveDataFacade::FindSaveDataGroup("A"), nullptr);
  EXPECT_FALSE(PreferenceStore::HasKey("A_k"));
  auto again = SaveDataFacade::CreateSaveDataGroup("A");
  // The deleted group is still held by a, so its address cannot be reused and the comparison means
  // something.
  EXPECT_NE(again, a);
  EXPECT_FALSE(again->HasKey("k"));

  auto memory = std::make_shared<MemoryBackend>();
  int created = 0;
  auto found = SaveDataFacade::FindOrCreateSaveDataGroup(
      "A", SaveDataGroup::BackendParams::NonDefaultBackend(memory, true), nullptr, [&](auto&) { ++created; });
  // Finding an existing group switches it to the given backend, but the creation callback runs
  // only when a group is really made, as for B below.
  EXPECT_EQ(found, again);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(found->_pBackend(), memory.get());
  SaveDataFacade::FindOrCreateSaveDataGroup("B", [&](auto&) { ++created; });
  EXPECT_EQ(created, 1);
}

TEST_F(SaveDataFacadeTest, CountsAndLoadFailures) {
  SaveDataFacade::SetInt("g1", 1);
  SaveDataFacade::SetInt("g2", 1);
  SaveDataFacade::CreateSaveDataGroup("N")->SetInt("n", 1);
  int count = 0;
  SaveDataFacade::CountKeys(count);
  // g1, g2 and n make three; the entries for the stored key lists are not counted.
  EXPECT_EQ(count, 3);

  auto broken = std::make_shared<MemoryBackend>();
  SaveDataFacade::CreateSaveDataGroup("X", SaveDataGroup::BackendParams::NonDefaultBackend(broken, true), nullptr);
  // The failure is switched on after the group was made, so its first load succeeds and only the
  // facade's load fails. One failed group is enough to fail the whole load and to hold back the
  // loaded event.
  broken->failLoad = true;
  int loaded = 0;
  SaveDataFacade::_pOnLoaded().Add([&] { ++loaded; });
  std::optional<bool> result;
  SaveDataFacade::Load([&](bool ok) { result = ok; });
  EXPECT_EQ(result, false);
  EXPECT_FALSE(SaveDataFacade::_pHasLoaded());
  EXPECT_EQ(loaded, 0);
}

// Requests are granted by address: the holder may ask again, another accessor is turned away. Load
// and DeleteAll have forms that take the accessor, and these check it against the holder.
TEST_F(SaveDataFacadeTest, ALockRefusesWritesAndSavesButNotReads) {
  SaveDataFacade::SetInt("k", 1);
  int holder = 0, other = 0;
  EXPECT_FALSE(SaveDataFacade::RequestExclusiveAccess(nullptr));
  EXPECT_TRUE(log().Contains(LogType::Error, "[SaveDataFacade] RequestExclusiveAccess: Null accessor"));
  EXPECT_TRUE(SaveDataFacade::ReleaseExclusiveAccess(&other));  // nobody holds it
  EXPECT_TRUE(SaveDataFacade::RequestExclusiveAccess(&holder));
  EXPECT_TRUE(SaveDataFacade::RequestExclusiveAccess(&holder));
  EXPECT_FALSE(SaveDataFacade::RequestExclusiveAccess(&other));
  EXPECT_TRUE(SaveDataFacade::_pIsLocked());

  EXPECT_FALSE(SaveDataFacade::SetInt("k", 2));
  EXPECT_TRUE(log().Contains(LogType::Error, "[SaveDataFacade] SetInt: Save data is locked!"));
  EXPECT_EQ(SaveDataFacade::GetInt("k", 0), 1);
  int onSave = 0;
  SaveDataFacade::_pOnSave().Add([&] { ++onSave; });
  std::optional<bool> result;
  SaveDataFacade::Save([&](bool ok) { result = ok; });
  EXPECT_EQ(result, false);
  // A refused save ends before the save event, so subscribers do no work for it.
  EXPECT_EQ(onSave, 0);
  EXPECT_EQ(SaveDataFacade::CreateSaveDataGroup("L"), nullptr);
  EXPECT_FALSE(SaveDataFacade::DeleteAll(&other, nullptr));
  EXPECT_TRUE(log().Contains("[SaveDataFacade] DeleteAll: Save data is locked to another accessor"));
  SaveDataFacade::Load(&other, [&](bool ok) { result = ok; });
  EXPECT_EQ(result, false);
  SaveDataFacade::Load(&holder, [&](bool ok) { result = ok; });
  EXPECT_EQ(result, true);

  // Closing while locked: the save is refused, the store is flushed all the same.
  PreferenceStore::SetInt("setting", 3);
  // Pausing goes through the close handler, where the refused save must not stop the flush of
  // plain preferences such as setting.
  engine::Application::SetPaused(true);
  DropUnflushed();
  EXPECT_EQ(PreferenceStore::GetInt("setting", 0), 3);
  StartUp();

  // The lock has outlived the start-up above: another accessor still cannot release it.
  EXPECT_FALSE(SaveDataFacade::ReleaseExclusiveAccess(&other));
  EXPECT_TRUE(SaveDataFacade::ReleaseExclusiveAccess(&holder));
  // DeleteAll with an accessor needs a lock in force, so even the former holder is refused once it
  // has released.
  EXPECT_FALSE(SaveDataFacade::DeleteAll(&holder, nullptr));
  EXPECT_TRUE(log().Contains("[SaveDataFacade] DeleteAll: Save data is not locked!"));
}

// Changing the default backend carries the values over and removes them from the old one, for the
// global group (LEVEL_INDEX) and for named groups on the default (N_s). Without the removal, two
// copies could drift apart.
TEST_F(SaveDataFacadeTest, ANewDefaultBackendMovesTheDefaultGroupsAndTheSameOneChangesNothing) {
  SaveDataFacade::SetInt("LEVEL_INDEX", 3);
  SaveDataFacade::CreateSaveDataGroup("N")->SetString("s", "x");
  auto current = SaveDataFacade::_pDefaultBackend();
  SaveDataFacade::SetDefaultBackend(current);
  EXPECT_EQ(SaveDataFacade::_pGlobalGroup()->_pBackend(), current.get());

  auto memory = std::make_shared<MemoryBackend>();
  SaveDataFacade::SetDefaultBackend(memory);
  EXPECT_EQ(SaveDataFacade::GetInt("LEVEL_INDEX", 0), 3);
  EXPECT_TRUE(memory->values.contains("LEVEL_INDEX"));
  EXPECT_TRUE(memory->values.contains("N_s"));
  EXPECT_FALSE(PreferenceStore::HasKey("LEVEL_INDEX"));
  EXPECT_FALSE(PreferenceStore::HasKey("N_s"));
}

// A save asked for by a save subscriber joins the running save, whose group
// saves follow at once.
TEST_F(SaveDataFacadeTest, ASaveAskedForInsideTheSaveEventJoinsIt) {
  int raised = 0;
  std::optional<bool> inner;
  SaveDataFacade::_pOnSave().Add([&] {
    ++raised;
    // The write comes before the group saves of the running save, so it is included in them.
    SaveDataFacade::SetInt("late", 1);
    SaveDataFacade::Save([&](bool ok) { inner = ok; });
  });
  SaveDataFacade::Save();
  // The inner request does not raise the event again, which would otherwise call this subscriber
  // without end. Its callback hears the outer save's result.
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(inner, true);
  DropUnflushed();
  EXPECT_EQ(PreferenceStore::GetInt("late", 0), 1);
}

}  // namespace
