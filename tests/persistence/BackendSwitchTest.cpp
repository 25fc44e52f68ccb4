// Switching a group's backend: the queue, migration into an empty backend,
// copies, and following the default backend.
#include "engine/platform/PreferenceStore.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/savedata/SaveDataGroup.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using persistence_test::MemoryBackend;
using VeltoEngine::SaveData::SaveDataFacade;
using VeltoEngine::SaveData::SaveDataGroup;
using Params = SaveDataGroup::BackendParams;

// Checks that a save-data group keeps its values when the storage under it is swapped. The tests
// write through a group, switch it to an in-memory backend, and then look at both sides: the
// group's getters, the raw values of the new backend, and the preference store behind the old one.
// Values are copied first, the new backend is saved, and the old keys are deleted only once that
// save has succeeded. The second argument of NonDefaultBackend puts the group's name before stored
// keys, so x of group w is stored as w_x with true, while false keeps bare names.
class BackendSwitchTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
  }
};

TEST_F(BackendSwitchTest, MovingTheGlobalGroupIntoAnEmptyBackendMigratesEveryValue) {
  SaveDataFacade::SetInt("LEVEL_INDEX", 4);
  SaveDataFacade::SetString("pipe", "a|b");
  SaveDataFacade::SetDouble("d", 0.1);
  SaveDataFacade::SetDateTime("t", VeltoEngine::DateTime::Make(2023, 7, 4, 18, 5, 9));
  auto memory = std::make_shared<MemoryBackend>();
  SaveDataFacade::SetGlobalBackend(Params::NonDefaultBackend(memory, false));
  // The whole migration costs one save, not one for each value.
  EXPECT_EQ(memory->saves, 1);
  // SDGKLK is the group's own key list, stored beside the values, so it has to move with them or
  // the new backend would hold values that no list names.
  for (const char* key : {"LEVEL_INDEX", "pipe", "d", "t", "SDGKLK"}) {
    EXPECT_TRUE(memory->values.contains(key)) << key;
    EXPECT_FALSE(PreferenceStore::HasKey(key)) << key;
  }
  DropUnflushed();  // the deletions were flushed by the old backend's save
  EXPECT_FALSE(PreferenceStore::HasKey("LEVEL_INDEX"));
  EXPECT_EQ(SaveDataFacade::GetInt("LEVEL_INDEX", 0), 4);
  EXPECT_EQ(SaveDataFacade::GetString("pipe", std::nullopt), "a|b");
  // Compared exactly: a double must come through the copy without losing digits.
  EXPECT_EQ(SaveDataFacade::GetDouble("d", 0), 0.1);
  EXPECT_EQ(SaveDataFacade::GetDateTime("t", {}), VeltoEngine::DateTime::Make(2023, 7, 4, 18, 5, 9));
}

// What cannot pass through an entry line is left where it was instead of
// being deleted with the rest.
TEST_F(BackendSwitchTest, ValuesThatCannotBeCopiedStayInTheOldBackend) {
  SaveDataFacade::SetInt("kept", 1);
  SaveDataFacade::SetString("lines", "one\ntwo");
  PreferenceStore::SetInt("adopted", 3);
  // The lookup matters beyond its check: the value was written past the group, and asking for it
  // is what puts it in the key list.
  ASSERT_TRUE(SaveDataFacade::HasKey("adopted"));  // listed as UNKNOWN
  auto memory = std::make_shared<MemoryBackend>();
  SaveDataFacade::SetGlobalBackend(Params::NonDefaultBackend(memory, false));
  EXPECT_TRUE(memory->values.contains("kept"));
  EXPECT_FALSE(memory->values.contains("adopted"));
  EXPECT_EQ(PreferenceStore::GetInt("adopted", 0), 3);
  EXPECT_EQ(PreferenceStore::GetString("lines", ""), "one\ntwo");
  EXPECT_FALSE(PreferenceStore::HasKey("kept"));
}

TEST_F(BackendSwitchTest, ABackendThatHoldsKeysAlreadyIsTakenAsItIs) {
  SaveDataFacade::SetInt("LEVEL_INDEX", 4);
  auto memory = std::make_shared<MemoryBackend>();
  memory->SetInt("other", 9);
  // The list holds key:TYPE entries. With it in place the backend counts as filled, so nothing is
  // copied over its data.
  memory->SetString("SDGKLK", "other:INT");
  SaveDataFacade::SetGlobalBackend(Params::NonDefaultBackend(memory, false));
  EXPECT_EQ(memory->saves, 0);
  EXPECT_EQ(SaveDataFacade::GetInt("other", 0), 9);
  // The old value is neither merged nor lost: the group now answers with the fallback -1, while
  // the preference store still holds 4.
  EXPECT_EQ(SaveDataFacade::GetInt("LEVEL_INDEX", -1), -1);
  EXPECT_EQ(PreferenceStore::GetInt("LEVEL_INDEX", 0), 4);
}

