// Numbered save slots over save-data groups.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/savedata/SaveSlotFacade.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::SaveData::SaveDataFacade;
using VeltoEngine::SaveData::SaveSlotFacade;

class SaveSlotFacadeTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
    Frame();
  }
  // The slot facade keeps its state in statics, which would carry the current slot into the next
  // test unless reset here.
  void TearDown() override {
    SaveSlotFacade::ResetForTests();
    PersistenceTest::TearDown();
  }
};

// With no slot chosen the index is -1, reads give the caller's default and writes are dropped
// without an error.
TEST_F(SaveSlotFacadeTest, AFirstStartHasNoSlot) {
  EXPECT_EQ(SaveSlotFacade::_pCurrentSlot(), -1);
  EXPECT_EQ(SaveSlotFacade::GetInt("x", 7), 7);
  EXPECT_FALSE(SaveSlotFacade::_pHasCurrentSlotLoaded());
  SaveSlotFacade::SetInt("x", 1);
  EXPECT_FALSE(SaveSlotFacade::HasKey("x"));
  // The optional tells a callback that was not called from one called with false. It is checked
  // right after the call, so the failure has to be reported before SaveCurrentSlot returns.
  std::optional<bool> saved;
  SaveSlotFacade::SaveCurrentSlot([&](bool ok) { saved = ok; });
  EXPECT_EQ(saved, false);
}

// The current index is kept under SDF_CSI and the known indices under SDF_SIL, joined by "|".
// Values go under "slot", the index and an underscore, such as "slot2_coins". Going back to slot 2
// must not list it twice, so the text ends as "2|5".
TEST_F(SaveSlotFacadeTest, OnlyTheCurrentSlotIsReachable) {
  SaveSlotFacade::SetCurrentSlot(2);
  EXPECT_EQ(PreferenceStore::GetInt("SDF_CSI", 0), 2);
  EXPECT_EQ(PreferenceStore::GetString("SDF_SIL"), "2");
  SaveSlotFacade::SetInt("coins", 10);
  EXPECT_EQ(PreferenceStore::GetInt("slot2_coins", 0), 10);
  SaveSlotFacade::SetCurrentSlot(5);
  EXPECT_EQ(SaveSlotFacade::GetInt("coins", 0), 0);
  SaveSlotFacade::SetCurrentSlot(2);
  EXPECT_EQ(SaveSlotFacade::GetInt("coins", 0), 10);
  EXPECT_EQ(PreferenceStore::GetString("SDF_SIL"), "2|5");
}

// Choosing the slot that is already current does nothing, and the loaded event stays silent. The
// force flag makes the same call attach the slot again and raise the event once.
TEST_F(SaveSlotFacadeTest, ForcedSwitchReattachesAndReportsTheLoad) {
  SaveSlotFacade::SetCurrentSlot(1);
  int loaded = 0;
  SaveSlotFacade::_OnCurrentSlotLoaded().Add([&] { ++loaded; });
  SaveSlotFacade::SetCurrentSlot(1);
  EXPECT_EQ(loaded, 0);
  SaveSlotFacade::SetCurrentSlot(1, true);
  EXPECT_EQ(loaded, 1);
}

// Deleting a slot, current or not, removes its stored values: the index
// used again later starts empty, also after a restart.
TEST_F(SaveSlotFacadeTest, ADeletedSlotStartsEmptyWhenItsIndexIsReused) {
  for (int current : {0, 1}) {
    SCOPED_TRACE(current);
    SaveSlotFacade::SetCurrentSlot(3);
    SaveSlotFacade::SetInt("coins", 99);
    // Saving first gives the deletion a stored value to remove, not just one in memory.
    SaveDataFacade::Save();
    // The first pass moves to slot 4, so slot 3 is deleted while another is current. The second
    // pass stays on 3 and deletes the current slot.
    SaveSlotFacade::SetCurrentSlot(current == 1 ? 3 : 4);
    SaveSlotFacade::DeleteSlotData(3);
    EXPECT_FALSE(SaveSlotFacade::HasSlotData(3));
    EXPECT_FALSE(PreferenceStore::HasKey("slot3_coins"));
    Restart();
    // The facade's statics outlive the simulated restart, so they are reset to make the slot state
    // come from the store again.
    SaveSlotFacade::ResetForTests();
    Frame();
    SaveSlotFacade::SetCurrentSlot(3, true);
    EXPECT_EQ(SaveSlotFacade::GetInt("coins", 0), 0);
    EXPECT_FALSE(SaveSlotFacade::HasKey("coins"));
  }
}

// The text splits into five parts. The empty part, "x" and "-3" log one error apiece, while 1 and
// 4 are kept in order.
TEST_F(SaveSlotFacadeTest, BadPartsOfTheSlotListAreLoggedAndSkipped) {
  PreferenceStore::SetString("SDF_SIL", "1||x|-3|4");
  SaveSlotFacade::ResetForTests();
  engine::LogCapture log;
  EXPECT_EQ(SaveSlotFacade::_pSlotIdxList(), (std::vector<int>{1, 4}));
  EXPECT_EQ(log.Count(engine::LogType::Error), 3u);
  EXPECT_TRUE(log.Contains("[SaveSlotFacade] get__pSlotIdxList: Unexpected idx: -3"));
  // Slot 9 is not in the list, so deleting it must not rewrite the stored text. A rewrite would
  // have dropped the bad parts and left "1|4".
  SaveSlotFacade::DeleteSlotData(9);
  EXPECT_EQ(PreferenceStore::GetString("SDF_SIL"), "1||x|-3|4");
}

}  // namespace
