/*
 * Checks two stores for log messages. LogBuffer packs entries into a ring of UTF-16 units, drops
 * the oldest to make room and gives the text back as UTF-8 through ToString, ForEachEntry or a
 * replay into the engine log. LogData keeps a fixed number of line objects, uses the oldest again
 * when full and tells its listeners about each line added or removed. The long random test runs a
 * plain model beside the ring and compares the two after every entry.
 */
#include <iconv.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debug/log/LogBuffer.h"
#include "debug/log/LogData.h"
#include "engine/testing/EngineTest.h"

namespace {

using VeltoEngine::DebugTools::LogBuffer;
using VeltoEngine::DebugTools::LogData;
using engine::LogType;
using Size = LogBuffer::EBufferSize;

class LogBufferTest : public engine::testing::EngineTest {};

// The TEST size holds 32 units: 28 + 4 just fits and 29 + 4 does not. An entry that is too long is
// refused whole with an error, never cut. Even an empty entry needs four units, so the ZERO size
// refuses that as well.
TEST_F(LogBufferTest, AnEntryNeedsItsLengthPlusFourUnits) {
  struct Case {
    size_t length;
    bool stored;
  } cases[] = {{28, true}, {29, false}, {0, true}};
  for (const Case& c : cases) {
    // Without this, the error of an earlier case would satisfy or spoil the check of the next one.
    log().Clear();
    LogBuffer buffer(Size::TEST);
    buffer.Log(std::string(c.length, 'x'));
    EXPECT_EQ(buffer.ToString(), c.stored ? std::string(c.length, 'x') + "\n" : "") << c.length;
    EXPECT_EQ(log().Contains(LogType::Error, "[LogBuffer] message too long"), !c.stored) << c.length;
  }
  LogBuffer zero(Size::ZERO);
  zero.Log("");
  EXPECT_EQ(zero.ToString(), "");
  EXPECT_TRUE(log().Contains("[LogBuffer] message too long"));
}

TEST_F(LogBufferTest, OldestEntriesMakeRoomAndWrappedEntriesReadBackWhole) {
  // Each entry takes its 10 units plus 3. Three of them and the end marker need 3 * 13 + 1 = 40 of
  // 32 units, so the first is dropped, and the other two fit in 27.
  LogBuffer buffer(Size::TEST);
  buffer.Log("aaaaaaaaaa");
  buffer.LogWarning("bbbbbbbbbb");
  buffer.LogError("cccccccccc");
  EXPECT_EQ(buffer.ToString(), "WARN: bbbbbbbbbb\nERROR: cccccccccc\n");
  EXPECT_EQ(buffer._pDropCount(), 1);

  // Many entries of varying lengths: every one wraps somewhere; the newest
  // always reads back whole and the positions stay in range.
  for (int i = 0; i < 200; ++i) {
    const std::string text = std::to_string(i) + std::string(static_cast<size_t>(i % 13), '-');
    buffer.Log(text);
    std::vector<std::string> got;
    // A null action skips the entries of that kind, so the warning and the error left from above
    // do not get into the list.
    buffer.ForEachEntry([&](const std::string& t) { got.push_back(t); }, nullptr, nullptr);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), text);
    EXPECT_GE(buffer._pNextEntryPos(), buffer._pFirstEntryPos());
    // The difference stays below the length because one unit is kept for the end marker; if the
    // two could be a full length apart, a full ring could not be told from an empty one by its
    // wrapped positions.
    EXPECT_LT(buffer._pNextEntryPos() - buffer._pFirstEntryPos(), buffer._pLength());
  }
  buffer.Clear();
  EXPECT_EQ(buffer.ToString(), "");
  EXPECT_EQ(buffer._pDropCount(), 0);
}