TEST_F(BackendSwitchTest, SwitchesQueueWhileALoadIsUnderWayAndAHistoryIsSteppedThrough) {
  auto slow = std::make_shared<MemoryBackend>("Slow");
  // A deferred backend stays in its loading state until Complete() is called, which leaves time to
  // queue switches behind it.
  slow->deferred = true;
  auto other = std::make_shared<MemoryBackend>("Other");
  auto group = SaveDataGroup::Create("q", Params::NonDefaultBackend(slow, true));
  group->SetBackend(Params::NonDefaultBackend(other, true));
  group->SetBackend(Params::NonDefaultBackend(other, true));  // same as the head: once
  EXPECT_FALSE(group->_pHasLoaded());
  slow->Complete();
  EXPECT_TRUE(group->_pHasLoaded());
  EXPECT_EQ(group->_pBackend(), other.get());
  // One load shows that the repeated request was dropped. Queued twice, the same backend would
  // have been loaded again.
  EXPECT_EQ(other->loads, 1);

  auto a = std::make_shared<MemoryBackend>("A");
  a->SetInt("h_x", 5);
  a->SetString("h_SDGKLK", "x:INT");
  auto b = std::make_shared<MemoryBackend>("B");
  // The history names the backends the group used before, so a group created on b first steps
  // through a and carries its data along.
  const std::vector<Params> history = {Params::NonDefaultBackend(a, true)};
  auto h = SaveDataGroup::Create("h", Params::NonDefaultBackend(b, true), &history);
  EXPECT_TRUE(h->_pHasLoaded());
  EXPECT_EQ(h->_pBackend(), b.get());
  EXPECT_EQ(h->GetInt("x", 0), 5);
  // Moving on empties the earlier backend completely, key list included.
  EXPECT_TRUE(a->values.empty());
}

TEST_F(BackendSwitchTest, AMigrationWaitsForAnInaccessibleOldBackend) {
  auto old = std::make_shared<MemoryBackend>("Old");
  auto group = SaveDataGroup::Create("w", Params::NonDefaultBackend(old, true));
  group->SetInt("x", 1);
  // Set directly on the field, so the group finds the backend inaccessible when it starts the
  // switch and has to wait.
  old->accessible = false;
  auto fresh = std::make_shared<MemoryBackend>("New");
  group->SetBackend(Params::NonDefaultBackend(fresh, true));
  EXPECT_TRUE(group->_pIsMigrating());
  EXPECT_FALSE(group->_pHasLoaded());
  EXPECT_FALSE(fresh->values.contains("w_x"));
  // Hearing that the backend is still inaccessible must not end the wait; only the change to true
  // below does.
  old->SetAccessible(false);
  EXPECT_TRUE(group->_pIsMigrating());
  old->SetAccessible(true);
  EXPECT_FALSE(group->_pIsMigrating());
  EXPECT_TRUE(group->_pHasLoaded());
  EXPECT_TRUE(fresh->values.contains("w_x"));
  // The group drops its subscription once the migration is done, so later access changes of the
  // old backend no longer reach it.
  EXPECT_EQ(old->AccessibleSubscribers(), 0u);
}

TEST_F(BackendSwitchTest, AFailedSaveOfTheNewBackendDeletesNothingFromTheOld) {
  SaveDataFacade::SetInt("LEVEL_INDEX", 2);
  auto failing = std::make_shared<MemoryBackend>();
  // The copy itself works and only the save reports failure, which is the moment when deleting the
  // old keys would lose the value for good.
  failing->failSave = true;
  SaveDataFacade::SetGlobalBackend(Params::NonDefaultBackend(failing, false));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[SaveDataGroup(global)] SetBackend.OnMigrateResult: False"));
  EXPECT_EQ(PreferenceStore::GetInt("LEVEL_INDEX", 0), 2);
  EXPECT_TRUE(SaveDataFacade::_pGlobalGroup()->_pHasLoaded()) << "the switch still ends";
}

TEST_F(BackendSwitchTest, CopiesGoBothWaysAndExplicitGroupsIgnoreADefaultChange) {
  auto group = SaveDataFacade::CreateSaveDataGroup("c");
  group->SetInt("n", 7);
  group->SetBool("b", true);
  auto copy = std::make_shared<MemoryBackend>();
  group->CopyTo(copy, false);
  EXPECT_EQ(copy->GetInt("n", 0), 7);
  EXPECT_TRUE(copy->GetBool("b", false));
  // Entries are separated by semicolons in the order the keys were first listed. The list names
  // itself too, right after the first value that made it necessary.
  EXPECT_EQ(copy->GetString("SDGKLK", std::nullopt), "n:INT;SDGKLK:STRING;b:BOOL");
  // Changed in the copy alone, so reading 8 from the group afterwards proves that CopyFrom
  // overwrote its 7.
  copy->SetInt("n", 8);
  group->CopyFrom(copy, false);
  EXPECT_EQ(group->GetInt("n", 0), 8);
  // The copy uses the bare name n, but the group's own storage keeps its prefix, so the value
  // lands under c_n.
  EXPECT_EQ(PreferenceStore::GetInt("c_n", 0), 8);

  auto explicitGroup = SaveDataGroup::Create("e", Params::NonDefaultBackend(copy, true));
  // Called directly to stand for a change of the default. A group given its own backend must stay
  // on it.
  explicitGroup->OnDefaultBackendChanged();
  EXPECT_EQ(explicitGroup->_pBackend(), copy.get());
}

}  // namespace
