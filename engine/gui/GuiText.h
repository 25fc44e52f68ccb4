#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/GuiStyle.h"
#include "engine/ui/TextLayout.h"

namespace engine::gui {

// A stretch of one line in one colour and weight, placed for drawing: the
// top-left corner of its line box in GUI coordinates (y down).
struct GuiTextSegment {
  std::string text;
  Vector2 topLeft{0, 0};
  Color color;
  bool bold = false;
};

// The text laid out in the rectangle the way a style says (padding,
// alignment, wrapping, markup); colours before any tinting.
std::vector<GuiTextSegment> LayoutGuiText(std::string_view text, const GuiStyle& style, const Rect& rect);
// The settings the style's text is measured and laid out with.
ui::TextSettings GuiTextSettings(const GuiStyle& style);
ui::RichText GuiRichText(std::string_view text, const GuiStyle& style);

}  // namespace engine::gui
