// The cache and header files kept beside downloads, and the freshness rules.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "persistence/time/DateTime.h"
#include "services/net/DownloadCacheFiles.h"

namespace {

namespace Files = VeltoEngine::DownloadCacheFiles;
using VeltoEngine::DateTime;
using VeltoEngine::ResponseHeaders;
using VeltoEngine::TimeSpan;

// Goes through Add, so repeated names follow the same first-value-wins rule as real headers.
ResponseHeaders Headers(std::vector<std::pair<std::string, std::string>> pairs) {
  ResponseHeaders headers;
  for (auto& [name, value] : pairs) headers.Add(name, value);
  return headers;
}

// The "://" after the scheme shrinks to one underscore, while slashes, dots and query signs become
// one underscore each. The "/../../" in the last case turns into seven underscores, so no path
// step survives. The colon before a port stays.
TEST(DownloadCacheFilesTest, FileNamesFromUrls) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"files/level1.bundle?v=2", "files_level1_bundle_v_2"},
      {"http://h/a", "http_h_a"},
      {"https://h:8080/x.png", "https_h:8080_x_png"},
      {"http://h/a?b=1&c=2", "http_h_a_b_1_c_2"},
      {"http://h/../../etc/passwd", "http_h_______etc_passwd"},
  };
  for (const auto& c : cases) {
    const std::string name = Files::FileNameFromUrl(c.url);
    EXPECT_EQ(name, c.name) << c.url;
    EXPECT_TRUE(Files::IsSafeFileName(name)) << c.url;
  }
  EXPECT_EQ(Files::HeaderInfoPath("/data/http_h_a"), "/data/http_h_a_headerInfo.txt");
  // The suffix replaces the file's extension. A dot in a folder name must not be mistaken for one,
  // which this path and the next check.
  EXPECT_EQ(Files::HeaderInfoPath("/da.ta/body.bin"), "/da.ta/body_headerInfo.txt");
  EXPECT_EQ(Files::HeaderInfoPath("/da.ta/body"), "/da.ta/body_headerInfo.txt");
}

// Refuses empty names, names over 255 bytes, backslashes and control characters. The explicit
// length of 3 keeps the zero byte inside the last string, which would otherwise end at "a".
TEST(DownloadCacheFilesTest, NamesThatCannotBeFilesAreRefused) {
  for (const std::string& name :
       {std::string(), std::string(256, 'a'), std::string("a\\b"), std::string("a\nb"), std::string("a\0b", 3)})
    EXPECT_FALSE(Files::IsSafeFileName(name)) << name;
  // The longest name still accepted, one byte below the refused 256.
  EXPECT_TRUE(Files::IsSafeFileName(std::string(255, 'a')));
}

TEST(DownloadCacheFilesTest, HeaderFileTextHasTheExactLayout) {
  EXPECT_EQ(Files::BuildHeaderFileText(Headers({{"Date", "X"}, {"Cache-Control", "max-age=60"}})),
            "{\r\n\t\"Date\":\"X\",\r\n\t\"Cache-Control\":\"max-age=60\"\r\n}");
  // The opening brace appears only when there is a header, so an empty set is just the closing
  // line. The reader must take that as no headers.
  EXPECT_EQ(Files::BuildHeaderFileText(ResponseHeaders{}), "\r\n}");
  ResponseHeaders none;
  Files::ReadHeaderFileText("\r\n}", none);
  EXPECT_TRUE(none.empty());
}

