// A child program that plays through its writes is stopped every way a
// process can stop; what it saved is always there afterwards, and the store
// is never damaged.
#include <signal.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/PreferenceStore.h"
#include "engine/testing/ChildProcess.h"
#include "persistence/prefs/PlayerPrefsUtils.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::ChildProcess;
using engine::testing::HelperProgram;

// The value after the last line "<word> N" in the output; -1 without one.
int LastNumberAfter(const std::string& output, const std::string& word) {
  const std::string marker = word + " ";
  int value = -1;
  size_t at = 0;
  while ((at = output.find(marker, at)) != std::string::npos) {
    if (at == 0 || output[at - 1] == '\n') value = std::atoi(output.c_str() + at + marker.size());
    at += marker.size();
  }
  return value;
}

struct Stored {
  bool intact = false;
  int level = -1;
  std::string group;
  int64_t pref = -1;
};

// Looks at the file as the next run would: SQLite's own integrity check,
// then the values through the store.
Stored Inspect(const fs::path& folder) {
  Stored out;
  const std::string path = (folder / engine::PreferenceStore::FILE_NAME).string();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      out.intact = std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  if (!engine::PreferenceStore::Open(path)) out.intact = false;
  out.level = engine::PreferenceStore::GetInt("LEVEL_INDEX", -1);
  out.group = engine::PreferenceStore::GetString("G_V", "");
  out.pref = VeltoEngine::PlayerPrefsUtils::GetLong("P", -1);
  engine::PreferenceStore::Close();
  return out;
}

class ProgressDurabilityTest : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    root = fs::temp_directory_path() / ("warehouse-durability-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
  }
  void TearDown() override {
    engine::PreferenceStore::ResetForTests();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::unique_ptr<ChildProcess> Start(const fs::path& folder, const std::string& mode) {
    fs::create_directories(folder);
    return std::make_unique<ChildProcess>(HelperProgram("persistence_kill_child"), std::vector<std::string>{"--mode", mode},
                                          std::vector<std::string>{"WAREHOUSE_DATA_DIR=" + folder.string()});
  }
};

// Each slot keeps one store through its runs; every run goes on from the
// stored level and is killed at a random moment.
TEST_F(ProgressDurabilityTest, KilledAtRandomMomentsItKeepsWhatItSavedAndTheStoreStaysWhole) {
  constexpr int SLOTS = 8;
  constexpr int ROUNDS = 25;  // 200 kills
  std::mt19937 random(20240611);
  // -1: nothing saved yet. A kill can land before a child's first save
  // (it says "running" at its first frame and saves every third), and then
  // the store rightly holds no level at all.
  std::vector<int> savedSoFar(SLOTS, -1);
  int kills = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int slot = 0; slot < SLOTS; ++slot) children.push_back(Start(root / std::to_string(slot), "kill"));
    for (int slot = 0; slot < SLOTS; ++slot) {
      ChildProcess& child = *children[slot];
      ASSERT_TRUE(child.WaitForOutput("running", 30)) << child.output();
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
      child.Signal(SIGKILL);
      EXPECT_EQ(child.Wait(), 128 + SIGKILL);
      ++kills;
    }
    for (int slot = 0; slot < SLOTS; ++slot) {
      SCOPED_TRACE("round " + std::to_string(round) + " slot " + std::to_string(slot));
      const int saved = std::max(savedSoFar[slot], LastNumberAfter(children[slot]->output(), "saved"));
      const Stored stored = Inspect(root / std::to_string(slot));
      ASSERT_TRUE(stored.intact);
      ASSERT_GE(stored.level, saved);
      // One flush carries one frame's writes whole: all three agree.
      ASSERT_EQ(stored.group, stored.level > 0 ? std::to_string(stored.level) : "");
      ASSERT_EQ(stored.pref, stored.level > 0 ? stored.level : -1);
      savedSoFar[slot] = stored.level;
    }
  }
  EXPECT_EQ(kills, 200);
}

// A quit asked for by a signal or by closing the window, and a pause,
// leave everything written before them in the store.
TEST_F(ProgressDurabilityTest, SignalsWindowCloseAndPauseKeepEverythingWrittenBefore) {
  struct Case {
    const char* name;
    const char* mode;
    int signal;  // 0: the child ends by itself
  };
  const Case cases[] = {{"SIGTERM", "term", SIGTERM}, {"SIGINT", "term", SIGINT}, {"SIGHUP", "term", SIGHUP},
                        {"window close", "window", 0},
                        {"pause then kill", "pause", SIGKILL}};
  int run = 0;
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 5; ++repeat) {
      SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(repeat));
      const fs::path folder = root / ("case" + std::to_string(run++));
      auto child = Start(folder, c.mode);
      if (std::string(c.mode) == "pause") {
        ASSERT_TRUE(child->WaitForOutput("paused", 30)) << child->output();
      } else {
        ASSERT_TRUE(child->WaitForOutput("wrote " + std::to_string(5 + repeat), 30)) << child->output();
      }
      if (c.signal) child->Signal(c.signal);
      const int code = child->Wait();
      EXPECT_EQ(code, c.signal == SIGKILL ? 128 + SIGKILL : 0) << child->output();
      const int written = LastNumberAfter(child->output(), "wrote");
      const Stored stored = Inspect(folder);
      EXPECT_TRUE(stored.intact);
      EXPECT_EQ(stored.level, written) << child->output();
      EXPECT_EQ(stored.group, std::to_string(written));
      EXPECT_EQ(stored.pref, written);
    }
  }
}

}  // namespace
