// Named sets of typed values over a backend, with the key list stored
// beside the values.
#include "engine/platform/PreferenceStore.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/savedata/SaveDataGroup.h"
#include "persistence/savedata/SaveDataKeyList.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::LogType;
using engine::PreferenceStore;
using VeltoEngine::SaveData::SaveDataFacade;
using VeltoEngine::SaveData::SaveDataGroup;

// Exercises a group of typed values and the key list that records each key's name and type. Writes
// go through the group to its backend and change the list, which is stored as text under SDGKLK; a
// later run reads that text to learn which keys the group holds. Most tests look at the preference
// store directly, under the full key, to compare the list with the values. The last ones use
// memory backends to follow when a group loads and when it counts as loaded.
class SaveDataGroupTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
  }
  // The default marks a key that is not stored, so it cannot be confused with an empty text.
  static std::string Stored(const std::string& key) { return PreferenceStore::GetString(key, "<none>"); }
};

// A named group puts its name and an underscore before each key, so D is stored as TEC_D; the
// global group stores its keys bare.
TEST_F(SaveDataGroupTest, FullKeysAndTheKeyListText) {
  auto tec = SaveDataFacade::CreateSaveDataGroup("TEC");
  ASSERT_TRUE(tec->_pHasLoaded());
  EXPECT_TRUE(tec->SetString("D", "{}"));
  EXPECT_EQ(Stored("TEC_D"), "{}");
  // The list is written before the value; its own key joins at the next change.
  EXPECT_EQ(Stored("TEC_SDGKLK"), "D:STRING");
  int count = -1;
  tec->CountKeys(count);
  // One user key is set, so the count is one although the store now holds two entries for this
  // group.
  EXPECT_EQ(count, 1);
  tec->SetInt("N", 3);
  EXPECT_EQ(Stored("TEC_SDGKLK"), "D:STRING;SDGKLK:STRING;N:INT");

  SaveDataFacade::SetInt("LEVEL_INDEX", 4);
  EXPECT_EQ(PreferenceStore::GetInt("LEVEL_INDEX", -1), 4);
  EXPECT_EQ(Stored("SDGKLK"), "LEVEL_INDEX:INT");
}

// A value stored without a list entry is taken in as UNKNOWN. Using it as an int settles its type
// without complaint, and only the later bool differs from a known type. That mismatch is logged
// but does not stop the write: the stored 8 becomes 1.
TEST_F(SaveDataGroupTest, UnlistedStoredValuesAreAdoptedAndTypeChangesAreLogged) {
  PreferenceStore::SetInt("G_old", 7);
  auto g = SaveDataFacade::CreateSaveDataGroup("G");
  EXPECT_TRUE(g->HasKey("old"));
  EXPECT_EQ(Stored("G_SDGKLK"), "old:UNKNOWN");
  EXPECT_EQ(g->GetInt("old", 0), 7);
  g->SetInt("old", 8);
  EXPECT_FALSE(log().Contains("mismatch"));
  g->SetBool("old", true);
  EXPECT_TRUE(log().Contains(LogType::Error,
                             "[SaveDataGroup(G)] EnsureKeyData: Value type mismatch for key: old(INT != BOOL)"));
  EXPECT_EQ(PreferenceStore::GetInt("G_old", 0), 1);
}

// A damaged key list loses only its bad parts and the entries whose values
// are gone; the stored values themselves are untouched.
TEST_F(SaveDataGroupTest, ADamagedKeyListKeepsWhatItCanAndIsRewritten) {
  PreferenceStore::SetInt("K_A", 1);
  PreferenceStore::SetInt("K_B", 1);
  PreferenceStore::SetString("K_S", "kept");
  // Empty parts are skipped, C has no separator, Gone has no stored value and NOPE is no known
  // type. A, B and S remain, and the list is rewritten with just those three.
  PreferenceStore::SetString("K_SDGKLK", ";;A:INT;;B:BOOL;C;:;Gone:INT;X:NOPE;S:STRING;");
  auto g = SaveDataFacade::CreateSaveDataGroup("K");
  EXPECT_EQ(Stored("K_SDGKLK"), "A:INT;B:BOOL;S:STRING");
  EXPECT_TRUE(log().Contains("[SimpleDataSerializer] DeserializeKeyValue: Failed to split key-value: C, sep=:"));
  EXPECT_TRUE(log().Contains(
      "[SaveDataGroup(K)] DeserializeKeyList: Failed to find value type data for deserialized value type: NOPE"));
  EXPECT_EQ(g->GetInt("A", 0), 1);
  EXPECT_TRUE(g->GetBool("B", false));
  EXPECT_EQ(g->GetString("S", std::nullopt), "kept");
  int count = 0;
  g->CountKeys(count);
  EXPECT_EQ(count, 3);
}

