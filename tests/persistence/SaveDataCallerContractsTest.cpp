// What the game and the shell rely on when they write progress: a refused
// write says why, in the words callers and logs expect, and changes nothing.
#include "engine/platform/PreferenceStore.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::LogType;
using VeltoEngine::PlayerPrefsUtils;
using VeltoEngine::SaveData::SaveDataFacade;
using VeltoEngine::SaveData::SaveDataGroup;

// Pins down how refused writes look to callers: the setter returns false, an error naming the
// method is logged, and the stored value stays readable. The facade can refuse because of a lock,
// the group because it has no backend. The fixture starts the persistence code first, since the
// facade is static and shared by all its callers. The last test covers how plain preferences store
// booleans.
class SaveDataCallerContractsTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
  }
};

TEST_F(SaveDataCallerContractsTest, LockedSaveDataRefusesBoolWritesAndDeletes) {
  SaveDataFacade::SetBool("COMPLETED_FTUE_Draw", true);
  SaveDataFacade::SetInt("LEVEL_INDEX", 4);
  // Only the variable's address matters: it identifies the lock's holder, and the same address
  // must be passed to release it.
  int holder = 0;
  ASSERT_TRUE(SaveDataFacade::RequestExclusiveAccess(&holder));

  EXPECT_FALSE(SaveDataFacade::SetBool("COMPLETED_FTUE_Draw", false));
  EXPECT_TRUE(log().Contains(LogType::Error, "[SaveDataFacade] SetBool: Save data is locked!"));
  EXPECT_FALSE(SaveDataFacade::DeleteKey("LEVEL_INDEX"));
  EXPECT_TRUE(log().Contains(LogType::Error, "[SaveDataFacade] DeleteKey: Save data is locked!"));

  EXPECT_TRUE(SaveDataFacade::GetBool("COMPLETED_FTUE_Draw", false));
  EXPECT_TRUE(SaveDataFacade::HasKey("LEVEL_INDEX"));
  EXPECT_EQ(SaveDataFacade::GetInt("LEVEL_INDEX", 0), 4);
  EXPECT_TRUE(SaveDataFacade::ReleaseExclusiveAccess(&holder));
}

// The facade passes the call on to the given group, so the error carries the group's name and not
// the facade's.
TEST_F(SaveDataCallerContractsTest, GroupWithoutBackendRefusesBoolWrites) {
  auto group = SaveDataGroup::Create("none", SaveDataGroup::NO_BACKEND);
  EXPECT_FALSE(SaveDataFacade::SetBool("k", true, group.get()));
  EXPECT_TRUE(log().Contains(LogType::Error, "[SaveDataGroup(none)] SetBool( k ): No backend"));
  EXPECT_FALSE(SaveDataFacade::HasKey("k", group.get()));
}

TEST_F(SaveDataCallerContractsTest, StoredBooleansAreOneAndZeroAndAnyOtherIntegerReadsTrue) {
  PlayerPrefsUtils::SetBool("FLC_HDFL", true);
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(engine::PreferenceStore::GetInt("FLC_HDFL", -1), 1);
  PlayerPrefsUtils::SetBool("FLC_HDFL", false);
  EXPECT_EQ(engine::PreferenceStore::GetInt("FLC_HDFL", -1), 0);
  engine::PreferenceStore::SetInt("vibrate", 7);
  // The default is used only for a missing key: 7 reads as true although the caller offered false.
  EXPECT_TRUE(PlayerPrefsUtils::GetBool("vibrate", false));
  EXPECT_TRUE(PlayerPrefsUtils::GetBool("missing", true));
  EXPECT_FALSE(PlayerPrefsUtils::GetBool("missing", false));
}

}  // namespace
