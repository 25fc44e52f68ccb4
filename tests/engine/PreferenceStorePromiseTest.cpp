// The store's promise: a stored value is never replaced by one computed
// without reading what the file held, and a process that could not write
// its store says so and writes nothing to it later in the run.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PreferenceStoreProcessSupport.h"

namespace {

using namespace prefs_test::process;

class PreferenceStorePromise : public prefs_test::PreferenceStoreTest {
 protected:
  void StoreLevel(int level) {
    PreferenceStore::SetInt("level", level);
    ASSERT_TRUE(PreferenceStore::Flush());
  }
  std::optional<std::string> StoredLevel() {
    RawDatabase stored(StorePath());
    return stored.Text("SELECT value FROM prefs WHERE key = 'level'");
  }
};

// A second game process reads the store while the first one writes it. The
// first one goes on, stores more progress and quits; the second one's
// flush after that must not write its older values over that progress.
TEST_F(PreferenceStorePromise, ASecondProcessNeverWritesOnceTheFirstHasQuit) {
  StoreLevel(6);
  const std::string go = (dataFolder() / "go").string();
  ChildProcess second(HelperProgram("pref_store_child"),
                      {StorePath(), "open", "get:level", "inc:level", "await:" + go, "flush", "get:level"});
  ASSERT_TRUE(second.WaitForOutput("waiting", 60)) << second.output();
  EXPECT_NE(second.output().find("level=6"), std::string::npos) << second.output();

  StoreLevel(9);
  PreferenceStore::Close();  // the first process quits and lets go of the store
  std::ofstream{go};
  EXPECT_EQ(second.Wait(), 0) << second.output();
  const std::string& out = second.output();
  EXPECT_NE(out.find("flush=false\nlevel=7"), std::string::npos) << "its own change stays in its memory: " << out;
  EXPECT_NE(out.find("is in use by another process of the game; its values are read, but changes are not saved in "
                     "this run"),
            std::string::npos)
      << out;
  EXPECT_EQ(StoredLevel(), "9") << "the first process's progress is kept";
}

// A store that could not be read at start (here its write-ahead log is a
// folder) and can be reached later in the same run: what the run changed
// stands on defaults and must not replace what the file holds.
TEST_F(PreferenceStorePromise, AStoreUnreadableAtStartIsNotWrittenOnceItCanBeReached) {
  StoreLevel(3);
  PreferenceStore::SetInt("untouched", 1);
  ASSERT_TRUE(PreferenceStore::Flush());
  Restart();
  fs::create_directory(StorePath() + "-wal");

  EXPECT_EQ(PreferenceStore::GetInt("level", 0), 0) << "nothing could be read";
  EXPECT_TRUE(log().Contains(LogType::Error, "[PreferenceStore] Open: " + StorePath() +
                                                 " could not be read; the game goes on without its values and saves "
                                                 "nothing to it in this run"));
  PreferenceStore::SetInt("level", PreferenceStore::GetInt("level", 0) + 2);
  PreferenceStore::DeleteKey("untouched");
  EXPECT_FALSE(PreferenceStore::Flush());

  fs::remove(StorePath() + "-wal");
  EXPECT_FALSE(PreferenceStore::Flush()) << "reachable now, but what this run holds was never read from it";
  EXPECT_EQ(PreferenceStore::GetInt("level"), 2);
  log().Clear();
  engine::Application::NotifyQuit();
  EXPECT_FALSE(PreferenceStore::Flush());
  EXPECT_TRUE(log().Contains(LogType::Error, "could not be read when it was opened; 2 changes are lost (the game is "
                                             "quitting)"));

  Restart();
  EXPECT_EQ(PreferenceStore::GetInt("level"), 3);
  EXPECT_EQ(PreferenceStore::GetInt("untouched"), 1);
  PreferenceStore::SetInt("level", 4);
  EXPECT_TRUE(PreferenceStore::Flush()) << "the next run reads the file and is its writer";
  EXPECT_EQ(StoredLevel(), "4");
}

// A small file system of its own, filled to the last byte. Mounting needs
// root; without it the tests that need a full disk are skipped.
class FullDisk : public PreferenceStorePromise {
 protected:
  void SetUp() override {
    PreferenceStorePromise::SetUp();
    _mountPoint = fs::temp_directory_path() / ("warehouse-full-disk-" + std::to_string(std::random_device{}()));
    fs::create_directories(_mountPoint);
    if (::mount("tmpfs", _mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0) {
      const std::string why = std::strerror(errno);
      fs::remove(_mountPoint);
      _mountPoint.clear();
      GTEST_SKIP() << "a tmpfs cannot be mounted here (" << why << "); the full-disk test needs root";
    }
  }
  void TearDown() override {
    PreferenceStore::ResetForTests();
    if (!_mountPoint.empty()) {
      EXPECT_EQ(::umount2(_mountPoint.c_str(), MNT_DETACH), 0) << std::strerror(errno);
      fs::remove(_mountPoint);
    }
    PreferenceStorePromise::TearDown();
  }
  std::string Store() const { return (_mountPoint / "saves" / PreferenceStore::FILE_NAME).string(); }
  // Writes a filler file until the file system has no byte left.
  void Fill() {
    std::ofstream filler(_mountPoint / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
    filler.close();
    std::ofstream last(_mountPoint / "filler-tail", std::ios::binary);
    while (last.put('x') && last.flush()) {
    }
  }
  void Free() {
    fs::remove(_mountPoint / "filler");
    fs::remove(_mountPoint / "filler-tail");
  }
  fs::path _mountPoint;
};

// On a full disk the read-write open fails (the shared-memory file cannot
// grow) and leaves an empty write-ahead log behind. The store is still read,
// and written by nobody in this run, even once space is free again.
TEST_F(FullDisk, AnIntactStoreIsReadAndNotWrittenInThatRun) {
  ASSERT_TRUE(PreferenceStore::Open(Store()));
  PreferenceStore::SetInt("LEVEL_INDEX", 5);
  PreferenceStore::SetString("COMPLETED_FTUE_DRAW_LINE", "1");
  ASSERT_TRUE(PreferenceStore::Flush());
  PreferenceStore::Close();
  ASSERT_FALSE(fs::exists(Store() + "-wal"));
  Fill();

  log().Clear();
  ASSERT_TRUE(PreferenceStore::Open(Store())) << "the store is read";
  EXPECT_EQ(PreferenceStore::GetInt("LEVEL_INDEX", -1), 5);
  EXPECT_TRUE(PreferenceStore::HasKey("COMPLETED_FTUE_DRAW_LINE"));
  EXPECT_TRUE(log().Contains(LogType::Warning, "cannot be written (disk I/O error (code 4874): No space left on device)"))
      << "the shared-memory file could not grow";
  EXPECT_TRUE(log().Contains(LogType::Warning, "its values are read, but changes are not saved in this run"));
  PreferenceStore::SetInt("LEVEL_INDEX", 6);
  EXPECT_FALSE(PreferenceStore::Flush());
  Free();
  EXPECT_FALSE(PreferenceStore::Flush()) << "this run's values were never allowed to be written";
  PreferenceStore::Close();

  ASSERT_TRUE(PreferenceStore::Open(Store()));
  EXPECT_EQ(PreferenceStore::GetInt("LEVEL_INDEX", -1), 5);
  PreferenceStore::SetInt("LEVEL_INDEX", 6);
  EXPECT_TRUE(PreferenceStore::Flush()) << "a run that starts with space to write is the writer";
}

}  // namespace
