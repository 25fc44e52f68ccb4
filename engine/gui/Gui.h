#pragma once

#include <string_view>

#include "engine/gui/GuiStyle.h"

namespace engine::gui {

enum class EEventType { LAYOUT, REPAINT };

// The GUI event being handled. The GUI runs one pass per frame, of the
// repaint kind, in which controls both draw and report presses.
class GuiEvent {
 public:
  static EEventType type();
  static bool isRepaint() { return type() == EEventType::REPAINT; }
};

// Immediate-mode controls in pixel rectangles (x, y from the top-left
// corner of the screen, or of the enclosing scroll view's content). Call
// them from OnGUI handlers; outside a GUI pass they do nothing.
class GUI {
 public:
  static void Box(const Rect& position, std::string_view text, const GuiStyle* style = nullptr);
  static void Label(const Rect& position, std::string_view text, const GuiStyle* style = nullptr);
  // True in the pass in which the button was pressed; never while the GUI is disabled.
  static bool Button(const Rect& position, std::string_view text, const GuiStyle* style = nullptr);

  // A view of `viewRect`-sized content through `position`; controls until
  // EndScrollView are placed in content coordinates (viewRect's corner at
  // the view's corner when not scrolled). Returns the scroll offset to keep.
  static Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect);
  static void EndScrollView();

  static bool enabled();
  static void SetEnabled(bool enabled);
  static Color color();
  static void SetColor(const Color& color);
  static Color backgroundColor();
  static void SetBackgroundColor(const Color& color);
  static Color contentColor();
  static void SetContentColor(const Color& color);

  // The styles the controls use when none is given.
  static GuiSkin& skin();
  static void SetSkin(const GuiSkin& skin);
};

// Controls placed one below another inside an area or a layout scroll view.
class GUILayout {
 public:
  static void BeginArea(const Rect& screenRect);
  static void EndArea();
  // A scroll view filling the rest of the area; its content size is what
  // the controls inside it took in the previous pass.
  static Vector2 BeginScrollView(Vector2 scrollPosition);
  static void EndScrollView();
  // A label at the next place; a width or height below 0 takes the text's own.
  static void Label(std::string_view text, const GuiStyle* style = nullptr, float width = -1, float height = -1);
  static void Space(float pixels);
};

}  // namespace engine::gui
