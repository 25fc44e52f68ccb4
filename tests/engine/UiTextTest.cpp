// Text measuring and layout with the DejaVu fonts. Expected widths come
// from the fonts' own metrics tables (advance widths in font units, read
// with a separate table reader): DejaVu Sans has 2048 units per em, an
// ascender of 1901 and a descender of -483; each digit advances 1303 units.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace uitest {
namespace {

constexpr float kUnitsPerEm = 2048;
constexpr float kAscent = 1901, kDescent = -483;

class UiTextTest : public UiTest {
 protected:
  Text* MakeText(const std::string& text, float size, const Rect& r = {0, 0, 1000, 200}) {
    Canvas* canvas = MakeCanvas("Canvas");
    Text* label = MakeRect(canvas, "Label", r)->gameObject()->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    return label;
  }
};

TEST_F(UiTextTest, FontsAreFoundByFamily) {
  for (const char* family : {"DejaVuSans", "DejaVuSansMono", "Droid Sans Mono", "Arial"}) {
    SCOPED_TRACE(family);
    EXPECT_NE(FontLibrary::Face(family, false), nullptr);
    EXPECT_NE(FontLibrary::Face(family, true), nullptr);
  }
  EXPECT_NE(FontLibrary::PathOf("Droid Sans Mono", false).find("DejaVuSansMono.ttf"), std::string::npos);
  EXPECT_NE(FontLibrary::PathOf("", true).find("DejaVuSans-Bold.ttf"), std::string::npos);
}

TEST_F(UiTextTest, WidthsAndHeightsFollowTheFontMetrics) {
  struct Case {
    const char* text;
    EFontStyle style;
    const char* font;
    float size;
    float units;  // advance sum in font units
  } cases[] = {
      {"0123456789", EFontStyle::NORMAL, "DejaVuSans", 20, 13030},
      {"0123456789", EFontStyle::NORMAL, "DejaVuSans", 37, 13030},
      {"0123456789", EFontStyle::BOLD, "DejaVuSans", 20, 14250},
      {"Back", EFontStyle::NORMAL, "DejaVuSansMono", 16, 4932},
      {"2 0", EFontStyle::NORMAL, "DejaVuSans", 10, 1303 * 2 + 651},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Text* label = MakeText(c.text, c.size);
    label->SetFontStyle(c.style);
    label->SetFont(c.font);
    EXPECT_NEAR(label->preferredWidth(), c.units * c.size / kUnitsPerEm, 1e-3f);
    EXPECT_NEAR(label->preferredHeight(), (kAscent - kDescent) * c.size / kUnitsPerEm, 1e-3f);
  }
}

TEST_F(UiTextTest, MarkupTakesNoRoomAndBoldRunsUseTheBoldFace) {
  Text* plain = MakeText("0123456789", 20);
  Text* marked = MakeText("<color=#ff0000>01234</color><b>56789</b>", 20);
  const float boldDigit = 14250.0f / 10;
  EXPECT_NEAR(marked->preferredWidth(), (5 * 1303 + 5 * boldDigit) * 20 / kUnitsPerEm, 1e-3f);
  marked->SetSupportRichText(false);
  EXPECT_GT(marked->preferredWidth(), plain->preferredWidth() * 2);
}

TEST_F(UiTextTest, WrapsAtSpacesAndBreaksLongWords) {
  // Each digit is 1303 / 2048 * 20 = 12.72 pixels, a space 6.36.
  const float digit = 1303.0f * 20 / kUnitsPerEm;
  const float line = (kAscent - kDescent) * 20 / kUnitsPerEm;
  Text* label = MakeText("111 222 333", 20, {0, 0, digit * 7.5f, 300});
  const TextLayoutResult& laid = label->layout();
  ASSERT_EQ(laid.lineCount, 2);  // "111 222" fits in 7.5 digits, "333" goes below
  EXPECT_NEAR(laid.lineWidths[0], digit * 6 + 651.0f * 20 / kUnitsPerEm, 1e-3f);
  EXPECT_NEAR(label->preferredHeight(), 2 * line, 1e-3f);

  label->SetText("1234567890");  // one word wider than the line: broken inside
  EXPECT_EQ(label->layout().lineCount, 2);
  EXPECT_NEAR(label->layout().lineWidths[0], digit * 7, 1e-3f);

  label->SetText("a\nb\r\nc");  // line feeds break, carriage returns take no room
  EXPECT_EQ(label->layout().lineCount, 3);
  label->SetHorizontalOverflow(EHorizontalWrapMode::OVERFLOW);
  label->SetText("111 222 333");
  EXPECT_EQ(label->layout().lineCount, 1);
}

TEST_F(UiTextTest, AlignmentPlacesLinesInTheRectangle) {
  const float w = 13030.0f * 20 / kUnitsPerEm;  // "0123456789"
  const float line = (kAscent - kDescent) * 20 / kUnitsPerEm;
  const float ascent = kAscent * 20 / kUnitsPerEm;
  struct Case {
    ETextAnchor anchor;
    float firstPenX;  // from the rectangle's left edge
    float baselineFromTop;
  } cases[] = {
      {ETextAnchor::UPPER_LEFT, 0, ascent},
      {ETextAnchor::MIDDLE_CENTER, (300 - w) / 2, (100 - line) / 2 + ascent},
      {ETextAnchor::LOWER_RIGHT, 300 - w, 100 - line + ascent},
  };
  for (const Case& c : cases) {
    Text* label = MakeText("0123456789", 20, {0, 0, 300, 100});
    label->SetAlignment(c.anchor);
    const TextLayoutResult& laid = label->layout();
    ASSERT_FALSE(laid.glyphs.empty());
    const Rect r = label->rectTransform()->rect();
    EXPECT_NEAR(laid.glyphs.front().pen.x - r.x, c.firstPenX, 1e-3f);
    EXPECT_NEAR(RectYMax(r) - laid.glyphs.front().pen.y, c.baselineFromTop, 1e-3f);
  }
}

TEST_F(UiTextTest, LinksAreFoundUnderAScreenPoint) {
  Text* label = MakeText("go <link=\"https://example.org\">there</link> now", 20, {100, 100, 600, 50});
  label->SetAlignment(ETextAnchor::MIDDLE_LEFT);
  const float go = (1300.0f + 1253 + 651) * 20 / kUnitsPerEm;  // "go " in DejaVu Sans units ('g' 1300, 'o' 1253)
  EXPECT_EQ(label->FindIntersectingLink({100 + go + 3, 125}), 0);
  EXPECT_EQ(label->LinkId(0), "https://example.org");
  EXPECT_EQ(label->FindIntersectingLink({102, 125}), -1);   // on "go"
  EXPECT_EQ(label->FindIntersectingLink({100 + go + 3, 170}), -1);  // above the line
  EXPECT_EQ(label->LinkId(5), "");
}

TEST_F(UiTextTest, GlyphQuadsComeFromTheFontAtlas) {
  Text* label = MakeText("Hi", 24, {0, 0, 200, 40});
  label->SetColor(Color{0.2f, 0.4f, 0.6f, 1});
  UiDrawList list;
  UiLayout::Get().BuildDrawList(list);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].texture, EUiTexture::FONT);
  ASSERT_NE(list.commands[0].font, nullptr);
  EXPECT_EQ(list.commands[0].font->emPixels(), 24);
  EXPECT_EQ(list.QuadCount(), 2u);
  const Color c = UnpackColor(list.vertices[0].color);
  EXPECT_NEAR(c.b, 0.6f, 1.0f / 255);
  // Coverage was baked: the atlas is not empty where the glyphs are.
  const FontAtlas::Glyph* h = list.commands[0].font->Find('H');
  ASSERT_NE(h, nullptr);
  EXPECT_GT(h->x1 - h->x0, 5.0f);
}

}  // namespace
}  // namespace uitest
