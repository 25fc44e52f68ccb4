#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextLayout.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class FontFace;

enum class EFontStyle { NORMAL, BOLD };

// A label: text in a font family at a size, with optional rich-text markup
// for colour, bold and links (see ParseRichText).
class Text : public Graphic {
  ENGINE_TYPE(Text, Graphic)

 public:
  static constexpr const char* DEFAULT_FONT = "DejaVuSans";

  const std::string& text() const { return _text; }
  void SetText(std::string text);
  const std::string& font() const { return _font; }
  void SetFont(std::string family);
  float fontSize() const { return _fontSize; }
  void SetFontSize(float size);
  EFontStyle fontStyle() const { return _fontStyle; }
  void SetFontStyle(EFontStyle style);
  ETextAnchor alignment() const { return _alignment; }
  void SetAlignment(ETextAnchor alignment);
  bool supportRichText() const { return _supportRichText; }
  void SetSupportRichText(bool value);
  EHorizontalWrapMode horizontalOverflow() const { return _horizontalOverflow; }
  void SetHorizontalOverflow(EHorizontalWrapMode mode);
  EVerticalWrapMode verticalOverflow() const { return _verticalOverflow; }
  void SetVerticalOverflow(EVerticalWrapMode mode);
  float lineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float spacing);

  // The parsed text (plain text as one run when rich text is off).
  const RichText& richText() const;
  // The width the text needs on one line per paragraph, and the height it
  // needs at the current width.
  float preferredWidth() const;
  float preferredHeight() const;
  // The text laid out in the current rectangle.
  const TextLayoutResult& layout() const;

  // The link under a screen point, -1 when none. The camera is the canvas's
  // when given, for parity with camera-space canvases (the canvas covers the
  // screen either way, so it does not change the answer).
  int FindIntersectingLink(Vector2 screenPoint, const Camera* camera = nullptr) const;
  const std::string& LinkId(int index) const;

  void PopulateMesh(UiMeshWriter& writer, const Rect& localRect) const override;

 private:
  TextSettings Settings() const;
  const TextLayoutResult& LayoutFor(const Rect& rect) const;
  void Invalidate();

  std::string _text;
  std::string _font = DEFAULT_FONT;
  float _fontSize = 14;
  EFontStyle _fontStyle = EFontStyle::NORMAL;
  ETextAnchor _alignment = ETextAnchor::UPPER_LEFT;
  bool _supportRichText = true;
  EHorizontalWrapMode _horizontalOverflow = EHorizontalWrapMode::WRAP;
  EVerticalWrapMode _verticalOverflow = EVerticalWrapMode::OVERFLOW;
  float _lineSpacing = 1;

  mutable bool _parsedValid = false;
  mutable RichText _parsed;
  mutable bool _layoutValid = false;
  mutable Rect _layoutRect;
  mutable TextLayoutResult _layout;
};

}  // namespace engine::ui
