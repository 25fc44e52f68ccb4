#pragma once

#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"

namespace engine::gui {

using ui::EFontStyle;
using ui::ETextAnchor;

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const RectOffset&) const = default;
};

// Colours of a style in its normal state. A style without a background
// draws no fill; one with a background fills its rectangle with it
// (tinted by the GUI's background colour).
struct GuiStyleState {
  Color textColor = Color::White();
  bool hasBackground = false;
  Color background = Color::White();
  bool operator==(const GuiStyleState&) const = default;
};

// How the immediate-mode GUI draws a piece of text: font family, size in
// pixels (ascender to descender; 0 takes DEFAULT_FONT_SIZE), bold or not,
// alignment in the rectangle, wrapping, rich-text markup, colours and padding.
struct GuiStyle {
  static constexpr float DEFAULT_FONT_SIZE = 13;

  std::string name;
  std::string font = "DejaVuSans";
  float fontSize = 0;
  EFontStyle fontStyle = EFontStyle::NORMAL;
  ETextAnchor alignment = ETextAnchor::UPPER_LEFT;
  bool wordWrap = false;
  bool richText = false;
  GuiStyleState normal;
  RectOffset padding;

  float EffectiveFontSize() const { return fontSize > 0 ? fontSize : DEFAULT_FONT_SIZE; }
  // The size the text needs without wrapping, padding included.
  Vector2 CalcSize(std::string_view text) const;
  // The height the text needs wrapped at `width` (padding included).
  float CalcHeight(std::string_view text, float width) const;

  bool operator==(const GuiStyle&) const = default;
};

// The styles of the built-in controls and the scroll bar sizes.
struct GuiSkin {
  GuiStyle box;
  GuiStyle label;
  GuiStyle button;
  float verticalScrollbarWidth = 16;
  float horizontalScrollbarHeight = 16;

  static GuiSkin Default();
};

}  // namespace engine::gui