TEST_F(LogBufferTest, KindsGoToTheirOwnActionsAndTimeStampsPrefixTheText) {
  clock().Advance(2.5);
  LogBuffer buffer(Size::_1K, true);
  buffer.Log("m");
  buffer.LogWarning("w");
  buffer.LogError("e");
  std::vector<std::string> messages, warnings, errors;
  // ForEachEntry hands over the bare text with its time stamp. The kind is told by the action that
  // is called, where ToString writes it as "WARN: " or "ERROR: ".
  buffer.ForEachEntry([&](const std::string& t) { messages.push_back(t); },
                      [&](const std::string& t) { warnings.push_back(t); },
                      [&](const std::string& t) { errors.push_back(t); });
  ASSERT_EQ(messages.size(), 1u);
  ASSERT_EQ(warnings.size(), 1u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(messages[0], "@2.5: m");
  EXPECT_EQ(warnings[0], "@2.5: w");
}

TEST_F(LogBufferTest, CharactersOutsideTheBasicPlaneTakeTwoUnits) {
  LogBuffer buffer(Size::TEST);
  // 14 emoji are 28 units: exactly full. One more does not fit.
  std::string emoji;
  for (int i = 0; i < 14; ++i) emoji += "\xF0\x9F\x98\x80";
  buffer.Log(emoji);
  EXPECT_EQ(buffer.ToString(), emoji + "\n");
  buffer.Log(emoji + "a");
  EXPECT_TRUE(log().Contains("[LogBuffer] message too long"));
  // The invalid byte becomes U+FFFD, which is one unit, so this entry takes 10 + 3. The emoji
  // entry fills the ring with its 31 units and the end marker, and is dropped to make room.
  buffer.Log("bad \xff utf8");
  EXPECT_EQ(buffer.ToString(), "bad \xEF\xBF\xBD utf8\n");
}

TEST_F(LogBufferTest, ReplayIntoTheEngineLogFedBackIntoTheBufferEndsWithEveryEntryOnce) {
  LogBuffer buffer(Size::TEST);
  buffer.Log("one");
  buffer.LogWarning("two");
  buffer.LogError("three");
  // The buffer listens to the engine log, as a capture of it would.
  engine::EventToken token = engine::Log::OnMessage().Add([&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Warning) buffer.LogWarning(m);
    else if (t == LogType::Log) buffer.Log(m);
    else buffer.LogError(m);
  });
  log().Clear();
  // Each replayed message comes back into the buffer while the replay is still going on. The three
  // entries take 6 + 6 + 8 = 20 units; if ">one" and ">two" are added at 7 each, 34 units no
  // longer fit in 32 and "one" is dropped mid-replay. The replay must still report the three
  // original entries, once each and in order.
  buffer.DumpToBrumeLog(">", false);
  // The listener has to go before the second dump, which would otherwise feed its messages back
  // into the buffer that the clear flag is to leave empty.
  engine::Log::OnMessage().Remove(token);
  ASSERT_EQ(log().Entries().size(), 3u);
  EXPECT_EQ(log().Entries()[0].type, LogType::Log);
  EXPECT_EQ(log().Entries()[0].message, ">one");
  EXPECT_EQ(log().Entries()[1].type, LogType::Warning);
  EXPECT_EQ(log().Entries()[2].type, LogType::Error);
  EXPECT_NE(buffer.ToString(), "") << "kept without the clear flag";
  buffer.DumpToBrumeLog("", true);
  EXPECT_EQ(buffer.ToString(), "");
}

