/*
 * Implements the immediate-mode controls as a thin front end over one shared pass state. A control
 * turns its rectangle into absolute pixels using the innermost open group, then hands it to the
 * backend with the current colours and clip. Areas and scroll views push groups and their End
 * calls pop them. Layout controls also move a cursor down their group and record how far they
 * reached, which sizes the layout scroll views in the following pass. The GUI system must call
 * BeginPass before handlers run, ResetDrawState before each handler, and EndPass last.
 */
#include "engine/gui/Gui.h"

#include <algorithm>

#include "engine/core/StaticReset.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/UiRect.h"

namespace engine::gui {

namespace detail {

// A function-local static is built on first use, so code that runs during static initialisation
// can reach it too.
PassState& Pass() {
  static PassState state;
  return state;
}

void BeginPass(IGuiBackend* backend, Vector2 screenSize) {
  PassState& p = Pass();
  p.active = true;
  p.backend = backend;
  p.screen = screenSize;
  // Ids count buttons and scroll views in call order. Restarting at 1 gives a control the same id
  // as in the last pass as long as the same calls come before it, and the backend relies on that
  // to recognise it.
  p.nextId = 1;
  p.layoutContentBefore = std::move(p.layoutContentNow);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly before new sizes
  // are added.
  p.layoutContentNow.clear();
  ResetDrawState();
}

void EndPass() {
  PassState& p = Pass();
  p.active = false;
  // This drops groups without telling the backend. ResetDrawState has to run first so that open
  // scroll views are closed there as well.
  p.groups.clear();
}

void ResetDrawState() {
  PassState& p = Pass();
  p.draw = GuiDrawState{};
  // Groups left open by a handler close with it.
  while (!p.groups.empty()) {
    // Closing goes from the innermost group outwards, matching the nesting of the backend's own
    // scroll regions. Plain areas have no backend counterpart and are just popped.
    if (p.groups.back().scroll && p.backend) p.backend->EndScrollView();
    p.groups.pop_back();
  }
}

void ResetAll() {
  PassState& p = Pass();
  // Unlike the per-handler reset, this also puts back the default skin and forgets the remembered
  // content sizes.
  p = PassState{};
}

}  // namespace detail

ENGINE_STATIC_RESET("gui.Pass", [] { detail::ResetAll(); });

namespace {

using detail::Group;
using detail::Pass;
using detail::PassState;

bool Active() {
  const PassState& p = Pass();
  return p.active && p.backend;
}

// Groups store absolute origins, so the top of the stack is enough and no parents need to be
// summed.
Vector2 Origin() {
  const PassState& p = Pass();
  return p.groups.empty() ? Vector2(0, 0) : p.groups.back().origin;
}

// A group's clip was already cut by its parent's when it was pushed; without a group the whole
// screen is visible.
Rect Clip() {
  const PassState& p = Pass();
  return p.groups.empty() ? Rect{0, 0, p.screen.x, p.screen.y} : p.groups.back().clip;
}

Rect Absolute(const Rect& r) {
  const Vector2 o = Origin();
  return Rect{r.x + o.x, r.y + o.y, r.width, r.height};
}

// The innermost layout group; a full-screen one is opened when there is none.
Group& LayoutGroup() {
  PassState& p = Pass();
  // Inside a plain GUI scroll view the top group is not a layout one, so a new group is stacked on
  // it that takes over its origin and clip. The returned reference points into the vector and is
  // invalid after the next push.
  if (p.groups.empty() || !p.groups.back().layout) {
    Group g;
    g.origin = Origin();
    g.clip = Clip();
    g.layout = true;
    g.outer = Rect{0, 0, p.screen.x, p.screen.y};
    p.groups.push_back(g);
  }
  return p.groups.back();
}

// Moves the cursor down and widens the extent. Two items of 100x20 and 60x20 from (0, 0) leave the
// cursor at y 40 and the extent at (100, 40).
void Advance(Group& g, Vector2 size) {
  g.extent.x = std::max(g.extent.x, g.cursor.x + size.x);
  g.cursor.y += size.y;
  g.extent.y = std::max(g.extent.y, g.cursor.y);
}


}  // namespace

EEventType GuiEvent::type() { return EEventType::REPAINT; }

void GUI::Box(const Rect& position, std::string_view text, const GuiStyle* style) {
  if (!Active()) return;
  PassState& p = Pass();
  p.backend->Box(Absolute(position), text, style ? *style : p.skin.box, p.draw, Clip());
}

void GUI::Label(const Rect& position, std::string_view text, const GuiStyle* style) {
  if (!Active()) return;
  PassState& p = Pass();
  p.backend->Label(Absolute(position), text, style ? *style : p.skin.label, p.draw, Clip());
}

bool GUI::Button(const Rect& position, std::string_view text, const GuiStyle* style) {
  if (!Active()) return false;
  PassState& p = Pass();
  const bool pressed =
      p.backend->Button(Absolute(position), text, style ? *style : p.skin.button, p.draw, Clip(), p.nextId++);
  // The id is used up even when the GUI is disabled, so toggling the enabled flag does not shift
  // the ids of later controls.
  return pressed && p.draw.enabled;
}

Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect) {
  if (!Active()) return scrollPosition;
  PassState& p = Pass();
  const Rect outer = Absolute(position);
  const Vector2 content(viewRect.width, viewRect.height);
  Vector2 scroll = scrollPosition;
  p.backend->BeginScrollView(outer, content, scroll, p.draw, Clip(), p.nextId++);  // the backend keeps it in range
  Group g;
  // Maps content coordinates to the screen. With the view at (10, 20), a scroll of (0, 30) and
  // viewRect at (0, 0), content point (0, 50) lands at (10, 40).
  g.origin = Vector2(outer.x, outer.y) - scroll - Vector2(viewRect.x, viewRect.y);
  g.clip = ui::RectIntersect(Clip(), outer);
  g.scroll = true;
  g.outer = position;
  p.groups.push_back(g);
  return scroll;
}

