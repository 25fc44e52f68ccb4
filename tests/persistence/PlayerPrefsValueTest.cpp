// Typed settings cached over single preference-store keys.
#include <cmath>

#include "engine/platform/PreferenceStore.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/prefs/PlayerPrefsValue.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::PlayerPrefsUtils;
using VeltoEngine::PlayerPrefsValue;

class PlayerPrefsValueTest : public persistence_test::PersistenceTest {
 protected:
  int writes = 0;
  PlayerPrefsValue<float>::DSetValue CountingFloatWrite() {
    return [this](const std::string& key, const float& value) {
      ++writes;
      PreferenceStore::SetFloat(key, value);
    };
  }
};

TEST_F(PlayerPrefsValueTest, BoolOverAnIntegerAndTheCacheOfADefault) {
  PreferenceStore::SetInt("flag", 5);
  PlayerPrefsValue<bool> flag("flag", &PlayerPrefsUtils::GetBool, &PlayerPrefsUtils::SetBool, false);
  EXPECT_TRUE(flag._pValue());
  flag._pValue(false);
  EXPECT_EQ(PreferenceStore::GetInt("flag", -1), 0);

  int setterCalls = 0;
  PlayerPrefsValue<bool> fresh("fresh", &PlayerPrefsUtils::GetBool,
                               [&](const std::string& k, const bool& v) {
                                 ++setterCalls;
                                 PlayerPrefsUtils::SetBool(k, v);
                               },
                               true);
  EXPECT_TRUE(fresh._pValue());  // missing key: the default, cached
  fresh._pValue(true);
  EXPECT_EQ(setterCalls, 0);
  EXPECT_FALSE(PreferenceStore::HasKey("fresh"));
}

TEST_F(PlayerPrefsValueTest, TheFirstWriteAlwaysGoesThroughAndUnchangedOnesAreDropped) {
  PreferenceStore::SetFloat("f", 2.0f);
  PlayerPrefsValue<float> value("f", &PlayerPrefsUtils::GetFloat, CountingFloatWrite(), 0.0f);
  value._pValue(2.0f);
  EXPECT_EQ(writes, 1);
  value._pValue(2.0f);
  value._pValue(-0.0f == 0.0f ? 2.0f : 3.0f);
  EXPECT_EQ(writes, 1);
  value._pValue(std::nanf(""));
  value._pValue(std::nanf(""));
  EXPECT_EQ(writes, 2);
  // A later change of the store underneath is not seen: the cache stands.
  PreferenceStore::SetFloat("f", 9.0f);
  EXPECT_TRUE(std::isnan(value._pValue()));
}

TEST_F(PlayerPrefsValueTest, SaveOnSetMakesEachChangeAndDeleteDurableAtOnce) {
  for (bool saveOnSet : {false, true}) {
    SCOPED_TRACE(saveOnSet);
    PlayerPrefsValue<int32_t> value("n", &PlayerPrefsUtils::GetInt, &PlayerPrefsUtils::SetInt, -1, saveOnSet);
    EXPECT_TRUE(value._pValue(7));
    DropUnflushed();
    EXPECT_EQ(PreferenceStore::GetInt("n", -1), saveOnSet ? 7 : -1);
    PreferenceStore::SetInt("n", 7);
    PreferenceStore::Flush();
    EXPECT_TRUE(value.Delete());
    DropUnflushed();
    EXPECT_EQ(PreferenceStore::HasKey("n"), !saveOnSet);
    PreferenceStore::DeleteKey("n");
    PreferenceStore::Flush();
  }
}

TEST_F(PlayerPrefsValueTest, AfterDeleteTheDefaultFunctionIsAskedAgain) {
  int asked = 0;
  PlayerPrefsValue<std::optional<std::string>> text(
      "t", &PlayerPrefsUtils::GetString, &PlayerPrefsUtils::SetString,
      PlayerPrefsValue<std::optional<std::string>>::DGetDefaultValue([&] {
        ++asked;
        return std::optional<std::string>("d");
      }));
  EXPECT_EQ(text._pValue(), "d");
  text._pValue(std::string("x"));
  EXPECT_EQ(PreferenceStore::GetString("t", ""), "x");
  text.Delete();
  EXPECT_EQ(text._pValue(), "d");
  EXPECT_EQ(asked, 2);
  // A null text is no key at all.
  text._pValue(std::nullopt);
  EXPECT_FALSE(PreferenceStore::HasKey("t"));
}

// A flush that cannot reach the disk is reported, and the value stays
// pending in the store, which writes it at its next successful flush.
TEST_F(PlayerPrefsValueTest, AFailedFlushIsReportedAndRetriedLater) {
  PreferenceStore::SetInt("warm", 1);
  ASSERT_TRUE(PreferenceStore::Flush());
  PlayerPrefsValue<int32_t> value("n", &PlayerPrefsUtils::GetInt, &PlayerPrefsUtils::SetInt, 0, true);
  {
    persistence_test::BlockingWriter other(StorePath());
    EXPECT_FALSE(value._pValue(5));
  }
  // The cache matches the store's memory, where the value waits: the next
  // flush, by anyone, makes it durable.
  EXPECT_TRUE(PreferenceStore::Flush());
  DropUnflushed();
  EXPECT_EQ(PreferenceStore::GetInt("n", 0), 5);
}

}  // namespace
