/*
 * Turns a string into positioned glyphs and then into textured quads, in lazy stages. The string
 * is parsed into runs, the runs are laid out for a rectangle, and PopulateMesh draws the laid-out
 * glyphs from font atlases. The parse and the layout are cached in mutable members, so const
 * queries such as link hit tests share the work with drawing. Setters that accept a value drop the
 * stale caches and mark the mesh dirty; the next query or draw rebuilds them.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"

ENGINE_REGISTER_TYPE(engine::ui::Text) {
  t.Property("text", &Text::text, &Text::SetText);
  t.Property("font", &Text::font, &Text::SetFont);
  t.Property("fontSize", &Text::fontSize, &Text::SetFontSize);
  t.Property("fontStyle", &Text::fontStyle, &Text::SetFontStyle);
  t.Property("alignment", &Text::alignment, &Text::SetAlignment);
  t.Property("supportRichText", &Text::supportRichText, &Text::SetSupportRichText);
  t.Property("horizontalOverflow", &Text::horizontalOverflow, &Text::SetHorizontalOverflow);
  t.Property("verticalOverflow", &Text::verticalOverflow, &Text::SetVerticalOverflow);
  t.Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing);
}
ENGINE_REGISTER_ENUM(engine::ui::EFontStyle, {{"NORMAL", engine::ui::EFontStyle::NORMAL}, {"BOLD", engine::ui::EFontStyle::BOLD}});
ENGINE_REGISTER_ENUM(engine::ui::ETextAnchor, {{"UPPER_LEFT", engine::ui::ETextAnchor::UPPER_LEFT},
                                              {"UPPER_CENTER", engine::ui::ETextAnchor::UPPER_CENTER},
                                              {"UPPER_RIGHT", engine::ui::ETextAnchor::UPPER_RIGHT},
                                              {"MIDDLE_LEFT", engine::ui::ETextAnchor::MIDDLE_LEFT},
                                              {"MIDDLE_CENTER", engine::ui::ETextAnchor::MIDDLE_CENTER},
                                              {"MIDDLE_RIGHT", engine::ui::ETextAnchor::MIDDLE_RIGHT},
                                              {"LOWER_LEFT", engine::ui::ETextAnchor::LOWER_LEFT},
                                              {"LOWER_CENTER", engine::ui::ETextAnchor::LOWER_CENTER},
                                              {"LOWER_RIGHT", engine::ui::ETextAnchor::LOWER_RIGHT}});
ENGINE_REGISTER_ENUM(engine::ui::EHorizontalWrapMode, {{"WRAP", engine::ui::EHorizontalWrapMode::WRAP},
                                                      {"OVERFLOW", engine::ui::EHorizontalWrapMode::OVERFLOW}});
ENGINE_REGISTER_ENUM(engine::ui::EVerticalWrapMode, {{"TRUNCATE", engine::ui::EVerticalWrapMode::TRUNCATE},
                                                    {"OVERFLOW", engine::ui::EVerticalWrapMode::OVERFLOW}});

namespace engine::ui {

namespace {
bool Positive(float v) { return std::isfinite(v) && v > 0; }
// Drawn for a character the atlas does not hold.
constexpr uint32_t REPLACEMENT_GLYPH = '?';
}  // namespace

// Drops the layout but keeps the parsed runs, since font, size and alignment do not affect
// parsing. Setters that change how the string is parsed must also clear _parsedValid.
void Text::Invalidate() {
  _layoutValid = false;
  SetMeshDirty();
}

void Text::SetText(std::string text) {
  // Assigning the same string every frame costs no new parse, layout or mesh.
  if (text == _text) return;
  _text = std::move(text);
  _parsedValid = false;
  Invalidate();
}

void Text::SetFont(std::string family) {
  _font = std::move(family);
  Invalidate();
}

void Text::SetFontSize(float size) {
  // Zero, negative, infinite and NaN sizes are ignored and the previous size stays.
  if (!Positive(size)) return;
  _fontSize = size;
  Invalidate();
}

void Text::SetFontStyle(EFontStyle style) {
  _fontStyle = style;
  Invalidate();
}

void Text::SetAlignment(ETextAnchor alignment) {
  _alignment = alignment;
  Invalidate();
}

void Text::SetSupportRichText(bool value) {
  _supportRichText = value;
  // The same string gives different runs with markup on and off, so the parse has to go as well as
  // the layout.
  _parsedValid = false;
  Invalidate();
}

void Text::SetHorizontalOverflow(EHorizontalWrapMode mode) {
  _horizontalOverflow = mode;
  Invalidate();
}

void Text::SetVerticalOverflow(EVerticalWrapMode mode) {
  _verticalOverflow = mode;
  Invalidate();
}

void Text::SetLineSpacing(float spacing) {
  // Only infinities and NaN are refused here; zero and negative spacing are stored.
  if (!std::isfinite(spacing)) return;
  _lineSpacing = spacing;
  Invalidate();
}

// Parses on first use after a change. The reference points at the cached member, so its contents
// are replaced by the next parse.
const RichText& Text::richText() const {
  if (!_parsedValid) {
    if (_supportRichText) {
      _parsed = ParseRichText(_text);
    } else {
      _parsed = RichText{};
      if (!_text.empty()) _parsed.runs.push_back(RichTextRun{_text});
    }
    _parsedValid = true;
  }
  return _parsed;
}

// Gathers the inputs for both layout and measuring, so that the preferred sizes use the same faces
// and spacing as the drawn text. With the BOLD style, the regular and bold faces are requested
// with the same arguments.
TextSettings Text::Settings() const {
  TextSettings s;
  const bool bold = _fontStyle == EFontStyle::BOLD;
  s.regular = FontLibrary::Face(_font, bold);
  s.bold = FontLibrary::Face(_font, true);
  s.fontSize = _fontSize;
  s.lineSpacing = _lineSpacing;
  s.alignment = _alignment;
  s.horizontalOverflow = _horizontalOverflow;
  s.verticalOverflow = _verticalOverflow;
  s.color = color();
  return s;
}

// Keeps one layout, for the last rectangle asked for. A resize is noticed by comparing rectangles,
// so it needs no call to Invalidate, and a call with another rectangle overwrites the result
// earlier references point at.
const TextLayoutResult& Text::LayoutFor(const Rect& rect) const {
  if (!_layoutValid || !(rect == _layoutRect)) {
    _layout = LayoutText(richText(), Settings(), rect);
    _layoutRect = rect;
    _layoutValid = true;
  }
  return _layout;
}

const TextLayoutResult& Text::layout() const {
  RectTransform* rt = rectTransform();
  return LayoutFor(rt ? rt->rect() : Rect{});
}

float Text::preferredWidth() const { return MeasureText(richText(), Settings()).x; }

float Text::preferredHeight() const {
  const TextSettings s = Settings();
  // Without wrapping the width does not matter, so the plain measurement is enough. With wrapping
  // the height depends on the current rectangle's width, which must be up to date before this is
  // called.
  if (_horizontalOverflow == EHorizontalWrapMode::OVERFLOW) return MeasureText(richText(), s).y;
  RectTransform* rt = rectTransform();
  return MeasureWrappedHeight(richText(), s, rt ? rt->rect().width : 0.0f);
}

const std::string& Text::LinkId(int index) const {
  // Static because the function returns a reference, which must outlive the call when the index is
  // out of range, such as the -1 from FindIntersectingLink.
  static const std::string none;
  const RichText& r = richText();
  if (index < 0 || static_cast<size_t>(index) >= r.links.size()) return none;
  return r.links[static_cast<size_t>(index)];
}

int Text::FindIntersectingLink(Vector2 screenPoint, const Camera* /*camera*/) const {
  RectTransform* rt = rectTransform();
  if (!rt || richText().links.empty()) return -1;
  // Glyph pens are in the rectangle's local space, so the screen point is brought there once
  // instead of transforming each glyph.
  const Vector2 local = rt->localToScreen().Inverse().Apply(screenPoint);
  const TextLayoutResult& laid = layout();
  for (const PlacedGlyph& g : laid.glyphs) {
    if (g.link < 0) continue;
    // The hit box spans the full advance and the face's ascent to descent, not the visible
    // outline, so gaps within letters count. With a pen at y 100, a scaled ascent of 12 and a
    // scaled descent of -3, it runs from 97 up to 112.
    const float scale = g.face->ScaleForEm(g.fontSize);
    const float top = g.pen.y + static_cast<float>(g.face->ascent()) * scale;
    const float bottom = g.pen.y + static_cast<float>(g.face->descent()) * scale;
    // The right and top edges are excluded, so a point on the border between two adjoining glyphs
    // belongs to just one of them.
    if (local.x >= g.pen.x && local.x < g.pen.x + g.advance && local.y >= bottom && local.y < top) return g.link;
  }
  return -1;
}

