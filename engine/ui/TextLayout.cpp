/*
 * Turns rich text into positioned glyphs in three passes: runs are decoded into items with scaled
 * advances, items are cut into lines, and each shown line is aligned and walked to give its glyphs
 * a pen position. Line height and ascent come from the regular face at the default size alone, so
 * a run with a larger size does not push lines apart. The measuring functions run the same layout
 * with other overflow settings, so they follow the same breaking rules. Without a regular face the
 * results are empty.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

namespace engine::ui {

namespace {

float Scale(const FontFace& face, float size, EFontSizing sizing) {
  return sizing == EFontSizing::EM ? face.ScaleForEm(size) : face.ScaleForPixelHeight(size);
}

// The em size in pixels of a glyph drawn at `size` under the sizing rule.
float EmPixels(const FontFace& face, float size, EFontSizing sizing) {
  if (sizing == EFontSizing::EM) return size;
  const float perUnitAtOneEm = face.ScaleForEm(1.0f);
  // The ratio of two scales is a size in ems: 0.02 for the pixel height over 0.001 for one em
  // gives 20 pixels. A face without a positive em scale falls back to `size`.
  return perUnitAtOneEm > 0 ? face.ScaleForPixelHeight(size) / perUnitAtOneEm : size;
}

struct Item {
  uint32_t cp;
  const FontFace* face;
  float size;
  float advance;  // including kerning with the item before it
  Color color;
  bool ownColor;
  int link;
};

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0xA0; }

// Turns runs into glyph items; a line feed becomes a '\n' item of no width.
std::vector<Item> Itemise(const RichText& text, const TextSettings& s) {
  std::vector<Item> items;
  const FontFace* prevFace = nullptr;
  int prevGlyph = -1;
  float prevScale = 0;
  for (const RichTextRun& run : text.runs) {
    const FontFace* face = (run.bold && s.bold) ? s.bold : s.regular;
    const float size = run.size.value_or(s.fontSize);
    const float scale = Scale(*face, size, s.sizing);
    const Color color = run.color.value_or(s.color);
    const bool ownColor = run.color.has_value();
    for (size_t i = 0; i < run.text.size();) {
      uint32_t cp = DecodeUtf8(run.text, i);
      // Leaves prevGlyph alone, so the glyphs on either side of a carriage return still form a
      // kerning pair.
      if (cp == '\r') continue;
      if (cp == '\n') {
        items.push_back({cp, face, size, 0, color, ownColor, run.link});
        // The next glyph starts a line, so it must not be kerned against the last one of this
        // line.
        prevGlyph = -1;
        continue;
      }
      // Replaced before the glyph lookup, so a tab is exactly as wide as a space; there are no tab
      // stops.
      if (cp == '\t') cp = ' ';
      const int glyph = face->GlyphIndex(cp);
      float advance = static_cast<float>(face->AdvanceUnits(glyph)) * scale;
      // Kerning units only make sense within one face at one scale, so a change of weight or size
      // between runs breaks the pair.
      if (s.kerning && prevGlyph >= 0 && prevFace == face && prevScale == scale)
        advance += static_cast<float>(face->KerningUnits(prevGlyph, glyph)) * scale;
      items.push_back({cp, face, size, advance, color, ownColor, run.link});
      prevFace = face;
      prevGlyph = glyph;
      prevScale = scale;
    }
  }
  return items;
}

// Trailing spaces stay in the item range and still become glyphs, but they do not count in the
// width, so right-aligned text ends at its last visible item.
struct Line {
  size_t begin, end;  // items [begin, end)
  float width;        // without trailing spaces
};

// Greedy breaking: on overflow the line is cut after its last space, or before the current item if
// it has none, and the carried-over items are measured again. With items 10 wide and maxWidth 50,
// "ab cdef" reaches 50 at d; e would make 60, so the cut falls at index 3 and the widths are 20
// and 40.
std::vector<Line> BreakLines(const std::vector<Item>& items, bool wrap, float maxWidth) {
  std::vector<Line> lines;
  size_t begin = 0;
  auto widthOf = [&](size_t b, size_t e) {
    while (e > b && IsSpace(items[e - 1].cp)) --e;
    float w = 0;
    for (size_t k = b; k < e; ++k) w += items[k].advance;
    return w;
  };
  size_t k = 0;
  float width = 0;
  size_t lastBreak = 0;  // index after the last space of this line, 0: none
  while (k < items.size()) {
    const Item& it = items[k];
    if (it.cp == '\n') {
      lines.push_back({begin, k, widthOf(begin, k)});
      begin = k + 1;
      k = begin;
      width = 0;
      lastBreak = 0;
      continue;
    }
    // A space never overflows; it hangs past the edge. `k > begin` leaves at least one item on
    // each wrapped line, without which a glyph wider than maxWidth would loop forever. The small
    // tolerance absorbs rounding when text fits exactly.
    const bool overflows = wrap && !IsSpace(it.cp) && width + it.advance > maxWidth + 1e-3f && k > begin;
    if (overflows) {
      const size_t cut = lastBreak > begin ? lastBreak : k;
      lines.push_back({begin, cut, widthOf(begin, cut)});
      begin = cut;
      k = begin;
      width = 0;
      lastBreak = 0;
      continue;
    }
    width += it.advance;
    if (IsSpace(it.cp)) lastBreak = k + 1;
    ++k;
  }
  // Pushed even when empty, so empty text has one line and "a\n" has two.
  lines.push_back({begin, items.size(), widthOf(begin, items.size())});
  return lines;
}

struct Metrics {
  float ascent, lineHeight;
};

Metrics LineMetrics(const TextSettings& s) {
  const FontFace& f = *s.regular;
  const float scale = Scale(f, s.fontSize, s.sizing);
  const float ascent = static_cast<float>(f.ascent()) * scale;
  // Subtracting the descent adds it only if the face reports it as negative: 800 - (-200) + 0
  // gives 1000 units.
  const float height = static_cast<float>(f.ascent() - f.descent() + f.lineGap()) * scale;
  return {ascent, height * s.lineSpacing};
}

}  // namespace

TextLayoutResult LayoutText(const RichText& text, const TextSettings& s, const Rect& rect) {
  TextLayoutResult out;
  if (!s.regular) return out;
  const std::vector<Item> items = Itemise(text, s);
  const bool wrap = s.horizontalOverflow == EHorizontalWrapMode::WRAP;
  const std::vector<Line> lines = BreakLines(items, wrap, rect.width);
  const Metrics m = LineMetrics(s);
  out.lineHeight = m.lineHeight;

  size_t shown = lines.size();
  if (s.verticalOverflow == EVerticalWrapMode::TRUNCATE && m.lineHeight > 0) {
    // Only whole lines are shown: a height of 50 with lines of 20 shows 2. The clamp below keeps a
    // negative height from being cast to an unsigned count.
    const float fit = std::floor((rect.height + 1e-3f) / m.lineHeight);
    shown = std::min(shown, static_cast<size_t>(std::max(0.0f, fit)));
  }
  out.lineCount = static_cast<int>(shown);
  float widest = 0;
  for (size_t l = 0; l < shown; ++l) widest = std::max(widest, lines[l].width);
  out.size = {widest, static_cast<float>(shown) * m.lineHeight};

  // With y growing upwards, the text hangs below the top edge by its share of the free height: 40
  // of text centred in 0 to 100 starts at 100 - 60 * 0.5 = 70. Text taller than the rectangle
  // makes the free height negative, so a middle anchor spills equally at both ends.
  const float top = RectYMax(rect) - (rect.height - out.size.y) * AnchorVerticalFraction(s.alignment);
  const float hFrac = AnchorHorizontalFraction(s.alignment);
  for (size_t l = 0; l < shown; ++l) {
    const Line& line = lines[l];
    out.lineWidths.push_back(line.width);
    float x = rect.x + (rect.width - line.width) * hFrac;
    const float baseline = top - m.ascent - static_cast<float>(l) * m.lineHeight;
    for (size_t k = line.begin; k < line.end; ++k) {
      const Item& it = items[k];
      if (it.cp == '\n') continue;
      const float emPixels = EmPixels(*it.face, it.size, s.sizing);
      out.glyphs.push_back(
          {it.cp, it.face, emPixels, {x, baseline}, it.advance, it.color, it.ownColor, it.link, static_cast<int>(l)});
      x += it.advance;
    }
  }
  return out;
}

Vector2 MeasureText(const RichText& text, const TextSettings& s) {
  if (!s.regular) return {0, 0};
  TextSettings unwrapped = s;
  unwrapped.horizontalOverflow = EHorizontalWrapMode::OVERFLOW;
  unwrapped.verticalOverflow = EVerticalWrapMode::OVERFLOW;
  // With both overflows on, the size does not depend on the rectangle, so an empty one will do.
  return LayoutText(text, unwrapped, Rect{0, 0, 0, 0}).size;
}

float MeasureWrappedHeight(const RichText& text, const TextSettings& s, float width) {
  if (!s.regular) return 0;
  TextSettings wrapped = s;
  wrapped.horizontalOverflow = EHorizontalWrapMode::WRAP;
  // The rectangle passed below has no height, so truncation would drop the lines.
  wrapped.verticalOverflow = EVerticalWrapMode::OVERFLOW;
  return LayoutText(text, wrapped, Rect{0, 0, width, 0}).size.y;
}

}  // namespace engine::ui
