// The stored texts of the value types the preference store cannot hold
// natively, written and read whatever the device's regional settings.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <functional>
#include <sstream>

#include "engine/platform/PreferenceStore.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/savedata/SaveDataBackend_PlayerPrefs.h"
#include "persistence/serialization/InvariantFormat.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::DateTime;
using VeltoEngine::PlayerPrefsUtils;
namespace F = VeltoEngine::InvariantFormat;

// A comma-decimal, dot-grouping number style, as a German device has.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The grouping string holds sizes as character values, so "\3" means groups of three digits, not
  // the digit 3.
  std::string do_grouping() const override { return "\3"; }
};

// Runs the test body under a comma-decimal locale: the C locale of a German
// device when the machine has one, and a C++ global locale with a
// comma-decimal facet in any case.
class StoredFormsTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    // The locale object takes ownership of the facet, so nothing here deletes it. A locale built
    // this way has no name, which is why the C locale is set separately below.
    _oldCxx = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // The name is copied into a string because later setlocale calls may overwrite the buffer it
    // points to.
    _oldC = std::setlocale(LC_ALL, nullptr);
    // The German locale is spelled differently between systems, so the first name that works is
    // used. If none is installed the C locale stays as it was, and only the C++ facet gives the
    // comma.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
      if (std::setlocale(LC_ALL, name)) break;
  }
  // Both locales belong to the whole process, so leaving them changed would affect the tests that
  // run afterwards.
  void TearDown() override {
    std::setlocale(LC_ALL, _oldC.c_str());
    std::locale::global(_oldCxx);
    PersistenceTest::TearDown();
  }
  std::locale _oldCxx;
  std::string _oldC;
};

// Guards the other tests of this fixture: if the comma were not in force, they could pass without
// showing that the stored forms ignore the locale.
TEST_F(StoredFormsTest, TheLocaleReallyUsesACommaHere) {
  std::ostringstream out;
  out.imbue(std::locale());
  out << 1.5;
  EXPECT_EQ(out.str(), "1,5");
}

