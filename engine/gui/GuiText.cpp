/*
 * Turns a GUI style and a string into what the text engine needs, and its laid-out glyphs back
 * into pieces that can be drawn. Measuring and drawing share the same settings and runs, so a size
 * computed for a text agrees with how it is later placed.
 */
#include "engine/gui/GuiText.h"

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

namespace engine::gui {

ui::TextSettings GuiTextSettings(const GuiStyle& style) {
  ui::TextSettings s;
  const bool bold = style.fontStyle == EFontStyle::BOLD;
  // For a bold style both faces are the same one, so LayoutGuiText marks all glyphs in that face
  // as bold.
  s.regular = ui::FontLibrary::Face(style.font, bold);
  s.bold = ui::FontLibrary::Face(style.font, true);
  s.fontSize = style.EffectiveFontSize();
  s.sizing = ui::EFontSizing::PIXEL_HEIGHT;
  s.kerning = false;
  s.alignment = style.alignment;
  s.horizontalOverflow = style.wordWrap ? ui::EHorizontalWrapMode::WRAP : ui::EHorizontalWrapMode::OVERFLOW;
  s.verticalOverflow = ui::EVerticalWrapMode::OVERFLOW;
  s.color = style.normal.textColor;
  return s;
}

ui::RichText GuiRichText(std::string_view text, const GuiStyle& style) {
  if (style.richText) return ui::ParseRichText(text);
  ui::RichText plain;
  if (!text.empty()) plain.runs.push_back(ui::RichTextRun{std::string(text)});
  return plain;
}

std::vector<GuiTextSegment> LayoutGuiText(std::string_view text, const GuiStyle& style, const Rect& rect) {
  std::vector<GuiTextSegment> out;
  const ui::TextSettings settings = GuiTextSettings(style);
  // Without a regular face there is no ascent to place lines by, so the result is empty.
  if (!settings.regular) return out;
  // Lay out in a y-up box of the inner size, then turn rows over.
  const float innerW = rect.width - style.padding.left - style.padding.right;
  const float innerH = rect.height - style.padding.top - style.padding.bottom;
  const ui::TextLayoutResult laid = ui::LayoutText(GuiRichText(text, style), settings, Rect{0, 0, innerW, innerH});
  const float ascent = static_cast<float>(settings.regular->ascent()) *
                       settings.regular->ScaleForPixelHeight(settings.fontSize);
  int line = -1;
  for (const ui::PlacedGlyph& g : laid.glyphs) {
    const bool bold = g.face == settings.bold;
    // A segment is positioned by its first glyph alone; the glyphs after it just extend its
    // string. A change of line, colour or weight therefore needs a new one.
    const bool startNew = out.empty() || g.line != line || !(out.back().color == g.color) || out.back().bold != bold;
    if (startNew) {
      GuiTextSegment seg;
      // Flips the baseline to y-down and goes up by the ascent to the top of the line. With rect.y
      // 100, top padding 4, innerH 20, pen.y 5 and ascent 12, the top is 100 + 4 + 15 - 12 = 107.
      seg.topLeft = {rect.x + style.padding.left + g.pen.x,
                     rect.y + style.padding.top + (innerH - g.pen.y) - ascent};
      seg.color = g.color;
      seg.bold = bold;
      out.push_back(seg);
      line = g.line;
    }
    ui::AppendUtf8(out.back().text, g.codepoint);
  }
  return out;
}

}  // namespace engine::gui
