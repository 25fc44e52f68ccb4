#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

class Canvas;
class Graphic;
class RectTransform;
namespace gl {
class UiGlRenderer;
}

// A graphic as the last layout pass found it.
struct UiGraphicEntry {
  Graphic* graphic = nullptr;
  ObjectHandle handle;
  Affine2 toScreen;
  Rect localRect;
  Rect screenRect;
  bool clipped = false;
  Rect clip;
  float alpha = 1;
  bool blocksRaycasts = true;
};

// Graphics drawn together: a root canvas, or a nested canvas that
// overrides the sorting, in their draw order.
struct UiBatch {
  Canvas* canvas = nullptr;
  bool overlay = true;
  int sortingOrder = 0;
  size_t sequence = 0;
  std::vector<UiGraphicEntry> graphics;
};

// Lays out every enabled canvas, orders what they draw, answers which
// graphic a screen point hits, and builds the frame's draw list. Layout and
// hit-testing need no window. In the Render stage it lays out again and,
// when something puts UI on the screen, hands it the draw list.
class UiLayout {
 public:
  // Order of the UI's Render-stage hook: after the scene, before the
  // debug GUI, screenshots and presenting.
  static constexpr int UI_RENDER_ORDER = 500;

  static UiLayout& Get();
  UiLayout();
  ~UiLayout();

  void RegisterCanvas(Canvas* canvas);
  void UnregisterCanvas(Canvas* canvas);
  const std::vector<Canvas*>& canvases() const { return _canvases; }

  void MarkDirty() { _dirty = true; }
  // Lays everything out now.
  void Update();
  // Lays out unless done this frame with nothing changed since.
  void EnsureUpToDate();
  uint64_t passId() const { return _passId; }

  // Batches from the first drawn to the last drawn.
  const std::vector<const UiBatch*>& DrawOrder() const { return _drawOrder; }
  size_t GraphicCount() const;

  // The topmost graphic that takes presses at a screen point. Groups that do
  // not block, graphics that are no raycast target, and points outside a
  // clipping mask are passed over.
  bool Raycast(Vector2 screenPoint, RaycastResult& hit);
  // Every graphic that takes presses there, topmost first.
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits);

  void BuildDrawList(UiDrawList& out);
  const UiDrawList& lastDrawList() const { return _drawList; }

  // Puts the draw list on the screen each frame; with none set and a
  // window's renderer running, the UI's own OpenGL renderer does it.
  using DrawSink = std::function<void(const UiDrawList&)>;
  void SetDrawSink(DrawSink sink);
  // The Render-stage step: lay out, then draw when there is a screen.
  void RenderFrame();

  void Reset();

 private:
  struct State {
    float alpha = 1;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;
    size_t batch = 0;
  };
  void Visit(RectTransform& rt, const Rect& parentRect, Vector2 parentSize, const Affine2& parentToScreen,
             State state, bool isRoot);
  size_t NewBatch(Canvas* canvas, bool overlay, int sortingOrder);
  bool Hits(const UiGraphicEntry& e, Vector2 p) const;

  std::vector<Canvas*> _canvases;
  std::vector<UiBatch> _batches;
  size_t _batchCount = 0;
  std::vector<const UiBatch*> _drawOrder;
  bool _dirty = true;
  uint64_t _lastFrame = ~0ull;
  uint64_t _passId = 0;
  DrawSink _sink;
  UiDrawList _drawList;
  std::unique_ptr<gl::UiGlRenderer> _glRenderer;  // the fallback OpenGL renderer, made on first use
};

}  // namespace engine::ui
