#pragma once

#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

class FontFace;

enum class EHorizontalWrapMode { WRAP, OVERFLOW };
enum class EVerticalWrapMode { TRUNCATE, OVERFLOW };
enum class EFontSizing { EM, PIXEL_HEIGHT };

struct TextSettings {
  FontFace* regular = nullptr;
  FontFace* bold = nullptr;  // regular when null
  float fontSize = 14;
  // EM: the font size is the em square (UI labels); PIXEL_HEIGHT: it is
  // the ascender-to-descender height (the debug GUI).
  EFontSizing sizing = EFontSizing::EM;
  float lineSpacing = 1;
  // Pair kerning from the font; off where text must measure like a renderer
  // that does not kern (the debug GUI).
  bool kerning = true;
  ETextAnchor alignment = ETextAnchor::UPPER_LEFT;
  EHorizontalWrapMode horizontalOverflow = EHorizontalWrapMode::WRAP;
  EVerticalWrapMode verticalOverflow = EVerticalWrapMode::OVERFLOW;
  Color color = Color::White();
};

// One glyph placed in the label's local space (y up).
struct PlacedGlyph {
  uint32_t codepoint = 0;
  const FontFace* face = nullptr;
  float fontSize = 0;   // em pixels of this glyph
  Vector2 pen{0, 0};    // origin on the baseline
  float advance = 0;
  Color color;
  bool ownColor = false;  // the colour comes from markup, not the label
  int link = -1;
  int line = 0;
};

struct TextLayoutResult {
  std::vector<PlacedGlyph> glyphs;
  std::vector<float> lineWidths;
  float lineHeight = 0;
  int lineCount = 0;
  // Extent of the laid-out text: the widest line by the lines' height.
  Vector2 size{0, 0};
};

// Lays rich text out in `rect` (local space, y up): lines broken at line
// feeds (carriage returns take no room) and, when wrapping, at spaces, or
// inside a word that is longer than the line.
TextLayoutResult LayoutText(const RichText& text, const TextSettings& settings, const Rect& rect);

// The size the text needs without wrapping.
Vector2 MeasureText(const RichText& text, const TextSettings& settings);
// The height the text needs when wrapped at `width`.
float MeasureWrappedHeight(const RichText& text, const TextSettings& settings, float width);

}  // namespace engine::ui
