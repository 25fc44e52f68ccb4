/*
 * Each pass gathers its calls into one list, which replaces the finished list when the pass ends;
 * queries read the finished list, so calls of a running pass don't show in them. Clicks and
 * scrolls are queued beforehand, take effect as the pass reaches the matching button or scroll
 * view, and are dropped at its end.
 */
#include "engine/gui/RecordingGuiBackend.h"

#include "engine/ui/UiRect.h"

namespace engine::gui {

void RecordingGuiBackend::BeginPass(Vector2 screenSize) {
  _current.clear();
  _screen = screenSize;
  _clickTaken = false;
  _scrollIndex = 0;
}

// Pointers handed out by Find and FindFirst point into the list replaced here, so don't keep them
// past this call.
void RecordingGuiBackend::EndPass() {
  _last = std::move(_current);
  _current.clear();
  _click.reset();  // a click lasts one pass, taken or not
  _scrolls.clear();
  ++_passes;
}

void RecordingGuiBackend::Box(const Rect& rect, std::string_view text, const GuiStyle& style,
                              const GuiDrawState& state, const Rect& clip) {
  _current.push_back({EGuiCall::BOX, rect, std::string(text), style, state, clip});
}

void RecordingGuiBackend::Label(const Rect& rect, std::string_view text, const GuiStyle& style,
                                const GuiDrawState& state, const Rect& clip) {
  _current.push_back({EGuiCall::LABEL, rect, std::string(text), style, state, clip});
}

bool RecordingGuiBackend::Button(const Rect& rect, std::string_view text, const GuiStyle& style,
                                 const GuiDrawState& state, const Rect& clip, uint64_t /*id*/) {
  bool pressed = false;
  // A disabled button, or one clipped at the point, leaves the click untaken, so a later button
  // there can still get it.
  if (_click && !_clickTaken && state.enabled && ui::RectContains(rect, *_click) && ui::RectContains(clip, *_click)) {
    pressed = true;
    _clickTaken = true;
  }
  GuiCall call{EGuiCall::BUTTON, rect, std::string(text), style, state, clip};
  call.pressed = pressed;
  _current.push_back(call);
  return pressed;
}

void RecordingGuiBackend::BeginScrollView(const Rect& rect, Vector2 contentSize, Vector2& scroll,
                                          const GuiDrawState& state, const Rect& clip, uint64_t /*id*/) {
  // The loop runs to the end, so the last of several offsets queued for one index wins.
  for (const auto& [index, offset] : _scrolls)
    if (index == _scrollIndex) scroll = offset;
  ++_scrollIndex;
  GuiCall call{EGuiCall::BEGIN_SCROLL_VIEW, rect, "", GuiStyle{}, state, clip};
  call.contentSize = contentSize;
  // Content 500 high in a view 200 high scrolls from 0 to 300; content smaller than the view has a
  // limit of 0 and stays at the top.
  call.scroll = glm::clamp(scroll, Vector2(0, 0), glm::max(contentSize - Vector2(rect.width, rect.height), Vector2(0, 0)));
  scroll = call.scroll;
  _current.push_back(call);
}

void RecordingGuiBackend::EndScrollView() {
  GuiCall call;
  call.kind = EGuiCall::END_SCROLL_VIEW;
  _current.push_back(call);
}

std::vector<const GuiCall*> RecordingGuiBackend::Find(EGuiCall kind, std::string_view text) const {
  std::vector<const GuiCall*> out;
  for (const GuiCall& c : _last)
    if (c.kind == kind && c.text == text) out.push_back(&c);
  return out;
}

const GuiCall* RecordingGuiBackend::FindFirst(EGuiCall kind, std::string_view text) const {
  for (const GuiCall& c : _last)
    if (c.kind == kind && c.text == text) return &c;
  return nullptr;
}

size_t RecordingGuiBackend::Count(EGuiCall kind) const {
  size_t n = 0;
  for (const GuiCall& c : _last)
    if (c.kind == kind) ++n;
  return n;
}

void RecordingGuiBackend::ClickAt(Vector2 point) { _click = point; }

bool RecordingGuiBackend::ClickButton(std::string_view text) {
  // The click aims at the place the button had in the last pass, so a button that moves in the
  // next pass may be missed.
  const GuiCall* button = FindFirst(EGuiCall::BUTTON, text);
  if (!button) return false;
  ClickAt(ui::RectCenter(button->rect));
  return true;
}

void RecordingGuiBackend::ScrollTo(size_t index, Vector2 offset) { _scrolls.emplace_back(index, offset); }

}  // namespace engine::gui
