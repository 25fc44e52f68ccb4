/*
 * Measures text for a style by building the same settings and runs that drawing uses and adding
 * the padding around the result, and supplies the built-in look of labels, boxes and buttons.
 */
#include "engine/gui/GuiStyle.h"

#include "engine/gui/GuiText.h"

namespace engine::gui {

Vector2 GuiStyle::CalcSize(std::string_view text) const {
  const Vector2 size = ui::MeasureText(GuiRichText(text, *this), GuiTextSettings(*this));
  // With the default label's padding of 2 on each side, text measuring 50x15 needs 54x19.
  return {size.x + padding.left + padding.right, size.y + padding.top + padding.bottom};
}

float GuiStyle::CalcHeight(std::string_view text, float width) const {
  // Padding comes off the width before wrapping and goes back onto the height: a default label 100
  // wide wraps its text at 96.
  const float inner = width - padding.left - padding.right;
  const ui::TextSettings settings = GuiTextSettings(*this);
  const ui::RichText rich = GuiRichText(text, *this);
  const float h = wordWrap ? ui::MeasureWrappedHeight(rich, settings, inner) : ui::MeasureText(rich, settings).y;
  return h + padding.top + padding.bottom;
}

GuiSkin GuiSkin::Default() {
  GuiSkin skin;
  skin.label.name = "label";
  skin.label.padding = {2, 2, 2, 2};
  skin.label.wordWrap = true;
  skin.box.name = "box";
  skin.box.alignment = ETextAnchor::UPPER_CENTER;
  skin.box.padding = {4, 4, 4, 4};
  skin.box.normal.hasBackground = true;
  skin.box.normal.background = Color{0.1f, 0.1f, 0.1f, 0.7f};
  skin.button.name = "button";
  skin.button.alignment = ETextAnchor::MIDDLE_CENTER;
  skin.button.padding = {6, 6, 3, 3};
  skin.button.normal.hasBackground = true;
  skin.button.normal.background = Color{0.26f, 0.26f, 0.30f, 1.0f};
  return skin;
}

}  // namespace engine::gui