// Values are written without escaping, so what is read back can differ from what was sent. Each
// case fixes both the exact text and the headers recovered from it.
TEST(DownloadCacheFilesTest, HeaderFileWritesValuesAsTheyAreAndReadsThemBackByQuotePairs) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* what;
    Pairs sent;
    const char* text;
    Pairs readBack;
  } cases[] = {
      {"plain values round-trip", {{"Date", "D"}, {"X-Empty", ""}},
       "{\r\n\t\"Date\":\"D\",\r\n\t\"X-Empty\":\"\"\r\n}", {{"Date", "D"}, {"X-Empty", ""}}},
      {"a backslash is written and read as it is", {{"X", "a\\b"}}, "{\r\n\t\"X\":\"a\\b\"\r\n}",
       {{"X", "a\\b"}}},
      // The quoted ETag pairs wrongly: its value reads back empty, and the
      // header after it is found again only because the stray string is empty.
      {"a quote in a value shifts the pairs", {{"ETag", "\"abc\""}, {"Cache-Control", "max-age=60"}},
       "{\r\n\t\"ETag\":\"\"abc\"\",\r\n\t\"Cache-Control\":\"max-age=60\"\r\n}",
       {{"ETag", ""}, {"Cache-Control", "max-age=60"}}},
      {"tab and braces are lost on reading", {{"X", "a\t{b}"}}, "{\r\n\t\"X\":\"a\t{b}\"\r\n}", {{"X", "ab"}}},
      // A line break would split the header's line: it is left out on writing.
      {"a line break is left out", {{"X", "a\r\nb\nc"}, {"Y", "1"}},
       "{\r\n\t\"X\":\"abc\",\r\n\t\"Y\":\"1\"\r\n}", {{"X", "abc"}, {"Y", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Files::BuildHeaderFileText(Headers(c.sent));
    // Checked before reading, so a fault in the writer shows apart from one in the reader.
    EXPECT_EQ(text, c.text);
    ResponseHeaders read;
    Files::ReadHeaderFileText(text, read);
    EXPECT_EQ(read.entries(), Headers(c.readBack).entries());
  }
}

// Both texts hold an odd number of quotes, 7 and 5. The complete pair A is kept, and the cut-off
// remainder adds no header.
TEST(DownloadCacheFilesTest, AnUnpairedLastQuoteHoldsNothing) {
  // The quote before "unclosed" opens no string: "B" stays without a value.
  for (const char* text : {"{\r\n\t\"A\":\"1\",\r\n\t\"B\":\"unclosed\r\n}", "{\"A\":\"1\",\"B"}) {
    ResponseHeaders headers;
    Files::ReadHeaderFileText(text, headers);
    EXPECT_EQ(headers.entries(), Headers({{"A", "1"}}).entries()) << text;
  }
}

TEST(DownloadCacheFilesTest, HeadersAreFoundWithoutCaseAndFirstValueWins) {
  ResponseHeaders headers = Headers({{"Cache-Control", "max-age=1"}, {"cache-control", "no-store"}, {"date", "D"}});
  // Three headers went in, but the two spellings of Cache-Control count as one name, and the later
  // no-store is ignored.
  ASSERT_EQ(headers.entries().size(), 2u);
  ASSERT_NE(headers.Find("CACHE-CONTROL"), nullptr);
  EXPECT_EQ(*headers.Find("CACHE-CONTROL"), "max-age=1");
  EXPECT_EQ(*headers.Find("DATE"), "D");
  // Reading a file adds only names not present yet.
  Files::ReadHeaderFileText("{\r\n\t\"DATE\":\"other\",\r\n\t\"X\":\"1\"\r\n}", headers);
  EXPECT_EQ(*headers.Find("Date"), "D");
  EXPECT_EQ(*headers.Find("x"), "1");
}

// A usable max-age gives its seconds and everything else gives -1, including zero and a number too
// large for 32 bits. Directives are taken from left to right and the last relevant one wins:
// "max-age=60, no-cache" gives -1, while the reverse order gives 60.
TEST(DownloadCacheFilesTest, CacheControlTimeouts) {
  const struct {
    const char* value;
    int64_t seconds;
  } cases[] = {
      {"max-age=3600", 3600},
      {"public, max-age=3600, must-revalidate", 3600},
      {" max-age = 60 ", 60},
      {"max-age=0", -1},
      {"no-cache", -1},
      {"no-store", -1},
      {"max-age=abc", -1},
      {"private", -1},
      {"max-age=60, no-cache", -1},
      {"no-cache, max-age=60", 60},
      {"max-age=1=2", -1},
      {"max-age=99999999999", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Files::ParseCacheTimeoutSeconds(c.value), c.seconds) << c.value;
}

TEST(DownloadCacheFilesTest, FreshnessFromDateAndMaxAge) {
  // A fixed clock keeps the ages below independent of the time at which the test runs.
  const DateTime now = DateTime::Make(2026, 3, 29, 12, 0, 0, VeltoEngine::EDateTimeKind::UTC);
  auto headersAged = [&](int minutes, const char* cacheControl) {
    // "Sun, 29 Mar 2026 11:59:00 GMT" style, built from the clock.
    const DateTime at = now - TimeSpan::FromSeconds(minutes * 60.0);
    char text[64];
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The weekday table starts at Sunday to match DayOfWeek, and months count from 1, hence the
    // subtraction.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[at.DayOfWeek()], at.Day(),
                  kMonths[at.Month() - 1], at.Year(), at.Hour(), at.Minute(), at.Second());
    return Headers({{"Date", text}, {"Cache-Control", cacheControl}});
  };
  // An age of 61 minutes is 3660 seconds, past the limit of 3600; 59 minutes is 3540 and still
  // within it.
  EXPECT_FALSE(Files::ComputeFreshness(headersAged(61, "max-age=3600"), now).IsInDate(now));
  EXPECT_TRUE(Files::ComputeFreshness(headersAged(59, "max-age=3600"), now).IsInDate(now));
  // Even a copy of age zero is out of date here, since no-cache leaves no time in which it could
  // be used.
  EXPECT_FALSE(Files::ComputeFreshness(headersAged(0, "no-cache"), now).IsInDate(now));

  // Without cache-control the copy is used whatever its age.
  const Files::Freshness forever = Files::ComputeFreshness(Headers({{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}}), now);
  // A missing header switches the time limit off, which is different from the -1 that an unusable
  // header gives.
  EXPECT_FALSE(forever.useCacheTimeout);
  EXPECT_EQ(forever.cacheTimeoutSeconds, 0);
  EXPECT_EQ(forever.downloadTime, DateTime::Make(1994, 11, 6, 8, 49, 37, VeltoEngine::EDateTimeKind::UTC));

  // A date that does not parse counts as now.
  const Files::Freshness unparsed = Files::ComputeFreshness(Headers({{"DATE", "yesterday"}, {"cache-control", "max-age=10"}}), now);
  EXPECT_EQ(unparsed.downloadTime, now);
  EXPECT_TRUE(unparsed.IsInDate(now));
  // The limit itself is excluded: with max-age=10 the copy is stale at exactly 10 seconds.
  EXPECT_FALSE(unparsed.IsInDate(now + TimeSpan::FromSeconds(10)));
}

// These tests need the data folder and the log of the engine fixture; those above work on text and
// values alone.
class DownloadCacheFilesWriteTest : public engine::testing::EngineTest {};

TEST_F(DownloadCacheFilesWriteTest, WritesReplaceTheFileWholeAndLeaveNoTemporary) {
  const std::string folder = (dataFolder() / "cache" / "deeper").string();
  ASSERT_TRUE(Files::EnsureFolder(folder));
  const std::string path = folder + "/body";
  std::string error;
  ASSERT_TRUE(Files::WriteFileReplacing(path, std::string("first, longer content"), error)) << error;
  // The second content is shorter, so remains of the first would show if the file were overwritten
  // in place. The length of 9 carries the zero byte through.
  ASSERT_TRUE(Files::WriteFileReplacing(path, std::string("two\0bytes", 9), error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::string read((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(read, std::string("two\0bytes", 9));
  // One entry in the folder means that the temporary file became the target and no copy stayed
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(DownloadCacheFilesWriteTest, UnwritableTargetFailsWithoutTouchingTheOldFile) {
  // A file where the folder should be: no permission bits needed, so the
  // failure shows also for the superuser.
  const std::string blocker = (dataFolder() / "blocker").string();
  std::string error;
  ASSERT_TRUE(Files::WriteFileReplacing(blocker, "good", error)) << error;
  EXPECT_FALSE(Files::EnsureFolder(blocker));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Failed to Create directory, EXEPTION: "));
  // The parent is a file, so nothing can be created below it. The call reports this by its result
  // and the error text.
  EXPECT_FALSE(Files::WriteFileReplacing(blocker + "/body", "bad", error));
  EXPECT_FALSE(error.empty());
  // A folder in place of the file: the rename fails and the temporary goes.
  std::filesystem::create_directories(dataFolder() / "dir" / "inner");
  // A folder that is not empty cannot be replaced by renaming a file onto it, so the failure comes
  // after the temporary has been written.
  EXPECT_FALSE(Files::WriteFileReplacing((dataFolder() / "dir").string(), "bad", error));
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder()))
    EXPECT_FALSE(entry.path().string().ends_with(".partial")) << entry.path();
  std::ifstream in(blocker);
  std::string read;
  in >> read;
  // The content written at the start has survived the failed attempts.
  EXPECT_EQ(read, "good");
}

}  // namespace
