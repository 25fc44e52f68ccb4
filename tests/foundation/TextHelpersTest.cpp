/*
 * Checks the text helpers with fixed inputs and expected outputs: identifier cleaning, memory
 * sizes, wildcards, list joining, colour codes and URL building. Tables of small Case structs hold
 * the edge cases, and the input is streamed into the failure message to show which row broke.
 * UrlBuilder is tested as a small state machine in which the last part written decides which calls
 * are allowed next. The tests up to there need no engine fixture; the texture test at the end has
 * its own, because it reads the engine log.
 */
#include <fnmatch.h>

#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/WebRequest.h"
#include "foundation/extensions/TextExtensions.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/UrlBuilder.h"
#include "foundation/text/Utils.h"

namespace {

using VeltoEngine::UrlBuilder;

TEST(UtilsTest, MakeSafeIDStr) {
  EXPECT_EQ(Utils::MakeSafeIDStr("a b-c.d", -1), "a_b_c_d");
  EXPECT_EQ(Utils::MakeSafeIDStr("abcdef", 3), "abc");
  // A limit of 0 cuts everything, while -1 means no limit. A missing text stays missing instead of
  // turning into an empty one.
  EXPECT_EQ(Utils::MakeSafeIDStr("abc", 0), "");
  EXPECT_EQ(Utils::MakeSafeIDStr("", 3), "");
  EXPECT_EQ(Utils::MakeSafeIDStr(std::nullopt), std::nullopt);
  EXPECT_EQ(Utils::MakeSafeIDStr("Ok_09"), "Ok_09");
  // One "_" per UTF-16 unit of the text: a character of two or three bytes
  // or a stray byte is one, a character beyond the Basic Multilingual Plane
  // (a surrogate pair) two; the length cut counts the same units.
  struct Case {
    std::string text;
    int maxLength;
    const char* expected;
  };
  // The euro sign and the "1" are separate literals because a hex escape would otherwise swallow
  // the digit. The text with an embedded zero gives its length, since it would end at the zero
  // otherwise. Two characters beyond the basic plane make four units, so a limit of 3 leaves three
  // underscores.
  const Case cases[] = {
      {"caf\xC3\xA9!", -1, "caf__"},
      {"\xE2\x82\xAC" "1", -1, "_1"},                          // U+20AC, three bytes
      {"x\xF0\x9F\x98\x80y", -1, "x__y"},                      // U+1F600
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3, "___"},          // the cut falls inside a pair
      {"\xFF\xC3", -1, "__"},                                  // stray bytes
      {"\xF0\x9F\x98", -1, "___"},                             // a cut-off four-byte sequence
      {std::string("a\0b", 3), -1, "a_b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utils::MakeSafeIDStr(c.text, c.maxLength), c.expected) << c.text;
}

TEST(UtilsTest, MemSizeToString) {
  struct Case {
    int64_t bytes;
    const char* format;
    int suffixLength;
    const char* expected;
  };
  // Each unit is 1024 of the one before, and TB is the last: 2^50 bytes are 1024 TB. A suffix
  // length of 2 pads "B" to "B " and leaves "KB" alone. 1280 bytes are 1.25 KB, shown as 1.3,
  // where rounding to even would give 1.2. The smallest int64_t has no positive counterpart, yet
  // must still give -2^63 / 2^40 = -8388608.
  const Case cases[] = {
      {0, "0.0", 0, "0.0 B"},
      {1536, "0.0", 0, "1.5 KB"},
      {-2048, "0.0", 0, "-2.0 KB"},
      {int64_t{1} << 50, "0.0", 0, "1024.0 TB"},
      {1536, "0.0", 2, "1.5 KB"},
      {12, "0.0", 2, "12.0 B "},
      {1280, "0.0", 0, "1.3 KB"},  // halves away from zero
      {1536, "0.##", 0, "1.5 KB"},
      {3 * 1024 * 1024, "0", 0, "3 MB"},
      {std::numeric_limits<int64_t>::min(), "0.0", 0, "-8388608.0 TB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utils::MemSizeToString(c.bytes, c.format, c.suffixLength), c.expected) << c.bytes;
  EXPECT_EQ(VeltoEngine::FormatNumber(1234567.5, "#,0.0"), "1,234,567.5");
  // A format that is not a number pattern still yields a readable number.
  EXPECT_EQ(VeltoEngine::FormatNumber(2.0, "not a pattern"), "2.0");
}

// A pattern with n wildcards gives n + 1 parts. Empty parts are kept, because they tell a matcher
// that the pattern starts or ends with a wildcard.
TEST(UtilsTest, WildcardPatternParts) {
  EXPECT_EQ(Utils::GetWildcardPatternParts("a*b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Utils::GetWildcardPatternParts("*a*"), (std::vector<std::string>{"", "a", ""}));
  EXPECT_EQ(Utils::GetWildcardPatternParts(""), (std::vector<std::string>{""}));
  EXPECT_EQ(Utils::GetWildcardPatternParts("a**", '*'), (std::vector<std::string>{"a", "", ""}));
  EXPECT_EQ(Utils::GetWildcardPatternParts(std::nullopt), std::nullopt);
}

TEST(UtilsTest, WildcardMatchingAgreesWithFnmatch) {
  struct Case {
    const char* text;
    const char* pattern;
  };
  // The rows aim at matching by parts. "aa*aa" needs four letters, so in "aaa" the first and last
  // part must not share one. In "abcbc" the first "bc" is not the end of the text, so "a*bc" has
  // to match the later one.
  const Case cases[] = {{"hello world", "hel*wor*"}, {"hello", "*ll*"},   {"abc", "a*d"},  {"x", "*"},
                        {"ab", "ab**"},              {"", "**"},          {"", "*"},        {"ab", "ab"},
                        {"abXab", "ab"},             {"aaa", "aa*aa"},     {"aaaa", "aa*aa"}, {"abc", "*b*c"},
                        {"abcbc", "a*bc"},           {"mississippi", "m*iss*ppi"}, {"", ""},  {"a", ""}};
  for (const Case& c : cases) {
    // fnmatch takes the pattern first and returns 0 for a match; the helper takes the text first
    // and returns true.
    const bool expected = fnmatch(c.pattern, c.text, 0) == 0;
    EXPECT_EQ(Utils::TextMatchesWildcardPattern(c.text, c.pattern), expected) << c.text << " ~ " << c.pattern;
  }
  EXPECT_TRUE(Utils::TextMatchesWildcardPattern("abcd", "ab#d", '#'));
  // With "#" as the wildcard, "*" is an ordinary character and has to appear in the text.
  EXPECT_FALSE(Utils::TextMatchesWildcardPattern("abcd", "ab*d", '#'));
  // An empty list matches nothing, unlike an empty pattern, which has one empty part and matches
  // the empty text.
  EXPECT_FALSE(Utils::TextMatchesWildcardPattern("x", std::vector<std::string>{}));
}

TEST(UtilsTest, CommonListElementAndInspectorNames) {
  const std::vector<int> a{3, 5, 7}, b{9, 7, 5};
  int found = -1;
  EXPECT_TRUE(Utils::TryGetCommonListElement(&a, &b, found));
  // Both 5 and 7 are shared. The result follows the order of the first list; going by the second
  // would give 7.
  EXPECT_EQ(found, 5);
  EXPECT_FALSE(Utils::TryGetCommonListElement(&a, static_cast<const std::vector<int>*>(nullptr), found));
  // A failed search also writes the output, resetting it from 5 to 0.
  EXPECT_EQ(found, 0);

  struct Case {
    const char* field;
    const char* display;
  };
  // A run of capitals stays together until one starts a new word, as in "HTML Parser". A capital
  // after a digit gets no space. Leading underscores are dropped and inner ones stay.
  for (const Case& c : {Case{"_myFieldName", "My Field Name"}, Case{"HTMLParser", "HTML Parser"},
                        Case{"myHTML", "My HTML"}, Case{"value2D", "Value2D"}, Case{"my_field", "My_field"},
                        Case{"", ""}, Case{"__", ""}, Case{"x", "X"}})
    EXPECT_EQ(Utils::FormatLikeInspectorVariable(c.field), c.display) << c.field;
}

TEST(TextExtensionsTest, JoinHashAndEscapes) {
  EXPECT_EQ(Extensions::StringJoin(std::vector<int>{1, 2, 3}, ", "), "1, 2, 3");
  EXPECT_EQ(Extensions::StringJoin(std::vector<int>{}, ", "), "");
  // A missing list prints "NULL", while a null element within a list prints "null".
  EXPECT_EQ(Extensions::StringJoin(static_cast<const std::vector<int>*>(nullptr), ", "), "NULL");
  EXPECT_EQ(Extensions::StringJoin(std::vector<float>{0.5f, 1.0f}, "|"), "0.5|1");
  EXPECT_EQ(Extensions::StringJoin(std::vector<std::string>{"a", "b"}, ""), "ab");
  const std::vector<const std::string*> pointers{nullptr};
  EXPECT_EQ(Extensions::StringJoin(pointers, ","), "null");

  // Channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 7F, and 0.999 * 255 = 254.7 becomes
  // FE. Alpha is left out of the code.
  EXPECT_EQ(Extensions::ToRGBHash(engine::Color(1, 0.5f, 0, 0.2f)), "#FF7F00");
  EXPECT_EQ(Extensions::ToRGBHash(engine::Color(0.999f, 0.999f, 0.999f)), "#FEFEFE");
  EXPECT_EQ(Extensions::ToRGBHash(engine::Color(1, 0, 0)), "#FF0000");
  EXPECT_EQ(Extensions::ToRGBHash(engine::Color(0.5f, 0.5f, 0.5f)), "#7F7F7F");
  // Out of range or not a number: still a colour code.
  EXPECT_EQ(Extensions::ToRGBHash(engine::Color(1.5f, -1, std::numeric_limits<float>::quiet_NaN())), "#FF0000");

  // Only the angle brackets are replaced here; the quotes pass through unchanged.
  EXPECT_EQ(Extensions::PrintFormatXML("<a x=\"1\">b</a>"), "&lt;a x=\"1\"&gt;b&lt;/a&gt;");
}

// Bad input gives -1 and no exception: a negative start, a missing text, or a start at the end of
// the text.
TEST(TextExtensionsTest, SafeIndexOf) {
  EXPECT_EQ(Extensions::SafeIndexOf("abc", "c", 3), -1);
  EXPECT_EQ(Extensions::SafeIndexOf("abc", "bc", 2), -1);
  EXPECT_EQ(Extensions::SafeIndexOf("abc", "", 0), 0);
  // The result counts from the beginning of the text, not from the start index, so the match is at
  // 4 and not at 2.
  EXPECT_EQ(Extensions::SafeIndexOf("abcabc", "bc", 2), 4);
  EXPECT_EQ(Extensions::SafeIndexOf("abc", "a", -1), -1);
  EXPECT_EQ(Extensions::SafeIndexOf(std::nullopt, "a", 0), -1);
  EXPECT_TRUE(Extensions::SafeContains("abc", "b", 0));
  EXPECT_FALSE(Extensions::SafeContains(std::nullopt, "b", 0));
}

TEST(TextExtensionsTest, HttpPostBuildsAFormRequestWithoutSending) {
  // The .invalid domain is reserved and does not resolve, so even a request sent by mistake would
  // reach no host.
  const auto request = Extensions::HttpPost("https://example.invalid/api", std::map<std::string, std::string>{{"x", "1"}});
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method(), "POST");
  EXPECT_FALSE(request->isStarted());
}

TEST(UrlBuilderTest, BuildsInOrder) {
  UrlBuilder b;
  // The authority takes host, user, port, though the user is written before the host. An empty
  // user leaves out the "@". The first query pair opens with "?", later ones with "&".
  b.AppendScheme("s").AppendAuthority("h", "", 8080).AppendPath("a/b").AppendQuery("k", "v", false).AppendQuery(
      "x", "y", false);
  EXPECT_EQ(b.ToString(), "s://h:8080/a/b?k=v&x=y");
  UrlBuilder withUser;
  withUser.AppendScheme("s").AppendAuthority("h", "u", 8080);
  EXPECT_EQ(withUser.ToString(), "s://u@h:8080");
  UrlBuilder encoded;
  // The query is encoded by default: the space becomes "+" and the "&" becomes %26, so it cannot
  // be read as a separator.
  encoded.AppendScheme("https").AppendAuthority("h").AppendPath("/p").AppendQuery("a b", "c&d");
  EXPECT_EQ(encoded.ToString(), "https://h/p?a+b=c%26d");
  UrlBuilder pathAfterScheme;
  // Each path gets exactly one slash in front, whether or not it brought its own.
  pathAfterScheme.AppendScheme("file").AppendPath("x").AppendPath("/y");
  EXPECT_EQ(pathAfterScheme.ToString(), "file:/x/y");
}

TEST(UrlBuilderTest, ContinuesAfterTheLastPartOfAUrl) {
  EXPECT_EQ(UrlBuilder("s://h").LastPart(), UrlBuilder::EPart::AUTH);
  EXPECT_EQ(UrlBuilder("s://h/p?q=1").LastPart(), UrlBuilder::EPart::QUERY);
  EXPECT_EQ(UrlBuilder("s://h/p").LastPart(), UrlBuilder::EPart::PATH);
  EXPECT_EQ(UrlBuilder("s:x").LastPart(), UrlBuilder::EPart::SCHEME);
  // Text without any separator has no recognised part, so it counts as not started.
  EXPECT_EQ(UrlBuilder("plain").LastPart(), UrlBuilder::EPart::NULL_);
  for (const char* bad : {"/p", "a/b"}) {
    try {
      UrlBuilder b(bad);
      FAIL() << bad;
    } catch (const std::invalid_argument& e) {
      // The message ends with the position of the offending slash: 0 in "/p", 1 in "a/b".
      EXPECT_EQ(std::string(e.what()), std::string("Invalid slash placement: ") + (bad[0] == '/' ? "0" : "1"));
    }
  }
  // A rejected SetUrl leaves the earlier URL and its last part in place, which is why the query
  // can still be appended after the path.
  UrlBuilder kept("s://h/p");
  EXPECT_THROW(kept.SetUrl("/bad"), std::invalid_argument);
  EXPECT_EQ(kept.ToString(), "s://h/p");
  kept.AppendQuery("k", "v");
  EXPECT_EQ(kept.ToString(), "s://h/p?k=v");
}

TEST(UrlBuilderTest, CallsOutOfOrderFailAndChangeNothing) {
  UrlBuilder b;
  b.AppendScheme("s");
  try {
    // A query needs an authority or a path before it; directly after the scheme it is refused.
    b.AppendQuery("k", "v");
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Invalid call. _lastPart = SCHEME");
  }
  EXPECT_THROW(b.AppendScheme("again"), std::logic_error);
  EXPECT_THROW(b.AppendPath(""), std::logic_error);
  // After three failed calls the text is still just the scheme, so a call must check its order
  // before it writes.
  EXPECT_EQ(b.ToString(), "s:");
  EXPECT_THROW(UrlBuilder().AppendAuthority("h"), std::logic_error);
  // Reset returns the builder to its starting state, both the text and the last part.
  b.Reset();
  EXPECT_EQ(b.ToString(), "");
  EXPECT_EQ(b.LastPart(), UrlBuilder::EPart::NULL_);
}

}  // namespace

#include "engine/render/Texture.h"
#include "engine/testing/EngineTest.h"

namespace {

class SolidTextureTest : public engine::testing::EngineTest {};

TEST_F(SolidTextureTest, EveryPixelHasTheColour) {
  engine::Texture2D* texture = Utils::GetSolidTexture(engine::Color(1, 0, 0, 1), 3, 2);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(texture->GetPixel(x, y), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(Utils::GetSolidTexture(engine::Color(), 0, 1), nullptr);
  // 1 << 20 is 1048576 rows, refused with null like the zero width above.
  EXPECT_EQ(Utils::GetSolidTexture(engine::Color(), 1, 1 << 20), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "GetSolidTexture"));
}

}  // namespace