// Each bad value must give the caller's own default, so every read passes a different one. L holds
// the integer 12 under a LONG entry and gives -2, not 12. F is sound and reads as 1.5, but asking
// for it as a string gives nothing.
TEST_F(SaveDataGroupTest, DamagedStoredValuesGiveTheCallersDefault) {
  PreferenceStore::SetString("LEVEL_INDEX", "abc");
  PreferenceStore::SetInt("L", 12);
  PreferenceStore::SetString("D", "1.2.3");
  PreferenceStore::SetString("T", "yesterday");
  PreferenceStore::SetString("SDGKLK", "LEVEL_INDEX:INT;L:LONG;D:DOUBLE;T:DATE_TIME;F:FLOAT");
  PreferenceStore::SetFloat("F", 1.5f);
  // The values and the list were put straight into the store, so a new run is needed to read them
  // as a start-up would.
  Restart();
  EXPECT_EQ(SaveDataFacade::GetInt("LEVEL_INDEX", -1), -1);
  EXPECT_EQ(SaveDataFacade::GetLong("L", -2), -2);
  EXPECT_EQ(SaveDataFacade::GetDouble("D", -3), -3);
  EXPECT_EQ(SaveDataFacade::GetDateTime("T", VeltoEngine::DateTime::MaxValue()), VeltoEngine::DateTime::MaxValue());
  EXPECT_EQ(SaveDataFacade::GetFloat("F", 0), 1.5f);
  EXPECT_EQ(SaveDataFacade::GetString("F", std::nullopt), std::nullopt);
}

// Values are removed under their full keys and the list goes with them. The group stays usable
// afterwards, as setting and deleting c shows.
TEST_F(SaveDataGroupTest, DeleteAllRemovesEveryListedKeyAndTheList) {
  auto g = SaveDataFacade::CreateSaveDataGroup("G");
  g->SetInt("a", 1);
  g->SetString("b", "x");
  g->DeleteAll();
  for (const char* key : {"G_a", "G_b", "G_SDGKLK"}) EXPECT_FALSE(PreferenceStore::HasKey(key)) << key;
  EXPECT_FALSE(g->HasKey("a"));
  g->SetInt("c", 2);
  g->DeleteKey("c");
  EXPECT_FALSE(PreferenceStore::HasKey("G_c"));
}

TEST_F(SaveDataGroupTest, ADeletedKeyLeavesTheGroupAsWellAsTheStore) {
  auto g = SaveDataFacade::CreateSaveDataGroup("G");
  g->SetInt("a", 1);
  g->SetString("b", "x");
  int before = -1;
  g->CountKeys(before);
  g->DeleteKey("a");
  EXPECT_FALSE(PreferenceStore::HasKey("G_a"));
  EXPECT_FALSE(g->HasKey("a"));
  EXPECT_TRUE(g->HasKey("b"));
  int after = -1;
  g->CountKeys(after);
  EXPECT_EQ(after, before - 1);
  // Before the deletion the list held a, then its own key, then b. Removing a leaves the other two
  // in their order.
  EXPECT_EQ(Stored("G_SDGKLK"), "SDGKLK:STRING;b:STRING");
  EXPECT_EQ(g->GetInt("a", -5), -5);
  // A new run reads the stored list: the key stays gone.
  Restart();
  auto again = SaveDataFacade::CreateSaveDataGroup("G");
  EXPECT_FALSE(again->HasKey("a"));
  EXPECT_TRUE(again->HasKey("b"));
}

