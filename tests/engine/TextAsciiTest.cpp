// The locale-free text tests, judged against the C library in the "C" locale
// (where std::isspace and std::tolower are the plain ASCII tables) and on the
// bytes a locale-aware form would get wrong.

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

#include "engine/text/AsciiText.h"

namespace {

using engine::text::EqualsIgnoreCase;
using engine::text::Trim;

// Runs with the "C" locale for the C library's tables, then puts back the old one.
class TextAsciiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
  }
  void TearDown() override { std::setlocale(LC_ALL, _saved.c_str()); }

 private:
  std::string _saved;
};

TEST_F(TextAsciiTest, WhiteSpaceAndCaseFoldingMatchTheCLocaleForEveryByte) {
  for (int i = 0; i < 256; ++i) {
    const char a = static_cast<char>(i);
    EXPECT_EQ(engine::text::IsAsciiWhiteSpace(a), std::isspace(i) != 0) << "byte " << i;
    for (int j = 0; j < 256; ++j) {
      const char b = static_cast<char>(j);
      const bool same = std::tolower(i) == std::tolower(j);
      ASSERT_EQ(EqualsIgnoreCase(std::string(1, a), std::string(1, b)), same) << "bytes " << i << ", " << j;
    }
  }
}

TEST_F(TextAsciiTest, TrimTakesOnlyTheGivenCharactersFromBothEnds) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::string characters;
    std::string expected;
  } cases[] = {
      {"", std::string(engine::text::ASCII_WHITE_SPACE), ""},
      {" \t\n\v\f\r", std::string(engine::text::ASCII_WHITE_SPACE), ""},
      {"\r\n  a b \t\v\f", std::string(engine::text::ASCII_WHITE_SPACE), "a b"},
      {"x", std::string(engine::text::ASCII_WHITE_SPACE), "x"},
      // NUL, NBSP (Latin-1 0xA0), NEL (0x85) and UTF-8 NBSP are not white space here.
      {" \0a\0 "s, std::string(engine::text::ASCII_WHITE_SPACE), "\0a\0"s},
      {"\xA0" "a\x85", std::string(engine::text::ASCII_WHITE_SPACE), "\xA0" "a\x85"},
      {"\xC2\xA0" "a", std::string(engine::text::ASCII_WHITE_SPACE), "\xC2\xA0" "a"},
      // Header values: only spaces and tabs go; a line break stays.
      {" \t max-age=5\r\n", std::string(engine::text::SPACE_AND_TAB), "max-age=5\r\n"},
      {"  7 ", " ", "7"},
      {"\t7\t", " ", "\t7\t"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(Trim(c.text, c.characters)), c.expected) << "text \"" << c.text << "\"";
  }
  // The default is the ASCII white space.
  EXPECT_EQ(Trim("\v 12 \f"), "12");
}

TEST_F(TextAsciiTest, EqualsIgnoreCaseFoldsOnlyAsciiLetters) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"InOutSine", "inoutsine", true},
      {"NaN", "nAn", true},
      {"True", "TRUE", true},
      {"true", "true ", false},
      {"True", "Truf", false},
      // Pairs 0x20 apart that are not letters.
      {"@[\\]^_", "`{|}~\x7F", false},
      // UTF-8 and Latin-1 letters are not folded.
      {"\xC3\x84", "\xC3\xA4", false},
      {"\xC4", "\xE4", false},
      {"\xC3\x84", "\xC3\x84", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " ~ " << c.b;
    EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal) << c.b << " ~ " << c.a;
  }
}

}  // namespace