void GUI::EndScrollView() {
  if (!Active()) return;
  PassState& p = Pass();
  // Requiring a scroll group without layout keeps this from closing a view opened by
  // GUILayout::BeginScrollView.
  if (p.groups.empty() || !p.groups.back().scroll || p.groups.back().layout) return;  // unbalanced: ignored
  p.groups.pop_back();
  p.backend->EndScrollView();
}

bool GUI::enabled() { return Pass().draw.enabled; }
void GUI::SetEnabled(bool enabled) { Pass().draw.enabled = enabled; }
Color GUI::color() { return Pass().draw.color; }
void GUI::SetColor(const Color& color) { Pass().draw.color = color; }
Color GUI::backgroundColor() { return Pass().draw.backgroundColor; }
void GUI::SetBackgroundColor(const Color& color) { Pass().draw.backgroundColor = color; }
Color GUI::contentColor() { return Pass().draw.contentColor; }
void GUI::SetContentColor(const Color& color) { Pass().draw.contentColor = color; }
// Gives direct access to the shared skin. Edits last across handlers and passes, because the
// draw-state reset leaves the skin alone.
GuiSkin& GUI::skin() { return Pass().skin; }
void GUI::SetSkin(const GuiSkin& skin) { Pass().skin = skin; }

// ---- GUILayout ----

void GUILayout::BeginArea(const Rect& screenRect) {
  if (!Active()) return;
  PassState& p = Pass();
  Group g;
  g.origin = Origin() + Vector2(screenRect.x, screenRect.y);
  // Origin and clip are both worked out from the enclosing group, so they must be read before the
  // new group is pushed.
  g.clip = ui::RectIntersect(Clip(), Absolute(screenRect));
  g.layout = true;
  g.outer = screenRect;
  p.groups.push_back(g);
}

void GUILayout::EndArea() {
  if (!Active()) return;
  PassState& p = Pass();
  if (p.groups.empty() || !p.groups.back().layout || p.groups.back().scroll) return;
  p.groups.pop_back();
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition) {
  if (!Active()) return scrollPosition;
  PassState& p = Pass();
  Group& parent = LayoutGroup();
  // The view takes what is left below and right of the cursor: in an area 300 high with the cursor
  // at y 40 it is 260 high. Nothing left gives 0, not a negative size.
  const Rect view{parent.cursor.x, parent.cursor.y, std::max(0.0f, parent.outer.width - parent.cursor.x),
                  std::max(0.0f, parent.outer.height - parent.cursor.y)};
  const Rect outer{parent.origin.x + view.x, parent.origin.y + view.y, view.width, view.height};
  const Rect clip = ui::RectIntersect(parent.clip, outer);
  const int index = static_cast<int>(p.layoutContentNow.size());
  // The slot is reserved at opening, so nested views are numbered in opening order and find their
  // own size next pass. A view with no earlier entry starts with content size (0, 0).
  p.layoutContentNow.emplace_back(0, 0);
  const Vector2 content = static_cast<size_t>(index) < p.layoutContentBefore.size()
                              ? p.layoutContentBefore[static_cast<size_t>(index)]
                              : Vector2(0, 0);
  Vector2 scroll = scrollPosition;
  p.backend->BeginScrollView(outer, content, scroll, p.draw, parent.clip, p.nextId++);
  Group g;
  g.origin = Vector2(outer.x, outer.y) - scroll;
  g.clip = clip;
  g.layout = true;
  g.scroll = true;
  g.outer = Rect{0, 0, view.width, view.height};
  g.layoutScrollIndex = index;
  p.groups.push_back(g);
  return scroll;
}

void GUILayout::EndScrollView() {
  if (!Active()) return;
  PassState& p = Pass();
  if (p.groups.empty() || !p.groups.back().layout || !p.groups.back().scroll) return;
  // Copied because popping destroys the group while its extent and size are still needed.
  const Group g = p.groups.back();
  p.groups.pop_back();
  if (g.layoutScrollIndex >= 0) p.layoutContentNow[static_cast<size_t>(g.layoutScrollIndex)] = g.extent;
  p.backend->EndScrollView();
  // The parent moves on by the visible size of the view, not by the size of its content.
  if (!p.groups.empty() && p.groups.back().layout) Advance(p.groups.back(), {g.outer.width, g.outer.height});
}

void GUILayout::Label(std::string_view text, const GuiStyle* style, float width, float height) {
  if (!Active()) return;
  PassState& p = Pass();
  const GuiStyle& s = style ? *style : p.skin.label;
  Group& g = LayoutGroup();
  Vector2 size(width, height);
  if (size.x < 0) size.x = s.CalcSize(text).x;
  // The width must be settled first, since a wrapped height depends on it. With wrapping and a
  // given width of 100, the text may take several lines and the label grows to fit them.
  if (size.y < 0) size.y = s.wordWrap ? s.CalcHeight(text, size.x) : s.CalcSize(text).y;
  const Rect rect{g.origin.x + g.cursor.x, g.origin.y + g.cursor.y, size.x, size.y};
  p.backend->Label(rect, text, s, p.draw, g.clip);
  Advance(g, size);
}

void GUILayout::Space(float pixels) {
  if (!Active()) return;
  Group& g = LayoutGroup();
  // Negative space counts as 0, so the cursor cannot move back over earlier controls.
  Advance(g, {0, std::max(0.0f, pixels)});
}

}  // namespace engine::gui
