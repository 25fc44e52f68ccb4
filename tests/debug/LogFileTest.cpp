/*
 * Checks the component that writes engine log messages to a text file. Adding it opens the file
 * anew; records are then gathered, written in blocks and flushed at the end of a frame, or at once
 * for exceptions, loss of focus and quitting. The tests raise messages, step frames where a flush
 * is due and compare the raw bytes of the file. The failure cases check that a file that cannot be
 * opened or written is reported once and does not stop the game.
 */
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "debug/logfile/DebugLogSerializer.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/testing/ChildProcess.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::Log;
using engine::LogType;

class LogFileTest : public engine::testing::EngineTest {
 protected:
  std::string FilePath() const { return (dataFolder() / "BrumeLog.txt").string(); }
  std::string FileText() const {
    // Binary mode keeps the "\r\n" line ends as they are on disk on every platform.
    std::ifstream in(FilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  DebugLogSerializer* Start() {
    // The path must be set before the component is added, because adding it opens the file.
    engine::Paths::SetPersistentDataPath(dataFolder().string());
    _object = engine::GameObject::Create("log file");
    return _object->AddComponent<DebugLogSerializer>();
  }
  engine::GameObject* _object = nullptr;
};

TEST_F(LogFileTest, RecordsAreTheMessageTheCallerLineAndAnEmptyLine) {
  { std::ofstream(FilePath()) << "old content"; }
  Start();
  EXPECT_EQ(DebugLogSerializer::_sLogFilePath(), FilePath());
  struct Case {
    const char* message;
    const char* trace;
    const char* record;
  } cases[] = {
      {"three lines", "at logging\nat caller\nat main", "three lines\r\nat caller\r\n\r\n"},
      {"no line feed", "at logging", "no line feed\r\n\r\n"},
      {"empty trace", "", "empty trace\r\n\r\n"},
      {"empty second", "at logging\n\nat main", "empty second\r\n\r\n"},
      {"crlf trace", "at logging\r\nat caller\r\n", "crlf trace\r\nat caller\r\n\r\n"},
      {"bad \xff utf8", "", "bad \xEF\xBF\xBD utf8\r\n\r\n"},
  };
  std::string expected;
  for (const Case& c : cases) {
    // Raising the event directly lets each case choose its trace. The first trace line is the
    // logging call itself, so the second one is written as the caller; if it is missing or empty,
    // its line is left out and only the empty line follows.
    Log::OnMessage().Raise(c.message, c.trace, LogType::Warning);
    expected += c.record;
  }
  StepFrame();  // the frame's flush
  EXPECT_EQ(FileText(), expected);
  EXPECT_EQ(FileText().find("Log file path"), std::string::npos);
}

TEST_F(LogFileTest, ExceptionsFocusLossAndTheEndAreFlushedAtOnce) {
  Start();
  Log::OnMessage().Raise("boom", "", LogType::Exception);
  EXPECT_EQ(FileText(), "boom\r\n\r\nException detected! Flushing log file!\r\n\r\n");

  StepFrame();
  engine::Application::SetFocused(true);
  // Focus is first gained so that losing it is a real change. No frame is stepped before the file
  // is read, so the record must have been flushed by the handler.
  engine::Application::SetFocused(false);
  EXPECT_NE(FileText().find("Application was paused!\r\n\r\n"), std::string::npos);

  engine::Application::NotifyQuit();
  Log::Info("after quit");
  engine::DestroyImmediate(_object);
  const std::string text = FileText();
  const std::string last = "External Message Handler destroyed [OnApplicationQuit]\r\n\r\n";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  EXPECT_EQ(text.find("after quit"), std::string::npos);
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReportedOnceAndTheGameGoesOn) {
  // The data "folder" is a plain file: nothing can be created inside it.
  const std::string blocked = (dataFolder() / "not-a-folder").string();
  { std::ofstream(blocked) << "x"; }
  engine::Paths::SetPersistentDataPath(blocked);
  auto* serializer = engine::GameObject::Create("log file")->AddComponent<DebugLogSerializer>();
  EXPECT_FALSE(serializer->_pIsOpen());
  for (int i = 0; i < 5; ++i) Log::Error("still going");
  StepFrames(3);
  int reports = 0;
  for (const auto& e : log().Entries()) reports += e.message.starts_with("[DebugLogSerializer] cannot") ? 1 : 0;
  EXPECT_EQ(reports, 1);
}

TEST_F(LogFileTest, AFullDiskIsReportedOnceAndTheGameGoesOn) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Start();
  // /dev/full opens normally but fails every write for lack of space. The first writer keeps its
  // own file open, so the link only affects writers that open the path later.
  std::filesystem::remove(FilePath());
  std::filesystem::create_symlink("/dev/full", FilePath());
  auto* serializer = engine::GameObject::Create("second")->AddComponent<DebugLogSerializer>();
  EXPECT_TRUE(log().Contains(LogType::Warning, "another log file writer is active"));
  engine::DestroyImmediate(_object);
  serializer = engine::GameObject::Create("third")->AddComponent<DebugLogSerializer>();
  ASSERT_TRUE(serializer->_pIsOpen());
  log().Clear();
  Log::Info(std::string(100000, 'x'));
  StepFrames(3);
  Log::Error("after the failure");
  // One error is the writer's own report and the other is the message logged after it. A further
  // report for the later frames or messages would raise the count.
  EXPECT_EQ(log().Count(LogType::Error), 2u);
  EXPECT_TRUE(log().Contains(LogType::Error, "[DebugLogSerializer] cannot write the log file"));
  EXPECT_FALSE(serializer->_pIsOpen());
}

TEST_F(LogFileTest, WhatWasFlushedIsReadableAfterTheProcessIsKilled) {
  engine::testing::ChildProcess child(engine::testing::HelperProgram("log_file_child"), {dataFolder().string()});
  ASSERT_TRUE(child.WaitForOutput("logged", 30)) << child.output();
  // SIGKILL cannot be caught, so the child gets no chance to flush or to write its closing record.
  // The file holds only what was flushed before.
  child.Signal(SIGKILL);
  EXPECT_EQ(child.Wait(), 128 + SIGKILL);
  const std::string text = FileText();
  EXPECT_EQ(text.find("first message\r\n\r\n"), 0u) << text;
  EXPECT_NE(text.find("a warning\r\n"), std::string::npos);
  EXPECT_NE(text.find("an error, flushed at once\r\n"), std::string::npos);
  EXPECT_EQ(text.find("External Message Handler destroyed"), std::string::npos);
}

// Records are gathered and written out in blocks: a run of lines far larger
// than one block, mixed with invalid and multi-byte text, reaches the file
// whole and in order, and what is on disk before the frame's flush is a
// prefix of it.
TEST_F(LogFileTest, ManyRecordsReachTheFileWholeAndInOrder) {
  Start();
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    // A number divisible by both, such as 77, takes the first branch; the expected text below
    // makes the same choice.
    const std::string tail = i % 7 == 0 ? " caf\xC3\xA9" : i % 11 == 0 ? " bad \xff" : "";
    Log::Info("line " + std::to_string(i) + " of a long run of plain information lines" + tail);
    expected += "line " + std::to_string(i) + " of a long run of plain information lines" +
                (i % 7 == 0 ? " caf\xC3\xA9" : i % 11 == 0 ? " bad \xEF\xBF\xBD" : "") + "\r\n\r\n";
  }
  const std::string beforeFlush = FileText();
  EXPECT_GT(beforeFlush.size(), 0u) << "full blocks are written without waiting for the frame";
  // Blocks may end in the middle of a record, so what is on disk is compared as a byte prefix and
  // not line by line.
  EXPECT_EQ(expected.compare(0, beforeFlush.size(), beforeFlush), 0);
  StepFrame();
  EXPECT_EQ(FileText(), expected);
}

}  // namespace
