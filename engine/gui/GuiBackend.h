#pragma once

#include <cstdint>
#include <string_view>

#include "engine/gui/GuiStyle.h"

namespace engine::gui {

// The GUI's colour and enabled state when a control is drawn. `color`
// tints everything, `backgroundColor` the fills, `contentColor` the text.
struct GuiDrawState {
  bool enabled = true;
  Color color = Color::White();
  Color backgroundColor = Color::White();
  Color contentColor = Color::White();
  bool operator==(const GuiDrawState&) const = default;
};

// What draws the immediate-mode GUI. Rectangles are absolute, in pixels
// from the top-left corner of the screen; `clip` is the visible part.
class IGuiBackend {
 public:
  virtual ~IGuiBackend() = default;

  virtual void BeginPass(Vector2 screenSize) = 0;
  virtual void EndPass() = 0;

  virtual void Box(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
                   const Rect& clip) = 0;
  virtual void Label(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
                     const Rect& clip) = 0;
  // True when the button was pressed (clicked and released on it).
  virtual bool Button(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
                      const Rect& clip, uint64_t id) = 0;
  // A scrolling region at `rect` over content of `contentSize`; `scroll`
  // comes in as the caller's offset and goes out as the offset to use,
  // within 0 .. content - view.
  virtual void BeginScrollView(const Rect& rect, Vector2 contentSize, Vector2& scroll, const GuiDrawState& state,
                               const Rect& clip, uint64_t id) = 0;
  virtual void EndScrollView() = 0;
};

}  // namespace engine::gui