// Each case writes under the same key and the stored text is compared exactly. The numbers must
// keep a point and no grouping, so 1000.5 stays "1000.5" where this locale would print "1.000,5".
TEST_F(StoredFormsTest, WritersStoreTheFixedTexts) {
  struct Case {
    const char* name;
    std::function<void()> write;
    const char* stored;
  };
  const Case cases[] = {
      {"negative long", [] { PlayerPrefsUtils::SetLong("k", -12); }, "-12"},
      {"smallest long", [] { PlayerPrefsUtils::SetLong("k", std::numeric_limits<int64_t>::min()); },
       "-9223372036854775808"},
      {"largest ulong", [] { PlayerPrefsUtils::SetULong("k", std::numeric_limits<uint64_t>::max()); },
       "18446744073709551615"},
      {"tenth", [] { PlayerPrefsUtils::SetDouble("k", 0.1); }, "0.1"},
      {"thousand and a half", [] { PlayerPrefsUtils::SetDouble("k", 1000.5); }, "1000.5"},
      {"tiny", [] { PlayerPrefsUtils::SetDouble("k", 1e-300); }, "1E-300"},
      {"denormal", [] { PlayerPrefsUtils::SetDouble("k", 5e-324); }, "5E-324"},
      {"not a number", [] { PlayerPrefsUtils::SetDouble("k", std::nan("")); }, "NaN"},
      {"infinity", [] { PlayerPrefsUtils::SetDouble("k", -INFINITY); }, "-Infinity"},
      {"date-time drops the fraction",
       [] {
         DateTime t;
         // The fraction is 1234567 ticks of 100 nanoseconds, about 0.12 seconds. Neither it nor
         // the UTC kind leaves a trace in the text.
         DateTime::TryMake(2023, 7, 4, 18, 5, 9, 1234567, VeltoEngine::EDateTimeKind::UTC, t);
         PlayerPrefsUtils::SetDateTime("k", t);
       },
       "07/04/2023 18:05:09"},
      {"smallest date-time", [] { PlayerPrefsUtils::SetDateTime("k", DateTime::MinValue()); }, "01/01/0001 00:00:00"},
      {"date alone", [] { PlayerPrefsUtils::SetDate("k", DateTime::Make(2024, 2, 29, 23, 0, 0)); }, "02/29/2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.write();
    EXPECT_EQ(PreferenceStore::GetString("k", "<none>"), c.stored);
  }
  // Booleans are stored as the integers 1 and 0, not as text. The default -1 would show a write
  // that did not arrive.
  PlayerPrefsUtils::SetBool("b", true);
  EXPECT_EQ(PreferenceStore::GetInt("b", -1), 1);
  PlayerPrefsUtils::SetBool("b", false);
  EXPECT_EQ(PreferenceStore::GetInt("b", -1), 0);
}

TEST_F(StoredFormsTest, ReadersFollowTheNumberStylesAndGiveTheDefaultOtherwise) {
  // No valid case below gives 99, so getting it back means the text was refused.
  constexpr int64_t D = 99;
  // Whole numbers may have spaces around them and a leading sign, but no group separator, point or
  // exponent. One above the largest 64-bit value gives the default instead of wrapping round.
  const std::pair<const char*, int64_t> longs[] = {
      {" -12 ", -12}, {"+7", 7}, {"1,000", D}, {"1.0", D}, {"1e3", D}, {"", D}, {"12x", D},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()}, {"9223372036854775808", D},
  };
  for (auto [text, expected] : longs) {
    SCOPED_TRACE(text);
    PreferenceStore::SetString("l", text);
    EXPECT_EQ(PlayerPrefsUtils::GetLong("l", D), expected);
  }
  // The style for doubles is wider: parentheses or a trailing minus make the number negative, and
  // group separators and the currency sign U+00A4 are skipped. Two signs at once, as in "(-2)",
  // are refused. A number too large, such as 1e400, becomes infinity and not the default.
  const std::pair<const char*, double> doubles[] = {
      {"1,000.5", 1000.5}, {"(2)", -2}, {"5-", -5}, {" +1e3 ", 1000}, {"\xC2\xA4" "5", 5}, {".5", 0.5},
      {"1,5", 15},  // a comma is a group separator, never a decimal point
      {"abc", -1}, {"", -1}, {"1.2.3", -1}, {"(-2)", -1}, {"1e", -1}, {"1e400", INFINITY},
  };
  for (auto [text, expected] : doubles) {
    SCOPED_TRACE(text);
    PreferenceStore::SetString("d", text);
    EXPECT_EQ(PlayerPrefsUtils::GetDouble("d", -1), expected);
  }
  PreferenceStore::SetString("d", "NaN");
  // NaN is unequal to everything, itself included, so it needs isnan instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(PlayerPrefsUtils::GetDouble("d", 0)));
  // The writer stores "-Infinity", but the reader accepts the word in lower case too.
  PreferenceStore::SetString("d", "-infinity");
  EXPECT_EQ(PlayerPrefsUtils::GetDouble("d", 0), -INFINITY);

  // A key of another kind, or missing, reads as the default.
  PreferenceStore::SetInt("i", 5);
  // The wide types are stored as text, so an integer under the same key is not converted: GetLong
  // gives 99, not 5.
  EXPECT_EQ(PlayerPrefsUtils::GetLong("i", D), D);
  EXPECT_EQ(PlayerPrefsUtils::GetDouble("i", 2.5), 2.5);
  EXPECT_EQ(PlayerPrefsUtils::GetDateTime("i", DateTime::MaxValue()), DateTime::MaxValue());
  EXPECT_EQ(PlayerPrefsUtils::GetULong("missing", 3u), 3u);
  EXPECT_TRUE(PlayerPrefsUtils::GetBool("i", false));  // any non-zero integer
  // Here the key exists as text but is empty, which must give the default just as a missing key
  // does.
  PreferenceStore::SetString("t", "");
  EXPECT_EQ(PlayerPrefsUtils::GetDateTime("t", DateTime::MaxValue()), DateTime::MaxValue());
}

