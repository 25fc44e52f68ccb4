#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/gui/GuiBackend.h"

namespace engine::gui {

enum class EGuiCall { BOX, LABEL, BUTTON, BEGIN_SCROLL_VIEW, END_SCROLL_VIEW };

// One GUI call as drawn: absolute rectangle, text, style, state and clip.
struct GuiCall {
  EGuiCall kind = EGuiCall::BOX;
  Rect rect;
  std::string text;
  GuiStyle style;
  GuiDrawState state;
  Rect clip;
  Vector2 contentSize{0, 0};  // scroll views
  Vector2 scroll{0, 0};       // scroll views: the offset used
  bool pressed = false;       // buttons: reported a press in that pass
};

// A backend that draws nothing and records every call, for tests and for
// headless runs of GUI code. Presses are simulated: a queued click makes
// the first enabled button under the point, inside its clip, report a press
// in the next pass; a queued scroll sets a scroll view's offset.
class RecordingGuiBackend final : public IGuiBackend {
 public:
  void BeginPass(Vector2 screenSize) override;
  void EndPass() override;
  void Box(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
           const Rect& clip) override;
  void Label(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
             const Rect& clip) override;
  bool Button(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
              const Rect& clip, uint64_t id) override;
  void BeginScrollView(const Rect& rect, Vector2 contentSize, Vector2& scroll, const GuiDrawState& state,
                       const Rect& clip, uint64_t id) override;
  void EndScrollView() override;

  // The calls of the last finished pass, in order.
  const std::vector<GuiCall>& calls() const { return _last; }
  std::vector<const GuiCall*> Find(EGuiCall kind, std::string_view text) const;
  const GuiCall* FindFirst(EGuiCall kind, std::string_view text) const;
  size_t Count(EGuiCall kind) const;
  int passes() const { return _passes; }
  Vector2 screenSize() const { return _screen; }

  // Clicks at a point (GUI coordinates) in the next pass.
  void ClickAt(Vector2 point);
  // Clicks the centre of the last pass's first button with this text;
  // false when there is none.
  bool ClickButton(std::string_view text);
  // The next pass's scroll view number `index` (in call order) scrolls to `offset`.
  void ScrollTo(size_t index, Vector2 offset);

 private:
  std::vector<GuiCall> _current;
  std::vector<GuiCall> _last;
  std::optional<Vector2> _click;
  bool _clickTaken = false;
  std::vector<std::pair<size_t, Vector2>> _scrolls;
  size_t _scrollIndex = 0;
  int _passes = 0;
  Vector2 _screen{0, 0};
};

}  // namespace engine::gui