// The UTF-16 length of valid UTF-8 text, as the C library's converter
// counts it.
size_t Utf16UnitsByIconv(const std::string& utf8) {
  // The byte order is named because plain "UTF-16" may put a byte order mark in front, which would
  // count as one unit too many.
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8;
  // Four output bytes for each input byte are more than enough: an ASCII byte becomes two bytes
  // and a four-byte character becomes four.
  std::string out(in.size() * 4 + 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << utf8;
  iconv_close(cd);
  return (out.size() - outLeft) / 2;
}

// Entries of every length up to several vector blocks, mostly ASCII with
// characters of two, three and four bytes mixed in, written round and round
// the ring: the buffer keeps exactly the newest entries that fit (each its
// units plus three, plus the end marker), and each reads back as written.
TEST_F(LogBufferTest, MixedTextRoundTheRingKeepsExactlyTheNewestEntriesThatFit) {
  const char* const pieces[] = {"a", "Z", "0", " ", "~", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  for (bool stamped : {false, true}) {
    clock().Advance(2.5);
    LogBuffer buffer(Size::_1K, stamped);
    // The fixed seed makes each run, stamped or not, write the same messages, so a failure can be
    // repeated.
    std::mt19937 random(4711);
    std::deque<std::string> kept;  // text parts, oldest first
    size_t keptUnits = 0;
    int drops = 0;
    std::string prefix;
    for (int i = 0; i < 600; ++i) {
      std::string message;
      const int length = static_cast<int>(random() % 90);
      // Thirteen of sixteen draws pick one of the five ASCII pieces and the rest pick a longer
      // character, so ASCII runs of many lengths are broken at changing places.
      for (int k = 0; k < length; ++k) message += pieces[random() % 16 < 13 ? random() % 5 : 5 + random() % 3];
      buffer.Log(message);
      if (prefix.empty() && stamped) {
        std::vector<std::string> first;
        buffer.ForEachEntry([&](const std::string& t) { first.push_back(t); }, nullptr, nullptr);
        ASSERT_FALSE(first.empty());
        // The stamp is read from the first entry instead of being worked out here. It then holds
        // for the whole run, since the clock does not move inside the loop.
        prefix = first.back().substr(0, first.back().find(": ") + 2);
        ASSERT_EQ(prefix[0], '@');
      }
      const std::string text = prefix + message;
      const size_t units = Utf16UnitsByIconv(text);
      // keptUnits already holds three extra units for each kept entry. The 4 covers the same three
      // for the new entry and one for the end marker, so entries are dropped only while the new
      // one really does not fit.
      while (!kept.empty() && keptUnits + units + 4 > static_cast<size_t>(buffer._pLength())) {
        keptUnits -= Utf16UnitsByIconv(kept.front()) + 3;
        kept.pop_front();
        ++drops;
      }
      kept.push_back(text);
      keptUnits += units + 3;
      std::vector<std::string> got;
      buffer.ForEachEntry([&](const std::string& t) { got.push_back(t); }, nullptr, nullptr);
      ASSERT_EQ(got, std::vector<std::string>(kept.begin(), kept.end())) << "entry " << i << ", stamped " << stamped;
      ASSERT_EQ(buffer._pDropCount(), drops) << "entry " << i;
    }
    // A malformed byte after a long ASCII run still becomes U+FFFD in place.
    const std::string run(37, 'r');
    buffer.Log(run + "\xff" + run);
    std::vector<std::string> got;
    buffer.ForEachEntry([&](const std::string& t) { got.push_back(t); }, nullptr, nullptr);
    EXPECT_EQ(got.back(), prefix + run + "\xEF\xBF\xBD" + run);
  }
}

struct LogDataFixture : engine::testing::EngineTest {
  std::vector<std::string> added;
  std::vector<std::string> removed;
  // The listeners copy the text at once, because a line object is overwritten when it is used
  // again.
  void Watch(LogData& data) {
    data._pOnLineAdded().Add([this](const LogData::ILine& l) { added.push_back(l._pFullMessage()); });
    data._pOnLineRemoved().Add([this](const LogData::ILine& l) { removed.push_back(l._pFullMessage()); });
  }
};

TEST_F(LogDataFixture, KeepsTheNewestLinesAndReportsAReusedLineBeforeOverwritingIt) {
  LogData data(2, 5);
  Watch(data);
  std::string firstPart;
  data._pOnLineAdded().Add([&](const LogData::ILine& l) {
    if (firstPart.empty()) firstPart = l._pPartMessage();
  });
  // With room for two lines, "c" takes over the line of "abcdefg". The removal must be reported
  // while the line still holds the old text, or the list would show "c". The second argument
  // limits the part message to five characters, here "abcde".
  data.OnLog("abcdefg", "trace", LogType::Error);
  data.OnLog("b", "", LogType::Log);
  data.OnLog("c", "", LogType::Warning);
  EXPECT_EQ(firstPart, "abcde");
  EXPECT_EQ(removed, std::vector<std::string>{"abcdefg"});
  ASSERT_EQ(data.Lines().size(), 2u);
  EXPECT_EQ(data.Lines()[0]->_pFullMessage(), "b");
  EXPECT_EQ(data._pLastLine()->_pFullMessage(), "c");
  EXPECT_EQ(data._pLastLine()->_pLogType(), LogType::Warning);

  data.Reset();
  EXPECT_EQ(removed, (std::vector<std::string>{"abcdefg", "b", "c"}));
  EXPECT_EQ(data._pLastLine(), nullptr);
}

TEST_F(LogDataFixture, PausedFilteredEmptyPoolAndReentrantHandlersKeepNothingExtra) {
  LogData paused(4, 10);
  paused._pIsLoggingPaused(true);
  paused.OnLog("x", "", LogType::Log);
  EXPECT_EQ(paused.Count(), 0);

  LogData filtered(4, 10);
  filtered._pLineFilter([](const std::string& m, const std::string&, LogType) { return m != "drop"; });
  filtered.OnLog("drop", "", LogType::Log);
  filtered.OnLog("keep", "", LogType::Log);
  ASSERT_EQ(filtered.Count(), 1);
  EXPECT_EQ(filtered._pLastLine()->_pFullMessage(), "keep");

  LogData none(0, 10);
  none.OnLog("x", "", LogType::Error);
  EXPECT_EQ(none.Count(), 0);

  // A handler that logs into the same data again is not recursed into.
  LogData reentrant(3, 10);
  reentrant._pOnLineAdded().Add([&](const LogData::ILine&) { reentrant.OnLog("nested", "", LogType::Log); });
  reentrant.OnLog("outer", "", LogType::Log);
  ASSERT_EQ(reentrant.Count(), 1);
  EXPECT_EQ(reentrant._pLastLine()->_pFullMessage(), "outer");
}

}  // namespace
