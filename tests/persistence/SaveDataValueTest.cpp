// Single cached values in save-data groups, and the stopwatches kept in them.
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/savedata/SaveDataValue.h"
#include "persistence/time/SafeTimer.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::SafeTimer;
using VeltoEngine::SaveData::SaveDataFacade;
using VeltoEngine::SaveData::SaveDataGroup;
using VeltoEngine::SaveData::SaveDataValue;

// GetF and SetF hand the facade's float calls to SaveDataValue as plain functions, with the group
// pointer passed through unchanged. The value object therefore needs no knowledge of how a float
// is stored.
float GetF(const std::string& k, const float& d, SaveDataGroup* g) { return SaveDataFacade::GetFloat(k, d, g); }
bool SetF(const std::string& k, const float& v, SaveDataGroup* g) { return SaveDataFacade::SetFloat(k, v, g); }

class SaveDataValueTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
  }
};

// A value built without a group writes under its bare key, "g". One built with a group name puts
// the name in front, so "v" in "NEW" is stored as "NEW_v".
TEST_F(SaveDataValueTest, TheGroupIsTheGlobalOneOrMadeAtTheFirstUse) {
  SaveDataValue<float> global("g", &GetF, &SetF, 1.0f);
  global._pValue(2.0f);
  EXPECT_EQ(PreferenceStore::GetFloat("g", 0), 2.0f);
  SaveDataValue<float> named("v", &GetF, &SetF, 1.0f, std::string("NEW"));
  // Constructing the value must not create the group. The read on the next line does, and it still
  // returns the default 1.0 because the new group holds nothing.
  EXPECT_EQ(SaveDataFacade::FindSaveDataGroup("NEW"), nullptr);
  EXPECT_EQ(named._pValue(), 1.0f);
  EXPECT_NE(SaveDataFacade::FindSaveDataGroup("NEW"), nullptr);
  named._pValue(3.0f);
  EXPECT_EQ(PreferenceStore::GetFloat("NEW_v", 0), 3.0f);
}

// The last constructor argument turns on saving at each change. NaN is not equal to itself under
// ==, so a plain comparison would see a change at the second write and give two saves instead of
// one.
TEST_F(SaveDataValueTest, SaveOnSetSavesOncePerChangeAndNaNCountsAsUnchanged) {
  int saves = 0;
  SaveDataFacade::_pOnSave().Add([&] { ++saves; });
  SaveDataValue<float> value("v", &GetF, &SetF, 0.0f, std::shared_ptr<SaveDataGroup>(), true);
  value._pValue(std::nanf(""));
  value._pValue(std::nanf(""));
  EXPECT_EQ(saves, 1);
  // Delete counts as a change too, so it raises the save count to 2, and the next read falls back
  // to the default.
  value.Delete();
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(value._pValue(), 0.0f);
  DropUnflushed();
  EXPECT_FALSE(PreferenceStore::HasKey("v"));
}

// A write the locked store refuses leaves no cache: the same value written
// again once unlocked reaches the store.
TEST_F(SaveDataValueTest, ARefusedWriteIsReportedAndTriedAgain) {
  SaveDataValue<float> value("v", &GetF, &SetF, 0.0f);
  int key = 0;
  // The address of key is the token for the lock, and the same address has to be given back to
  // release it.
  SaveDataFacade::RequestExclusiveAccess(&key);
  EXPECT_FALSE(value._pValue(5.0f));
  SaveDataFacade::ReleaseExclusiveAccess(&key);
  // The refused 5.0 must not show up here. If it were cached, the next write of 5.0 would look
  // unchanged and might be skipped.
  EXPECT_EQ(value._pValue(), 0.0f);
  EXPECT_TRUE(value._pValue(5.0f));
  EXPECT_EQ(PreferenceStore::GetFloat("v", 0), 5.0f);
  // A named group that cannot be made while locked is not mistaken for the
  // global group.
  SaveDataFacade::SetFloat("w", 9.0f);
  SaveDataValue<float> named("w", &GetF, &SetF, 1.0f, std::string("LOCKED"));
  SaveDataFacade::RequestExclusiveAccess(&key);
  // The global group holds 9.0 under "w", so falling back to it would give 9.0 here. The default
  // 1.0 shows that the value found no group at all.
  EXPECT_EQ(named._pValue(), 1.0f);
  EXPECT_FALSE(named._pValue(2.0f));
  SaveDataFacade::ReleaseExclusiveAccess(&key);
  // With the lock gone the group can be made. The result is still 1.0 because the refused 2.0 was
  // not kept for later.
  EXPECT_EQ(named._pValue(), 1.0f);
}

// Counted time is 1 + 1 before the pause and 0.5 after Resume, which gives 2.5. The frames of 5,
// 60 and 1 seconds are left out because they follow the open, span the application's pause, or run
// while the timer is paused.
TEST_F(SaveDataValueTest, StopwatchesCountOpenTimeOnlyAndSurviveRestarts) {
  ASSERT_NE(SafeTimer::Updater::_pInstance(), nullptr);
  auto timer = SafeTimer::Create("level 1");
  Frame(5);  // the first frame after the open: not counted
  Frame(1);
  Frame(1);
  EXPECT_FLOAT_EQ(timer->_pTimeSecs(), 2.0f);
  engine::Application::SetPaused(true);
  // Pausing the application writes the time to the store. The id "level 1" becomes "level_1" in
  // the stored key.
  EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("SAFETIMER_level_1", -1), 2.0f);
  engine::Application::SetPaused(false);
  Frame(60);  // spans the pause
  timer->Pause();
  Frame(1);
  timer->Resume();
  Frame(0.5);
  EXPECT_FLOAT_EQ(timer->_pTimeSecs(), 2.5f);
  // The same safe id shares the stored state.
  auto twin = SafeTimer::Create("level_1", true);
  EXPECT_TRUE(twin->_pIsRunning()) << "a stored flag wins over the constructor's";
  // The restarted timer is made from the id alone, so its 2.5 seconds can only come from the
  // store.
  Restart();
  auto again = SafeTimer::Create("level 1");
  EXPECT_FLOAT_EQ(again->_pTimeSecs(), 2.5f);
  // Reset(true) clears the time and leaves the timer paused, and the flag goes to its own key,
  // ending in "_PAUSED", as 1.
  again->Reset(true);
  EXPECT_EQ(again->_pTimeSecs(), 0.0f);
  EXPECT_TRUE(again->_pIsPaused());
  EXPECT_EQ(PreferenceStore::GetInt("SAFETIMER_level_1_PAUSED", 0), 1);
}

// The space gives one underscore and the surrogate pair gives two, so "lap" is followed by three.
// Counting code points would give two, and times already stored under the longer name would no
// longer be found.
TEST_F(SaveDataValueTest, AStopwatchIdBeyondTheBasicPlaneKeepsItsStoredName) {
  // Stored names count one "_" per UTF-16 unit: U+1F3C1 is a surrogate pair.
  auto timer = SafeTimer::Create("lap \xF0\x9F\x8F\x81");
  Frame(5);
  Frame(1.5);
  engine::Application::SetPaused(true);
  EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("SAFETIMER_lap___", -1), 1.5f);
  EXPECT_FALSE(PreferenceStore::HasKey("SAFETIMER_lap__"));
  engine::Application::SetPaused(false);
}

// StartUp has already made one updater, so adding the component to another object is reported as
// an error.
TEST_F(SaveDataValueTest, ASecondUpdaterIsRefused) {
  engine::GameObject::Create("x")->AddComponent<SafeTimer::Updater>();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[SafeTimer] Updater: Singleton instance already exists"));
}

}  // namespace
