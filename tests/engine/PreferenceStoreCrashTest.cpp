/*
 * Kills a writer program with SIGKILL at random moments, 200 times on one store file, and opens
 * the store in this process after each kill to see what survived. The numbers the writer prints
 * come back through a pipe, and the last complete one is the least generation the file may hold.
 * What is found is carried into the next round, because a writer killed early may print nothing.
 * The store is closed before the next writer starts, so the two do not use the file together.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PreferenceStoreTestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::PreferenceStore;
using Clock = std::chrono::steady_clock;

// A writer process whose standard output comes back through a pipe.
class Writer {
 public:
  Writer(const std::string& program, const std::string& storePath) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(storePath.c_str()), nullptr};
    const int rc = posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now, so the pipe reaches end of file once
    // the child is dead. Kill relies on that to stop reading.
    _out = fds[0];
    if (rc != 0) throw std::runtime_error("cannot start " + program);
  }
  ~Writer() {
    if (_pid > 0) Kill();
    ::close(_out);
  }

  // Collects output until `deadline`, or until the first line if `untilLine`.
  void ReadUntil(Clock::time_point deadline, bool untilLine) {
    for (;;) {
      if (untilLine && _output.find('\n') != std::string::npos) return;
      // Whole milliseconds only: with 7900 microseconds left this waits for up to 7, and with less
      // than one millisecond left it returns.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return;
      pollfd fd{_out, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
      if (!ReadSome()) return;
    }
  }

  // SIGKILL, then everything it wrote before dying. Returns its wait status.
  int Kill() {
    ::kill(_pid, SIGKILL);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    // The process is reaped, so the destructor must not signal a pid that may be in use again.
    _pid = -1;
    while (ReadSome()) {
    }
    return status;
  }

  // Complete lines only: a line cut by the kill was never fully reported.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    // If the output is 12, 13 and a cut 1, the last line break is at index 5 and the first 6
    // characters are kept. With no line break, npos + 1 is 0 and nothing is kept.
    std::istringstream in(_output.substr(0, _output.rfind('\n') + 1));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  bool ReadSome() {
    char buffer[4096];
    const ssize_t n = ::read(_out, buffer, sizeof buffer);
    if (n <= 0) return false;
    _output.append(buffer, static_cast<size_t>(n));
    return true;
  }

  pid_t _pid = -1;
  int _out = -1;
  std::string _output;
};

class PreferenceStoreCrash : public prefs_test::PreferenceStoreTest {
 protected:
  // Every key of the writer holds `generation`, or none exists yet.
  static void ExpectOneGeneration(int generation) {
    const std::string text = "generation " + std::to_string(generation) + std::string(200, '.');
    for (int i = 0; i < 50; ++i) {
      const std::string n = std::to_string(i);
      if (generation == 0) {
        ASSERT_FALSE(PreferenceStore::HasKey("int/" + n));
        ASSERT_FALSE(PreferenceStore::HasKey("text/" + n));
        continue;
      }
      ASSERT_EQ(PreferenceStore::GetInt("int/" + n, -1), generation) << "key int/" << n;
      ASSERT_EQ(PreferenceStore::GetString("text/" + n), text) << "key text/" << n;
    }
    if (generation > 0) {
      ASSERT_EQ(PreferenceStore::GetFloat("float"), static_cast<float>(generation));
    }
  }
};

TEST_F(PreferenceStoreCrash, KilledWriterLeavesTheLastFlushedStateOrTheOneBefore) {
  const std::string program = std::string(WAREHOUSE_TEST_HELPERS_DIR) + "/pref_kill_child";
  ASSERT_TRUE(fs::exists(program)) << program;
  const std::string path = StorePath();
  constexpr int KILLS = 200;
  std::mt19937 random(20240611);  // fixed, so that a failure repeats
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> earlyMicros(0, 20000);
  std::uniform_int_distribution<int> lateMicros(0, 8000);

  int found = 0;  // the generation in the file after the previous kill
  int killsAfterAFlush = 0;
  for (int round = 0; round < KILLS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Writer writer(program, path);
    // About a quarter of the rounds kill within 20 ms of the start; the others wait for a first
    // line and then up to 8 ms more.
    if (percent(random) < 25) {
      // Anywhere from start-up on: opening, recovering, the first flush.
      writer.ReadUntil(Clock::now() + std::chrono::microseconds(earlyMicros(random)), false);
    } else {
      // In the middle of the flush loop.
      writer.ReadUntil(Clock::now() + std::chrono::seconds(10), true);
      writer.ReadUntil(Clock::now() + std::chrono::microseconds(lateMicros(random)), false);
    }
    const int status = writer.Kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";

    // Starts at the earlier find, since no line may arrive. If found is 12 and the writer prints
    // 13 and 14, reported is 14 and the file may hold 14 or 15.
    int reported = found;
    for (const std::string& line : writer.Lines()) {
      ASSERT_TRUE(!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) << line;
      reported = std::stoi(line);
    }
    if (reported > found) ++killsAfterAFlush;

    log().Clear();
    ASSERT_TRUE(PreferenceStore::Open(path));
    ASSERT_EQ(log().Count(LogType::Error), 0u) << log().Entries().front().message;
    const int generation = PreferenceStore::GetInt("gen", 0);
    ASSERT_GE(generation, reported) << "a reported flush was lost";
    // One more is allowed, because the kill can land after a flush and before its line is out.
    ASSERT_LE(generation, reported + 1);
    ExpectOneGeneration(generation);
    // A failed ASSERT in ExpectOneGeneration leaves only that function, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    PreferenceStore::Close();
    found = generation;
  }
  EXPECT_GE(killsAfterAFlush, KILLS / 2) << "most kills should land inside the flush loop";
  EXPECT_TRUE(prefs_test::Siblings(path, ".damaged-").empty());
  prefs_test::RawDatabase raw(path);
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
}

}  // namespace