void Text::PopulateMesh(UiMeshWriter& writer, const Rect& localRect) const {
  const TextLayoutResult& laid = LayoutFor(localRect);
  // Glyphs are baked at the size they take on screen so that scaled
  // canvases stay sharp.
  const float pixelScale = std::max(writer.toScreen().AxisScale().y, 1e-3f);
  const FontAtlas* atlas = nullptr;
  const FontFace* atlasFace = nullptr;
  float atlasEm = -1;
  for (const PlacedGlyph& g : laid.glyphs) {
    if (g.codepoint == ' ') continue;
    // Looks the atlas up again only when the face or size differs from the previous drawn glyph.
    // The starting size of -1 makes the first glyph do the lookup.
    if (g.face != atlasFace || g.fontSize != atlasEm) {
      atlas = FontLibrary::Atlas(g.face, g.fontSize * pixelScale);
      atlasFace = g.face;
      atlasEm = g.fontSize;
      if (atlas) writer.SetTexture(EUiTexture::FONT, atlas);
    }
    if (!atlas) continue;
    const FontAtlas::Glyph* q = atlas->Find(g.codepoint);
    // If the atlas lacks the replacement too, the glyph is skipped and the rest of the text is
    // still drawn.
    if (!q) q = atlas->Find(REPLACEMENT_GLYPH);
    if (!q) continue;
    // Converts atlas pixels back to local units, using the atlas's own em size. A size of 14 drawn
    // from a 28-pixel atlas gives 0.5, so a glyph 20 pixels wide takes 10 units.
    const float toLocal = g.fontSize / static_cast<float>(atlas->emPixels());
    // Glyph boxes count y downwards from the baseline while local y goes up, so y1 gives the
    // bottom edge and y0 the top. The texture coordinates below are swapped to match, with t1 at
    // the bottom.
    const Vector2 min(g.pen.x + q->x0 * toLocal, g.pen.y - q->y1 * toLocal);
    const Vector2 max(g.pen.x + q->x1 * toLocal, g.pen.y - q->y0 * toLocal);
    if (max.x <= min.x || max.y <= min.y) continue;
    // Markup colour wins over the label's own, which is read here and not from the cached layout.
    writer.AddQuad(min, max, {q->s0, q->t1}, {q->s1, q->t0}, g.ownColor ? g.color : color());
  }
}

}  // namespace engine::ui
