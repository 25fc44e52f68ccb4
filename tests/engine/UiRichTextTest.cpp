// Rich-text markup: runs with colour, bold, size and links; malformed or
// unmatched tags stay as typed; colour values and names.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

namespace {

using engine::Color;
using engine::ui::ParseColorValue;
using engine::ui::ParseRichText;
using engine::ui::RichText;
using engine::ui::RichTextRun;

// Tables of markup and colour strings go through ParseRichText and ParseColorValue, and the
// results are compared field by field with what is written here. Parsed text is an ordered list of
// runs, and a run with a link holds an index into the separate list of link targets, with -1 for
// none. A missing colour is kept apart from a real one by std::optional, both for runs without a
// colour tag and for values that can't be read.
struct ExpectedRun {
  const char* text;
  std::optional<Color> color;
  bool bold = false;
  int link = -1;
};

struct ParseCase {
  const char* markup;
  std::vector<ExpectedRun> runs;
};

constexpr Color kCyan{0, 1, 1, 1};
constexpr Color kYellow{1, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
// The bytes DE, 09 and EF of the #DE09EF used in the tables below, as fractions of 255.
const Color kPurple{222 / 255.0f, 9 / 255.0f, 239 / 255.0f, 1};

// The presence check comes first and leaves the helper on a mismatch, so after the test of
// expected both optionals can be dereferenced.
void ExpectColor(const std::optional<Color>& actual, const std::optional<Color>& expected) {
  ASSERT_EQ(actual.has_value(), expected.has_value());
  if (!expected) return;
  EXPECT_NEAR(actual->r, expected->r, 1e-6f);
  EXPECT_NEAR(actual->g, expected->g, 1e-6f);
  EXPECT_NEAR(actual->b, expected->b, 1e-6f);
  EXPECT_NEAR(actual->a, expected->a, 1e-6f);
}

TEST(UiRichTextTest, ParsesTagsIntoRuns) {
  // A closing tag pairs with the nearest open tag of its kind, and tags opened in between and
  // still open become text. In "<b><color=red>x</b></color>" the </b> closes the bold, which
  // leaves "<color=red>x" as bold text, and the later </color> finds no partner. When an inner
  // colour closes, the outer one applies again. Text that stays plain joins its neighbours in one
  // run, and empty markup gives no runs.
  const ParseCase cases[] = {
      {"plain", {{"plain"}}},
      {"", {}},
      {"COLLECT <color=#00FFFF><b> 3 BLUE TOYS</b></color>",
       {{"COLLECT "}, {" 3 BLUE TOYS", kCyan, true}}},
      {"COLLECT <color=yellow><b> 1 YELLOW TOY</b></color>", {{"COLLECT "}, {" 1 YELLOW TOY", kYellow, true}}},
      {"<color=#DE09EF>a<b>b</b>c</color>d", {{"a", kPurple}, {"b", kPurple, true}, {"c", kPurple}, {"d"}}},
      {"<b>x<color=#ff0000>y</color>z</b>", {{"x", {}, true}, {"y", kRed, true}, {"z", {}, true}}},
      {"<color=red>a<color=#00ffff>b</color>c</color>", {{"a", kRed}, {"b", kCyan}, {"c", kRed}}},
      {"<link=\"shop\">buy</link> now", {{"buy", {}, false, 0}, {" now"}}},
      {"<B>upper</B>", {{"upper", {}, true}}},
      // Malformed and unmatched tags are text.
      {"<b>never closed", {{"<b>never closed"}}},
      {"closed </b> only", {{"closed </b> only"}}},
      {"a < b > c", {{"a < b > c"}}},
      {"<color=#GG0000>bad</color>", {{"<color=#GG0000>bad</color>"}}},
      {"<color=notacolour>x</color>", {{"<color=notacolour>x</color>"}}},
      {"<color>x</color>", {{"<color>x</color>"}}},
      {"<b=1>x</b>", {{"<b=1>x</b>"}}},
      {"<u>unknown</u>", {{"<u>unknown</u>"}}},
      {"<size=abc>x</size>", {{"<size=abc>x</size>"}}},
      {"<<b>x</b>", {{"<"}, {"x", {}, true}}},
      {"<b>x<i>y</b>", {{"x<i>y", {}, true}}},
      {"<b>open<b>x</b>", {{"<b>open"}, {"x", {}, true}}},
      {"<b><color=red>x</b></color>", {{"<color=red>x", {}, true}, {"</color>"}}},
      {"tail <", {{"tail <"}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.markup);
    const RichText parsed = ParseRichText(c.markup);
    // This must stop the test on a mismatch, since the loop indexes the parsed runs by the
    // expected count.
    ASSERT_EQ(parsed.runs.size(), c.runs.size());
    for (size_t i = 0; i < c.runs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(parsed.runs[i].text, c.runs[i].text);
      EXPECT_EQ(parsed.runs[i].bold, c.runs[i].bold);
      EXPECT_EQ(parsed.runs[i].link, c.runs[i].link);
      ExpectColor(parsed.runs[i].color, c.runs[i].color);
    }
  }
}

TEST(UiRichTextTest, LinksAndSizesAreKept) {
  // Link values may be bare or in single quotes; the double-quoted form is in the table above.
  const RichText parsed = ParseRichText("<link=a>one</link> and <link='b'><size=30>two</size></link>");
  ASSERT_EQ(parsed.links, (std::vector<std::string>{"a", "b"}));
  // The runs are "one", " and " and "two", so the last has index 2 and its link index 1 means "b".
  ASSERT_EQ(parsed.runs.size(), 3u);
  EXPECT_EQ(parsed.runs[2].text, "two");
  EXPECT_EQ(parsed.runs[2].link, 1);
  ASSERT_TRUE(parsed.runs[2].size.has_value());
  EXPECT_EQ(*parsed.runs[2].size, 30.0f);
  EXPECT_EQ(parsed.PlainText(), "one and two");
}

// Hex forms, and the colour keywords of the CSS colour module.
TEST(UiRichTextTest, ColourValues) {
  // Short forms double each digit, so the alpha 8 in #0F08 is 0x88 = 136, while the 80 in
  // #00ff0080 is 128. Names ignore case, and "green" is the half-bright 128, not 255. Five digits
  // match none of the accepted lengths of 3, 4, 6 and 8.
  struct Case {
    const char* value;
    std::optional<Color> expected;
  } cases[] = {
      {"#fff", Color{1, 1, 1, 1}},
      {"#0F08", Color{0, 1, 0, 136 / 255.0f}},
      {"#DE09EF", kPurple},
      {"#00ff0080", Color{0, 1, 0, 128 / 255.0f}},
      {"yellow", kYellow},
      {"Cyan", kCyan},
      {"green", Color{0, 128 / 255.0f, 0, 1}},
      {"orange", Color{1, 165 / 255.0f, 0, 1}},
      {"grey", Color{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
      {"darkblue", Color{0, 0, 139 / 255.0f, 1}},
      {"#12345", std::nullopt},
      {"#", std::nullopt},
      {"", std::nullopt},
      {"transparent-ish", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ExpectColor(ParseColorValue(c.value), c.expected);
  }
}

}  // namespace
