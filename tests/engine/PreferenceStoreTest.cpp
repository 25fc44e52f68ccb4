/*
 * Exercises the engine's static preference store from outside: values set in memory, written to
 * its SQLite file, and read back as a new run would see them. Most tests follow one path, in which
 * Set calls change memory, Flush writes the changes to the prefs table, Restart forgets the
 * memory, and the next read comes from the file. Flush has to come before Restart, or the changes
 * since the last flush are gone, which some tests provoke on purpose. RawDatabase opens the same
 * file over its own connection, to check what is really stored rather than what the store reports.
 */
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "PreferenceStoreTestSupport.h"

namespace {

using engine::PreferenceStore;
using prefs_test::RawDatabase;

class PreferenceStoreValues : public prefs_test::PreferenceStoreTest {};

TEST_F(PreferenceStoreValues, EachKindReadsBackAndMissingKeysGiveTheDefault) {
  PreferenceStore::SetInt("int", -123456);
  PreferenceStore::SetFloat("float", 2.5f);
  PreferenceStore::SetString("text", "hello");

  // The defaults differ from the stored values, so a read that fell back to its default would fail
  // here.
  EXPECT_EQ(PreferenceStore::GetInt("int", 7), -123456);
  EXPECT_EQ(PreferenceStore::GetFloat("float", 7.0f), 2.5f);
  EXPECT_EQ(PreferenceStore::GetString("text", "x"), "hello");
  EXPECT_TRUE(PreferenceStore::HasKey("int"));
  EXPECT_TRUE(PreferenceStore::HasKey("text"));

  EXPECT_FALSE(PreferenceStore::HasKey("missing"));
  EXPECT_EQ(PreferenceStore::GetInt("missing", 7), 7);
  EXPECT_EQ(PreferenceStore::GetFloat("missing", 7.5f), 7.5f);
  EXPECT_EQ(PreferenceStore::GetString("missing", "fallback"), "fallback");
  EXPECT_EQ(PreferenceStore::GetString("missing"), "");

  // The lowest int32 has no positive counterpart in the same type, so code that negates it or
  // narrows it would change it. It is checked from memory and again from the file.
  PreferenceStore::SetInt("limits", std::numeric_limits<int32_t>::min());
  EXPECT_EQ(PreferenceStore::GetInt("limits"), std::numeric_limits<int32_t>::min());
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();
  EXPECT_EQ(PreferenceStore::GetInt("limits"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(PreferenceStore::GetString("text"), "hello");
}

TEST_F(PreferenceStoreValues, ReadingAKeyAsAnotherKindGivesTheDefault) {
  PreferenceStore::SetInt("int", 5);
  PreferenceStore::SetFloat("float", 5.0f);
  PreferenceStore::SetString("text", "5");
  // The first pass reads from memory. The flush and restart at the end of its body make the second
  // pass read the same keys from the file.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "in memory" : "after reopening");
    // The defaults are values no conversion would give: the int 5 read as a float could only
    // become 5.0, never -1.0.
    EXPECT_EQ(PreferenceStore::GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(PreferenceStore::GetString("int", "d"), "d");
    EXPECT_EQ(PreferenceStore::GetInt("float", -1), -1);
    EXPECT_EQ(PreferenceStore::GetString("float", "d"), "d");
    EXPECT_EQ(PreferenceStore::GetInt("text", -1), -1);
    EXPECT_EQ(PreferenceStore::GetFloat("text", -1.0f), -1.0f);
    ASSERT_TRUE(PreferenceStore::Flush());
    Restart();
  }
}

TEST_F(PreferenceStoreValues, WritingAnotherKindReplacesTheValue) {
  PreferenceStore::SetInt("key", 1);
  // This flush puts an integer row in the file, so the next one has to replace an existing row
  // with one of another kind.
  ASSERT_TRUE(PreferenceStore::Flush());
  PreferenceStore::SetString("key", "now text");
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();
  EXPECT_EQ(PreferenceStore::GetInt("key", -1), -1);
  EXPECT_EQ(PreferenceStore::GetString("key"), "now text");
}

TEST_F(PreferenceStoreValues, AnyKeyTextIsStoredExactly) {
  // The entries cover text that a careless layer would interpret: quotes, SQL, parameter markers,
  // printf formats, control characters, bytes that are not UTF-8, the table's own name and a very
  // long key.
  const std::vector<std::string> keys = {
      "",
      " ",
      "two words",
      " leading and trailing ",
      "slash/and\\backslash",
      "single ' and double \" quotes",
      "'; DROP TABLE prefs; --",
      "?1 :name @p $x",
      "%s %d %n",
      "tab\tnew line\ncarriage\r",
      "\xC3\xBC\xC3\xB1\xC3\xAD\xC3\xA7\xC3\xB8"
      "d\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x80",
      "\xFF\xFE not UTF-8",
      "prefs",
      "SDBRSSLC_remote.backend/id",
      std::string(5000, 'k'),
  };
  // Each value contains its key, so two keys that were mixed up show as wrong text, and the value
  // column has to carry the same awkward bytes.
  for (size_t i = 0; i < keys.size(); ++i) PreferenceStore::SetString(keys[i], "value of " + keys[i]);
  // Keys that differ only by case or trailing blank stay apart.
  PreferenceStore::SetInt("Case", 1);
  PreferenceStore::SetInt("case", 2);
  PreferenceStore::SetInt("case ", 3);
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();

  for (const std::string& key : keys) {
    // PrintToString escapes control characters and odd bytes, which keeps the trace of a failing
    // key readable.
    SCOPED_TRACE(testing::PrintToString(key));
    EXPECT_TRUE(PreferenceStore::HasKey(key));
    EXPECT_EQ(PreferenceStore::GetString(key), "value of " + key);
  }
  EXPECT_EQ(PreferenceStore::GetInt("Case"), 1);
  EXPECT_EQ(PreferenceStore::GetInt("case"), 2);
  EXPECT_EQ(PreferenceStore::GetInt("case "), 3);

  RawDatabase raw(StorePath());
  // The 15 strings and the three spellings of "case" make 18 rows. Fewer would mean that two keys
  // had merged.
  EXPECT_EQ(raw.Count(), static_cast<int64_t>(keys.size() + 3));
  // Index 6 is the key that looks like a DROP TABLE statement. Finding its row shows that the
  // table survived and the key was stored as plain data.
  EXPECT_EQ(raw.Text("SELECT value FROM prefs WHERE key = ?1", keys[6]), "value of " + keys[6]);
}

// The value is kept as its bit pattern, because a float comparison cannot tell the two zeros apart
// and never finds a NaN equal to itself.
struct FloatCase {
  const char* name;
  uint32_t bits;
};

TEST_F(PreferenceStoreValues, FloatsRoundTripBitForBit) {
  // Each group breaks a different shortcut. For example 2^24 + 2 is 16777218, which six
  // significant digits of text would turn into 16777200, and a denormal becomes zero where
  // denormals are flushed.
  const std::vector<FloatCase> cases = {
      {"zero", 0x00000000u},
      {"negative zero", 0x80000000u},
      {"one", 0x3f800000u},
      {"minus one", 0xbf800000u},
      {"one third", std::bit_cast<uint32_t>(1.0f / 3.0f)},
      {"pi", 0x40490fdbu},
      {"2^24 + 2", 0x4b800001u},
      {"smallest normal", std::bit_cast<uint32_t>(FLT_MIN)},
      {"smallest denormal", 0x00000001u},
      {"largest denormal", 0x007fffffu},
      {"negative denormal", 0x80000005u},
      {"largest", std::bit_cast<uint32_t>(FLT_MAX)},
      {"most negative", std::bit_cast<uint32_t>(-FLT_MAX)},
      {"infinity", 0x7f800000u},
      {"minus infinity", 0xff800000u},
      {"quiet NaN", 0x7fc00000u},
      {"negative quiet NaN", 0xffc00000u},
      {"NaN with payload", 0x7fc12345u},
      {"signalling NaN", 0x7f800001u},
  };
  for (const FloatCase& c : cases) PreferenceStore::SetFloat(c.name, std::bit_cast<float>(c.bits));
  for (const FloatCase& c : cases)
    EXPECT_EQ(std::bit_cast<uint32_t>(PreferenceStore::GetFloat(c.name)), c.bits) << c.name << " in memory";
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();
  // The default of 12 is none of the cases, so a row missing from the file cannot pass as "zero".
  for (const FloatCase& c : cases)
    EXPECT_EQ(std::bit_cast<uint32_t>(PreferenceStore::GetFloat(c.name, 12.0f)), c.bits) << c.name << " reopened";

  // Numbers are stored as REAL, readable as the same number by any client.
  RawDatabase raw(StorePath());
  for (const FloatCase& c : cases) {
    const float value = std::bit_cast<float>(c.bits);
    // SQLite turns a NaN bound as a number into NULL, so a NaN has no REAL to compare. The bit
    // checks above cover those cases.
    if (std::isnan(value)) continue;
    // Whole numbers such as 1.0 matter most here: a column with integer or numeric affinity would
    // store them as integers.
    EXPECT_EQ(raw.Text("SELECT typeof(value) FROM prefs WHERE key = ?1", c.name), "real") << c.name;
    const std::optional<double> stored = raw.Real("SELECT value FROM prefs WHERE key = ?1", c.name);
    ASSERT_TRUE(stored.has_value()) << c.name;
    // Widening a float to a double is exact, so plain equality is right. It also holds between 0.0
    // and -0.0, which is why the sign is compared separately.
    EXPECT_EQ(*stored, static_cast<double>(value)) << c.name;
    EXPECT_EQ(std::signbit(*stored), std::signbit(value)) << c.name;
  }
}

class PreferenceStorePersistence : public prefs_test::PreferenceStoreTest {};

TEST_F(PreferenceStorePersistence, ReopeningSeesTheFlushedStateAndNotLaterChanges) {
  PreferenceStore::SetInt("kept", 1);
  PreferenceStore::SetString("replaced", "old");
  ASSERT_TRUE(PreferenceStore::Flush());

  PreferenceStore::SetInt("kept", 2);
  PreferenceStore::SetString("replaced", "new");
  PreferenceStore::SetFloat("never flushed", 3.0f);
  // The delete is as unflushed as the writes before it, so after the restart "kept" is back at 1,
  // neither 2 nor gone.
  PreferenceStore::DeleteKey("kept");
  Restart();

  EXPECT_EQ(PreferenceStore::GetInt("kept"), 1);
  EXPECT_EQ(PreferenceStore::GetString("replaced"), "old");
  EXPECT_FALSE(PreferenceStore::HasKey("never flushed"));
}

TEST_F(PreferenceStorePersistence, DeletesPersist) {
  PreferenceStore::SetInt("a", 1);
  PreferenceStore::SetInt("b", 2);
  PreferenceStore::SetInt("c", 3);
  ASSERT_TRUE(PreferenceStore::Flush());
  PreferenceStore::DeleteKey("b");
  // Deleting an unknown key must not make the next flush fail.
  PreferenceStore::DeleteKey("never existed");
  EXPECT_FALSE(PreferenceStore::HasKey("b"));
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();
  EXPECT_TRUE(PreferenceStore::HasKey("a"));
  EXPECT_FALSE(PreferenceStore::HasKey("b"));
  EXPECT_EQ(PreferenceStore::GetInt("c"), 3);

  PreferenceStore::DeleteAll();
  EXPECT_FALSE(PreferenceStore::HasKey("a"));
  // This write shares a flush with DeleteAll, so the erase has to be applied first or it would
  // take the new row with it.
  PreferenceStore::SetInt("after", 4);
  ASSERT_TRUE(PreferenceStore::Flush());
  // The erase happened once: a later flush in the same run keeps what the
  // one before wrote.
  PreferenceStore::SetInt("later", 5);
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();
  EXPECT_FALSE(PreferenceStore::HasKey("a"));
  EXPECT_FALSE(PreferenceStore::HasKey("c"));
  EXPECT_EQ(PreferenceStore::GetInt("after"), 4);
  EXPECT_EQ(PreferenceStore::GetInt("later"), 5);
  RawDatabase raw(StorePath());
  EXPECT_EQ(raw.Count(), 2);
}

TEST_F(PreferenceStorePersistence, FlushWritesOnlyWhatChanged) {
  PreferenceStore::SetInt("untouched", 1);
  ASSERT_TRUE(PreferenceStore::Flush());
  {
    // Another program edits a row this run has not changed since.
    RawDatabase raw(StorePath());
    // The store still holds 1 in memory. A flush that rewrote every key would put the 1 back over
    // the 99.
    raw.Exec("UPDATE prefs SET value = 99 WHERE key = 'untouched'");
  }
  // Without a real change the flush might have nothing to write and the test would prove little.
  PreferenceStore::SetInt("changed", 2);
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();
  EXPECT_EQ(PreferenceStore::GetInt("untouched"), 99);
  EXPECT_EQ(PreferenceStore::GetInt("changed"), 2);
}

TEST_F(PreferenceStorePersistence, TheFileIsAPlainSqliteDatabase) {
  EXPECT_EQ(PreferenceStore::FilePath(), StorePath());
  PreferenceStore::SetInt("int", 42);
  PreferenceStore::SetFloat("float", 0.25f);
  PreferenceStore::SetString("text", "it's");
  EXPECT_TRUE(PreferenceStore::IsOpen());
  {
    RawDatabase raw(StorePath());
    // Count throws if the table does not exist, so this also shows that opening creates the table
    // before any flush.
    EXPECT_EQ(raw.Count(), 0) << "nothing reaches the file before a flush";
  }
  ASSERT_TRUE(PreferenceStore::Flush());

  RawDatabase raw(StorePath());
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
  // Type and value are joined in SQL so that one comparison checks both. 0.25 is exact in binary
  // and prints without rounding.
  EXPECT_EQ(raw.Text("SELECT typeof(value) || ':' || value FROM prefs WHERE key = ?1", "int"), "integer:42");
  EXPECT_EQ(raw.Text("SELECT typeof(value) || ':' || value FROM prefs WHERE key = ?1", "float"), "real:0.25");
  EXPECT_EQ(raw.Text("SELECT typeof(value) || ':' || value FROM prefs WHERE key = ?1", "text"), "text:it's");
}

// A new store is set up without a flush per step, so its set-up must have
// reached the file itself: the file alone, without its write-ahead log (as
// a power loss could leave it), is already a store.
TEST_F(PreferenceStorePersistence, ANewStoreIsSetUpInTheFileNotOnlyInItsLog) {
  // An existing file would mean the checks below looked at an older store and not at a fresh
  // set-up.
  ASSERT_FALSE(std::filesystem::exists(StorePath()));
  PreferenceStore::SetInt("opens the file", 1);
  ASSERT_TRUE(PreferenceStore::IsOpen());
  const std::filesystem::path fileAlone = dataFolder() / "file-alone.sqlite";
  // The copy is made while the store is open and takes only the main file. Closing first could
  // move the log's content into it and hide a set-up that had reached only the log.
  std::filesystem::copy_file(StorePath(), fileAlone);
  RawDatabase raw(fileAlone.string());
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
  // SQLite reports 0 for both numbers until a program sets them.
  EXPECT_NE(raw.Text("PRAGMA application_id"), "0");
  EXPECT_NE(raw.Text("PRAGMA user_version"), "0");
  EXPECT_EQ(raw.Text("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'"), "1");
}

TEST_F(PreferenceStorePersistence, OpenUsesTheNamedFileInstead) {
  PreferenceStore::SetInt("default file", 1);
  ASSERT_TRUE(PreferenceStore::Flush());

  // The test never creates the "nested" folder, so Open can succeed only if the folder gets made
  // on the way.
  const std::string other = (dataFolder() / "nested" / "other.sqlite").string();
  ASSERT_TRUE(PreferenceStore::Open(other));
  EXPECT_EQ(PreferenceStore::FilePath(), other);
  EXPECT_FALSE(PreferenceStore::HasKey("default file"));
  PreferenceStore::SetInt("other file", 2);
  ASSERT_TRUE(PreferenceStore::Flush());

  PreferenceStore::Close();
  EXPECT_FALSE(PreferenceStore::IsOpen());
  // No Open call comes before this read: using the store after Close opens the default file by
  // itself.
  EXPECT_EQ(PreferenceStore::GetInt("default file"), 1) << "after Close the default file is used again";
  EXPECT_FALSE(PreferenceStore::HasKey("other file"));
  ASSERT_TRUE(PreferenceStore::Open(other));
  EXPECT_EQ(PreferenceStore::GetInt("other file"), 2);
}

TEST_F(PreferenceStorePersistence, ClosingWithUnflushedChangesWarns) {
  PreferenceStore::SetInt("a", 1);
  PreferenceStore::Close();
  // One Set without a flush is one change in the warning. The HasKey below then reopens the file
  // and shows that the change was dropped.
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "[PreferenceStore] Close: 1 unflushed changes"));
  EXPECT_FALSE(PreferenceStore::HasKey("a"));
}

}  // namespace
