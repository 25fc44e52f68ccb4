#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "PreferenceStoreProcessSupport.h"

namespace {

using namespace prefs_test::process;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A store that cannot be written (a read-only folder), a second process on
// the same store, and what the store reports when it has to give up.
class PreferenceStoreSharing : public prefs_test::PreferenceStoreTest {
 protected:
  // A folder of its own holding a store with level 8, given to the helper's
  // unprivileged user when the tests run as root (root ignores permissions).
  std::string MakeStoreWithLevel8(const std::string& name) {
    const fs::path folder = dataFolder() / name;
    fs::create_directories(folder);
    const std::string path = (folder / PreferenceStore::FILE_NAME).string();
    EXPECT_TRUE(PreferenceStore::Open(path));
    PreferenceStore::SetInt("level", 8);
    EXPECT_TRUE(PreferenceStore::Flush());
    PreferenceStore::Close();
    if (::geteuid() == 0) {
      EXPECT_EQ(::chmod(dataFolder().c_str(), 0755), 0);
      for (const auto& entry : fs::recursive_directory_iterator(folder))
        EXPECT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
      EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    return path;
  }
};

TEST_F(PreferenceStoreSharing, ReadOnlyFolderIsReadAndNotWrittenLaterInTheRun) {
  const std::string path = MakeStoreWithLevel8("readonly");
  ASSERT_EQ(::chmod(fs::path(path).parent_path().c_str(), 0555), 0);
  // Reads the level, raises it while the folder refuses writes, flushes
  // twice, then once more after the folder can be written again: another
  // process could have become the store's writer meanwhile, so this run
  // never writes.
  ChildProcess child(HelperProgram("pref_store_child"),
                     {path, "nobody", "open", "get:level", "inc:level", "flush", "flush", "writable", "flush"});
  EXPECT_EQ(child.Wait(), 0) << child.output();
  const std::string& out = child.output();
  EXPECT_NE(out.find("level=8"), std::string::npos) << "the saved level is read: " << out;
  EXPECT_NE(out.find("flush=false\nflush=false\nflush=false"), std::string::npos) << out;
  EXPECT_EQ(Occurrences(out, "cannot be written"), 1u) << "said once: " << out;
  EXPECT_EQ(Occurrences(out, "changes are not saved in this run"), 1u) << out;
  RawDatabase stored(path);
  EXPECT_EQ(stored.Text("SELECT value FROM prefs WHERE key = 'level'"), "8");

  // The next run, in a folder it can write, is the writer.
  ChildProcess next(HelperProgram("pref_store_child"), {path, "nobody", "open", "inc:level", "flush"});
  EXPECT_EQ(next.Wait(), 0) << next.output();
  EXPECT_NE(next.output().find("flush=true"), std::string::npos) << next.output();
  EXPECT_EQ(stored.Text("SELECT value FROM prefs WHERE key = 'level'"), "9") << "8 read, raised by one";
}

TEST_F(PreferenceStoreSharing, ASecondProcessReadsTheStoreButNeverWritesIt) {
  const std::string path = MakeStoreWithLevel8("shared");
  ASSERT_TRUE(PreferenceStore::Open(path));
  ASSERT_EQ(PreferenceStore::GetInt("level"), 8);
  {
    ChildProcess second(HelperProgram("pref_store_child"),
                        {path, "nobody", "open", "get:level", "inc:level", "flush", "flush"});
    EXPECT_EQ(second.Wait(), 0) << second.output();
    const std::string& out = second.output();
    EXPECT_NE(out.find("level=8"), std::string::npos) << out;
    EXPECT_NE(out.find("flush=false\nflush=false"), std::string::npos) << "no flush that did not write succeeds: " << out;
    EXPECT_EQ(Occurrences(out, "is in use by another process of the game; its values are read, but changes are not saved"),
              1u)
        << out;
  }
  // This process keeps writing as the only writer.
  PreferenceStore::SetInt("level", 10);
  EXPECT_TRUE(PreferenceStore::Flush());
  RawDatabase stored(path);
  EXPECT_EQ(stored.Text("SELECT value FROM prefs WHERE key = 'level'"), "10");

  // Once the first process has let go, the next one is the writer.
  PreferenceStore::Close();
  ChildProcess next(HelperProgram("pref_store_child"), {path, "nobody", "open", "inc:level", "flush"});
  EXPECT_EQ(next.Wait(), 0) << next.output();
  EXPECT_NE(next.output().find("flush=true"), std::string::npos) << next.output();
  EXPECT_EQ(stored.Text("SELECT value FROM prefs WHERE key = 'level'"), "11");
}

TEST_F(PreferenceStoreSharing, AFailedFlushWhileQuittingSaysTheChangesAreLost) {
  PreferenceStore::SetInt("a", 1);
  ASSERT_TRUE(PreferenceStore::Flush());
  RawDatabase other(StorePath());
  other.Exec("BEGIN IMMEDIATE");  // another writer keeps the file busy
  PreferenceStore::SetInt("a", 5);
  EXPECT_FALSE(PreferenceStore::Flush());
  EXPECT_TRUE(log().Contains(LogType::Error, "1 changes kept for the next flush"));
  log().Clear();
  engine::Application::NotifyQuit();
  EXPECT_FALSE(PreferenceStore::Flush());
  EXPECT_TRUE(log().Contains(LogType::Error, "1 changes are lost (the game is quitting)"));
  EXPECT_FALSE(log().Contains("kept for the next flush"));
  other.Exec("ROLLBACK");
}

TEST_F(PreferenceStoreSharing, ARowThatHoldsNoValidValueIsReportedByItsKey) {
  PreferenceStore::SetInt("good", 1);
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();
  {
    RawDatabase raw(StorePath());
    raw.Exec("INSERT INTO prefs (key, kind, value) VALUES ('best score', 0, 'not a number')");
    raw.Exec("INSERT INTO prefs (key, kind, value) VALUES ('" + std::string(5000, 'k') + "', 9, 1)");
  }
  EXPECT_EQ(PreferenceStore::GetInt("good"), 1);
  EXPECT_FALSE(PreferenceStore::HasKey("best score"));
  EXPECT_TRUE(log().Contains(LogType::Warning, "holds a row for key 'best score' whose value does not fit its kind (0)"));
  EXPECT_TRUE(log().Contains(LogType::Warning, "kkk... (5000 bytes)' whose value does not fit its kind (9)"));
}

}  // namespace
