/*
 * Confronts the store with files it cannot use: damaged bytes, a foreign schema, paths that cannot
 * be opened, locks held by another connection, and files that vanish while open. The tests set up
 * the state with plain file operations or a RawDatabase, make ordinary store calls and check the
 * results and the log. A damaged file is moved to a .damaged- sibling and replaced, while a store
 * that could not be opened is left in place and not written for the rest of the run. Restart
 * begins the next run, so values read after it come from disk and not from memory.
 */
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PreferenceStoreTestSupport.h"
#include "engine/testing/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::PreferenceStore;
using prefs_test::RawDatabase;

class PreferenceStoreFailures : public prefs_test::PreferenceStoreTest {
 protected:
  // A flushed store with enough rows to fill several pages, then closed.
  void WriteValidStore(int rows) {
    for (int i = 0; i < rows; ++i)
      PreferenceStore::SetString("row " + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(PreferenceStore::Flush());
    Restart();
    // The damage tests copy and overwrite this one file, so no rows may be left in a log beside
    // it.
    ASSERT_FALSE(fs::exists(StorePath() + "-wal")) << "closing folds the log into the file";
  }

  // After a damaged file was replaced, the fresh store must work and last.
  void ExpectFreshStoreWorks() {
    EXPECT_TRUE(PreferenceStore::IsOpen());
    PreferenceStore::SetInt("fresh", 1);
    ASSERT_TRUE(PreferenceStore::Flush());
    Restart();
    EXPECT_EQ(PreferenceStore::GetInt("fresh"), 1);
  }
};

// One way to spoil a store file. Each function gets the same intact bytes, so damage does not add
// up from case to case.
struct Damage {
  const char* name;
  std::function<std::string(const std::string& validBytes)> make;
};

TEST_F(PreferenceStoreFailures, DamagedFileIsReportedKeptAsideAndReplaced) {
  // The first two have nothing of a database in them. Half a file keeps the header but lacks
  // pages, 60 bytes end inside SQLite's 100-byte header, and the last case leaves the header whole
  // and spoils bytes further in.
  const std::vector<Damage> damages = {
      {"garbage bytes",
       [](const std::string&) {
         std::mt19937 random(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         return bytes;
       }},
      {"short text", [](const std::string&) { return std::string("these are not the preferences\n"); }},
      {"cut short", [](const std::string& valid) { return valid.substr(0, valid.size() / 2); }},
      {"header only", [](const std::string& valid) { return valid.substr(0, 60); }},
      {"overwritten page",
       [](const std::string& valid) {
         std::string bytes = valid;
         // Spoils bytes 4104 to 4695 and leaves the first 4096 as they were, so a look at the
         // start of the file does not show the damage.
         for (size_t i = 4096 + 8; i < 4096 + 600 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
         return bytes;
       }},
  };
  WriteValidStore(200);
  const std::string valid = prefs_test::ReadBytes(StorePath());
  // 200 rows of 200 characters need at least 40,000 bytes, well over the 16,384 asked for here, so
  // the cut and the overwritten range both hit real content.
  ASSERT_GT(valid.size(), 4096u * 4);

  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    // Files set aside in an earlier round would break the count of exactly one below.
    for (const fs::path& old : prefs_test::Siblings(StorePath(), ".damaged-")) fs::remove(old);
    const std::string bytes = damage.make(valid);
    prefs_test::WriteBytes(StorePath(), bytes);
    log().Clear();

    // The first store call since the restart, so this is what opens the file and finds the damage.
    EXPECT_FALSE(PreferenceStore::HasKey("row 0"));
    EXPECT_TRUE(log().Contains(LogType::Error, "[PreferenceStore] Open: " + StorePath() + " is damaged ("));
    EXPECT_TRUE(log().Contains(LogType::Error, "moved it aside to " + StorePath() + ".damaged-"));

    const std::vector<fs::path> aside = prefs_test::Siblings(StorePath(), ".damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(prefs_test::ReadBytes(aside[0]) == bytes) << "the damaged file keeps its bytes";
    ExpectFreshStoreWorks();
    // Closes the fresh store before the next round overwrites its file, and makes the next HasKey
    // open the path again.
    Restart();
  }
}

TEST_F(PreferenceStoreFailures, DamagedFileTakesItsWriteAheadLogAside) {
  WriteValidStore(50);
  PreferenceStore::SetString("in the log", "value");
  ASSERT_TRUE(PreferenceStore::Flush());
  // Copied while the store is open, because Restart folds the log into the file and removes it.
  const std::string walBytes = prefs_test::ReadBytes(StorePath() + "-wal");
  ASSERT_FALSE(walBytes.empty()) << "the flush is still in the log while the store is open";
  Restart();
  prefs_test::WriteBytes(StorePath(), std::string(8192, '\x5a'));
  prefs_test::WriteBytes(StorePath() + "-wal", walBytes);

  EXPECT_FALSE(PreferenceStore::HasKey("in the log")) << "the old log must not be replayed into the fresh store";
  EXPECT_TRUE(log().Contains(LogType::Error, "is damaged ("));
  const std::vector<fs::path> aside = prefs_test::Siblings(StorePath(), ".damaged-");
  ASSERT_EQ(aside.size(), 1u);
  // SQLite finds a log by name, the database path plus -wal, so the log must be renamed along with
  // the file to stay part of it.
  EXPECT_TRUE(prefs_test::ReadBytes(aside[0].string() + "-wal") == walBytes) << "the log follows its file";
  ExpectFreshStoreWorks();
}

TEST_F(PreferenceStoreFailures, DatabaseOfAnotherKindIsKeptAsideUnchanged) {
  {
    // Scoped so that this connection is closed before the bytes are read and the store opens the
    // file.
    RawDatabase other(StorePath());
    // A sound database whose table has the store's table name but not its key, kind and value
    // columns, so the name alone must not be enough to accept it.
    other.Exec("CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('x', 'y')");
  }
  const std::string bytes = prefs_test::ReadBytes(StorePath());

  EXPECT_FALSE(PreferenceStore::HasKey("x"));
  EXPECT_TRUE(log().Contains(LogType::Error, "is damaged (unexpected schema"));
  const std::vector<fs::path> aside = prefs_test::Siblings(StorePath(), ".damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(prefs_test::ReadBytes(aside[0]) == bytes);
  RawDatabase kept(aside[0].string());
  // Write-ahead mode is recorded in the database file, so switching modes before checking the
  // schema would show here as wal.
  EXPECT_EQ(kept.Text("PRAGMA journal_mode"), "delete") << "the foreign file was not converted";
  EXPECT_EQ(kept.Text("SELECT data FROM prefs WHERE name = 'x'"), "y");
  ExpectFreshStoreWorks();
}

TEST_F(PreferenceStoreFailures, FileThatCannotBeOpenedIsReportedAndNotWrittenLaterInTheRun) {
  fs::create_directories(StorePath());  // something that is not a file sits at the path

  EXPECT_EQ(PreferenceStore::GetInt("a", -1), -1);
  EXPECT_FALSE(PreferenceStore::IsOpen());
  EXPECT_TRUE(log().Contains(LogType::Error,
                             "[PreferenceStore] Open: cannot open " + StorePath() + ": it is not a regular file"));
  // Values still live in memory: GetInt returns 5 below although the flush fails.
  PreferenceStore::SetInt("a", 5);
  EXPECT_FALSE(PreferenceStore::Flush());
  EXPECT_EQ(PreferenceStore::GetInt("a"), 5);
  EXPECT_TRUE(fs::is_directory(StorePath())) << "what is in the way is not moved";
  EXPECT_TRUE(prefs_test::Siblings(StorePath(), ".damaged-").empty());

  // A store may appear at the path meanwhile; this run never read it.
  fs::remove(StorePath());
  EXPECT_FALSE(PreferenceStore::Flush());
  EXPECT_FALSE(fs::exists(StorePath()));
  // The refusal ends with the run. The 5 was never saved, so the default comes back, and the now
  // empty path can take a new store.
  Restart();
  EXPECT_EQ(PreferenceStore::GetInt("a", -1), -1);
  PreferenceStore::SetInt("a", 6);
  EXPECT_TRUE(PreferenceStore::Flush()) << "the next run makes the store";
}

// SQLite says only "unable to open database file"; the report says why.
TEST_F(PreferenceStoreFailures, AStoreThatSqliteCannotOpenIsReportedWithItsCause) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // the store's path
    std::function<std::string(const std::string& path)> cause;
    bool unprivileged = false;             // opened by a child that gives up root
  };
  const std::vector<Case> cases = {
      {"a path longer than SQLite takes",
       [this] {
         // Each step adds 61 characters, a slash and 60 letters, so the folder ends up 560 to 620
         // long. The single names stay short, which leaves the total length as the cause.
         fs::path folder = dataFolder() / "long";
         while (folder.string().size() < 560) folder /= std::string(60, 'd');
         return (folder / PreferenceStore::FILE_NAME).string();
       },
       [](const std::string& path) {
         return "its path is " + std::to_string(path.size()) + " bytes long, and SQLite takes paths of up to ";
       }},
      {"a write-ahead log that is a folder",
       [this] {
         const std::string path = (dataFolder() / "folder-log" / PreferenceStore::FILE_NAME).string();
         EXPECT_TRUE(PreferenceStore::Open(path));
         PreferenceStore::SetInt("a", 1);
         EXPECT_TRUE(PreferenceStore::Flush());
         // Closing removes the log, which frees its name for the folder made next.
         PreferenceStore::Close();
         fs::create_directory(path + "-wal");
         return path;
       },
       [](const std::string& path) { return path + "-wal is a folder"; }},
      {"a folder the game may not write",
       [this] {
         const fs::path folder = dataFolder() / "locked";
         fs::create_directories(folder);
         // The child runs as another user and must be able to pass through the data folder. Mode
         // 0555 on the inner folder then lets it enter but not make files.
         EXPECT_EQ(::chmod(dataFolder().c_str(), 0755), 0);
         EXPECT_EQ(::chmod(folder.c_str(), 0555), 0);
         return (folder / PreferenceStore::FILE_NAME).string();
       },
       [](const std::string& path) {
         return "cannot make files in " + fs::path(path).parent_path().string() + ": Permission denied";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().Clear();
    const std::string path = c.prepare();
    const std::string expected = "[PreferenceStore] Open: cannot open " + path + ": unable to open database file";
    std::string report;
    // Root ignores permission bits, hence the child. Its log is in another process, so its output
    // is searched for the report instead.
    if (c.unprivileged) {
      engine::testing::ChildProcess child(engine::testing::HelperProgram("pref_store_child"), {path, "nobody", "open"});
      EXPECT_EQ(child.Wait(), 0) << child.output();
      report = child.output();
      EXPECT_NE(report.find("open=false"), std::string::npos) << report;
    } else {
      EXPECT_FALSE(PreferenceStore::Open(path));
      for (const auto& entry : log().Entries())
        if (entry.type == LogType::Error) report += entry.message + "\n";
    }
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    EXPECT_NE(report.find(c.cause(path)), std::string::npos) << report;
    PreferenceStore::Close();
  }
}

TEST_F(PreferenceStoreFailures, FlushBlockedByAnotherWriterFailsAndLaterSucceeds) {
  PreferenceStore::SetInt("before", 1);
  ASSERT_TRUE(PreferenceStore::Flush());

  RawDatabase other(StorePath());
  // Takes SQLite's write lock at once and holds it until the ROLLBACK, so the store's flush cannot
  // begin writing.
  other.Exec("BEGIN IMMEDIATE");
  PreferenceStore::SetInt("during", 2);
  PreferenceStore::DeleteKey("before");
  EXPECT_FALSE(PreferenceStore::Flush());
  EXPECT_TRUE(log().Contains(LogType::Error, "[PreferenceStore] Flush: writing " + StorePath() + " failed: "));
  // One SetInt and one DeleteKey make 2: a deletion is a change too, and must survive the failed
  // flush.
  EXPECT_TRUE(log().Contains(LogType::Error, "2 changes kept for the next flush"));
  other.Exec("ROLLBACK");
  EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'before'"), "1") << "nothing half-written";

  EXPECT_TRUE(PreferenceStore::Flush());
  EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'during'"), "2");
  // No value means no row, so the kept deletion was carried out by the second flush.
  EXPECT_FALSE(other.Text("SELECT value FROM prefs WHERE key = 'before'").has_value());
}

TEST_F(PreferenceStoreFailures, LockedFileIsNotTakenForDamageAndNothingIsLost) {
  PreferenceStore::SetInt("kept", 1);
  PreferenceStore::SetInt("deleted later", 2);
  PreferenceStore::SetInt("changed later", 3);
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();

  auto other = std::make_unique<RawDatabase>(StorePath());
  // In exclusive locking mode the lock outlives the COMMIT and is held until the connection
  // closes, which other.reset() does below.
  other->Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT");
  EXPECT_FALSE(PreferenceStore::HasKey("kept"));
  EXPECT_FALSE(PreferenceStore::IsOpen());
  EXPECT_TRUE(log().Contains(LogType::Error, "[PreferenceStore] Open: cannot open " + StorePath()));
  EXPECT_FALSE(log().Contains("damaged"));
  // A deletion, a change and a new key, all made without having read the file. After the restart
  // the stored 1, 2 and 3 must be back and the new key absent.
  PreferenceStore::DeleteKey("deleted later");
  PreferenceStore::SetInt("changed later", 30);
  PreferenceStore::SetInt("new", 4);
  EXPECT_FALSE(PreferenceStore::Flush());

  // Once the file can be reached, what this run did without reading it
  // still does not replace what it holds.
  other.reset();
  EXPECT_FALSE(PreferenceStore::Flush());
  Restart();
  EXPECT_EQ(PreferenceStore::GetInt("kept"), 1);
  EXPECT_EQ(PreferenceStore::GetInt("deleted later"), 2);
  EXPECT_EQ(PreferenceStore::GetInt("changed later"), 3);
  EXPECT_FALSE(PreferenceStore::HasKey("new"));
  EXPECT_TRUE(prefs_test::Siblings(StorePath(), ".damaged-").empty());
}

TEST_F(PreferenceStoreFailures, FileReplacedWhileOpenIsNotWrittenBlindly) {
  PreferenceStore::SetInt("a", 1);
  ASSERT_TRUE(PreferenceStore::Flush());
  // An open connection follows the renamed file, not the path. The folder put at the old name
  // keeps a new store from being made there, so the flush has to fail.
  fs::rename(StorePath(), StorePath() + ".moved");
  fs::create_directory(StorePath());

  PreferenceStore::SetInt("b", 2);
  EXPECT_FALSE(PreferenceStore::Flush()) << "the old connection now writes to a file nobody reads";
  EXPECT_TRUE(log().Contains(LogType::Warning, "was moved or deleted while open"));
  EXPECT_EQ(PreferenceStore::GetInt("a"), 1);

  fs::remove(StorePath());
  // Unlike a run that never read its store, this one holds the full set in memory. The new file
  // therefore gets a, flushed long before, as well as the pending b.
  EXPECT_TRUE(PreferenceStore::Flush());
  Restart();
  EXPECT_EQ(PreferenceStore::GetInt("a"), 1) << "every value is written again";
  EXPECT_EQ(PreferenceStore::GetInt("b"), 2);
}

TEST_F(PreferenceStoreFailures, DataFolderDeletedWhileOpenIsMadeAgain) {
  PreferenceStore::SetString("a", "x");
  ASSERT_TRUE(PreferenceStore::Flush());
  fs::remove_all(dataFolder());

  // Nothing has changed since the last flush, yet this one must notice that the file is gone and
  // write the values in memory to a new one.
  EXPECT_TRUE(PreferenceStore::Flush());
  Restart();
  EXPECT_EQ(PreferenceStore::GetString("a"), "x");
}

}  // namespace