TEST_F(StoredFormsTest, DateTimeTextsParseStrictlyAndReadAsNoZone) {
  // The order is month, day, year. Leading zeros, the seconds and the whole time may be left out,
  // and outer spaces are allowed. Dates that do not exist, hour 24, second 60, two-digit years,
  // the ISO form and a zone mark are refused.
  const std::pair<const char*, std::optional<DateTime>> cases[] = {
      {"07/04/2023 18:05:09", DateTime::Make(2023, 7, 4, 18, 5, 9)},
      {"7/4/2023 8:05", DateTime::Make(2023, 7, 4, 8, 5, 0)},
      {" 02/29/2024 ", DateTime::Make(2024, 2, 29)},
      {"12/31/9999 23:59:59", DateTime::Make(9999, 12, 31, 23, 59, 59)},
      {"02/29/2023", std::nullopt}, {"13/01/2023", std::nullopt}, {"07/04/2023 24:00:00", std::nullopt},
      {"07/04/2023 18:05:60", std::nullopt}, {"2023-07-04T18:05:09", std::nullopt}, {"07/04/23", std::nullopt},
      {"07/04/2023 18:05:09Z", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const std::optional<DateTime> parsed = F::ParseDateTime(text);
    ASSERT_EQ(parsed.has_value(), expected.has_value());
    if (parsed) {
      // Ticks and kind are checked separately, so a text that gave the right time with a UTC or
      // local kind would still fail.
      EXPECT_EQ(parsed->_ticks, expected->_ticks);
      EXPECT_EQ(parsed->_kind, VeltoEngine::EDateTimeKind::UNSPECIFIED);
    }
  }
}

TEST_F(StoredFormsTest, WideNumbersRoundTripExactly) {
  for (int64_t v : {std::numeric_limits<int64_t>::min(), int64_t{-1}, int64_t{0}, std::numeric_limits<int64_t>::max()}) {
    // The default passed to the reads is 1, which is not among the values, so a failed read cannot
    // look like a success.
    PlayerPrefsUtils::SetLong("k", v);
    EXPECT_EQ(PlayerPrefsUtils::GetLong("k", 1), v);
  }
  PlayerPrefsUtils::SetULong("k", std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(PlayerPrefsUtils::GetULong("k", 1), std::numeric_limits<uint64_t>::max());

  // Every double reads back bit for bit, and the C library's own parser (in
  // the C locale's terms: the text has a point) agrees with ours.
  std::mt19937_64 random(7);
  std::vector<double> values = {0.1, -0.0, 1e-300, 5e-324, std::numeric_limits<double>::max(), 1.0 / 3.0, 1e21};
  for (int i = 0; i < 2000; ++i) {
    // Random bit patterns spread over all exponents, very small and very large ones included,
    // which drawing from a plain range would hardly reach. NaN and infinities are left out because
    // their texts are covered above.
    const uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
  }
  // Only the numeric category is switched in the loop. It is copied first because the pointer from
  // setlocale may not survive the next call.
  const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
  for (double v : values) {
    PlayerPrefsUtils::SetDouble("k", v);
    const double back = PlayerPrefsUtils::GetDouble("k", 42);
    // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << F::FormatDouble(v);
    // strtod follows the C locale and would stop at the point under a comma locale. The old
    // setting is put back right after, so the next SetDouble and GetDouble run under the comma
    // again.
    std::setlocale(LC_NUMERIC, "C");
    const double libc = std::strtod(F::FormatDouble(v).c_str(), nullptr);
    std::setlocale(LC_NUMERIC, savedC.c_str());
    ASSERT_EQ(std::memcmp(&libc, &v, sizeof v), 0) << F::FormatDouble(v);
  }
}

TEST_F(StoredFormsTest, DateTimesRoundTripToTheSecondAndTheEpochIsTheKnownTickCount) {
  // Ticks count 100 nanoseconds from 1 January of year 1. The Unix epoch lies 719162 days later,
  // and 719162 times 864000000000 ticks a day gives this number.
  EXPECT_EQ(DateTime::FromSystemTime(std::chrono::system_clock::time_point{})._ticks, 621355968000000000);
  const DateTime cases[] = {DateTime::Make(1, 1, 1), DateTime::Make(2024, 2, 29, 12, 0, 1),
                            DateTime::Make(1999, 12, 31, 23, 59, 59), DateTime::Make(9999, 12, 31, 23, 59, 59)};
  for (const DateTime& t : cases) {
    // The added 9,999,999 ticks are one short of a second. Storing must cut them off: rounding
    // would give the next second, and would push the last case past the end of year 9999.
    PlayerPrefsUtils::SetDateTime("k", t + VeltoEngine::TimeSpan{9'999'999});
    EXPECT_EQ(PlayerPrefsUtils::GetDateTime("k", DateTime::MaxValue()), t) << F::FormatDateTime(t);
  }
}

// The save data's default backend stores exactly what the preference
// values store, so one stored form serves both paths.
TEST_F(StoredFormsTest, TheDefaultBackendUsesTheSameStoredForms) {
  VeltoEngine::SaveData::SaveDataBackend_PlayerPrefs backend;
  backend.SetLong("l", -5);
  backend.SetDouble("d", 2.5);
  backend.SetBool("b", true);
  EXPECT_EQ(PreferenceStore::GetString("l", ""), "-5");
  EXPECT_EQ(PreferenceStore::GetString("d", ""), "2.5");
  EXPECT_EQ(PreferenceStore::GetInt("b", 0), 1);
  EXPECT_EQ(PlayerPrefsUtils::GetLong("l", 0), backend.GetLong("l", 0));
  PreferenceStore::SetInt("i", 5);
  // An integer under the key is no text, so GetLong gives its default 7 and GetString gives no
  // value, the same as for a missing key. GetBool does read integers, and 5 counts as true.
  EXPECT_EQ(backend.GetLong("i", 7), 7);
  EXPECT_EQ(backend.GetString("i", std::nullopt), std::nullopt);
  EXPECT_EQ(backend.GetString("missing", std::nullopt), std::nullopt);
  EXPECT_TRUE(backend.GetBool("i", false));
}

}  // namespace