// Saving and loading differ here: a save fails and raises the result event but not the save event,
// while a load has nothing to fetch and reports success. The key list still exists and is empty,
// so callers can count it without a null check.
TEST_F(SaveDataGroupTest, WithoutABackendWritesAreRefusedAndSavesFail) {
  auto g = SaveDataGroup::Create("none", SaveDataGroup::NO_BACKEND);
  EXPECT_FALSE(g->_pHasLoaded());
  EXPECT_FALSE(g->SetInt("k", 1));
  EXPECT_TRUE(log().Contains(LogType::Error, "[SaveDataGroup(none)] SetInt( k ): No backend"));
  EXPECT_EQ(g->GetInt("k", 9), 9);
  int onSave = 0;
  std::optional<bool> saveResult, eventResult, loadResult;
  g->_OnSave.Add([&] { ++onSave; });
  g->_OnSaveResult.Add([&](bool ok) { eventResult = ok; });
  g->Save([&](bool ok) { saveResult = ok; });
  EXPECT_EQ(saveResult, false);
  EXPECT_EQ(eventResult, false);
  EXPECT_EQ(onSave, 0);
  g->Load([&](bool ok) { loadResult = ok; });
  EXPECT_EQ(loadResult, true);
  ASSERT_NE(g->_pKeyList(), nullptr);
  EXPECT_EQ(g->_pKeyList()->Count(), 0u);
}

// The list puts a semicolon between entries and a colon between key and type, so either inside a
// key would be read back as a different entry. Other characters, such as a bar or a space, are
// accepted.
TEST_F(SaveDataGroupTest, KeysThatWouldBreakTheKeyListAreRefused) {
  EXPECT_FALSE(SaveDataFacade::SetInt("a;b", 1));
  EXPECT_FALSE(SaveDataFacade::SetInt("a:b", 1));
  EXPECT_TRUE(log().Contains(LogType::Error, "Invalid save data key: a;b"));
  EXPECT_FALSE(PreferenceStore::HasKey("a;b"));
  EXPECT_TRUE(SaveDataFacade::SetInt("a|b c", 1));
}

TEST_F(SaveDataGroupTest, SettingTheSameBackendChoiceDoesNothing) {
  auto memory = std::make_shared<persistence_test::MemoryBackend>();
  auto g = SaveDataGroup::Create("m", SaveDataGroup::BackendParams::NonDefaultBackend(memory, true));
  EXPECT_EQ(memory->loads, 1);
  int loaded = 0;
  g->_OnLoaded.Add([&] { ++loaded; });
  g->SetBackend(SaveDataGroup::BackendParams::NonDefaultBackend(memory, true));
  // Making the group did the only load. Repeating the same choice must not reload, as that could
  // replace the group's values and raise the loaded event for nothing.
  EXPECT_EQ(memory->loads, 1);
  EXPECT_EQ(loaded, 0);
  // Choices are compared by the backend they lead to: naming the current default backend
  // explicitly equals asking for the default.
  EXPECT_TRUE(SaveDataGroup::BackendParams::Equals(SaveDataGroup::DEFAULT_GROUP,
                                                   SaveDataGroup::BackendParams::NonDefaultBackend(
                                                       SaveDataFacade::_pDefaultBackend(), true)));
  EXPECT_EQ(SaveDataGroup::DEFAULT_GROUP.ToString(), "default");
  EXPECT_EQ(SaveDataGroup::NO_BACKEND.ToString(), "null");
  EXPECT_EQ(g->_pBackendParams().ToString(), "Memory");
}

// A backend that answers later leaves the group unloaded meanwhile; a
// failed load is logged and still ends the switch, so nobody waits for ever.
TEST_F(SaveDataGroupTest, LateAndFailedLoadsEndTheirSwitch) {
  auto late = std::make_shared<persistence_test::MemoryBackend>("Late");
  // Set before the group is made, because making it starts the load.
  late->deferred = true;
  auto g = SaveDataGroup::Create("late", SaveDataGroup::BackendParams::NonDefaultBackend(late, false));
  EXPECT_FALSE(g->_pHasLoaded());
  // Writes are refused until the load has ended, so a late result cannot overwrite them.
  EXPECT_FALSE(g->SetInt("k", 1));
  int next = 0;
  g->_OnNextLoaded.Add([&] { ++next; });
  late->Complete();
  EXPECT_TRUE(g->_pHasLoaded());
  EXPECT_EQ(next, 1);

  auto broken = std::make_shared<persistence_test::MemoryBackend>("Broken");
  broken->failLoad = true;
  auto b = SaveDataGroup::Create("broken", SaveDataGroup::BackendParams::NonDefaultBackend(broken, false));
  EXPECT_TRUE(log().Contains(LogType::Error, "[SaveDataGroup(broken)] Load.OnResult: False"));
  EXPECT_TRUE(log().Contains(LogType::Error, "[SaveDataGroup(broken)] SetBackend.OnLoadResult: False"));
  // Loaded here means that the switch has ended, not that it succeeded; the two errors above are
  // the sign of the failure.
  EXPECT_TRUE(b->_pHasLoaded());
}

}  // namespace
