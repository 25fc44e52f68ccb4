/*
 * Walks the rectangles under each active root canvas, records the enabled graphics with their
 * screen placement, clip and alpha, and sorts the resulting batches into draw order. Drawing reads
 * that record forwards and hit tests read it backwards, so the graphic painted last is the first
 * to be offered a press. Raycasts and draw-list building first refresh the record if it is marked
 * dirty or the frame number has changed. Entries keep raw graphic pointers that can outlive their
 * objects, so the handle is checked before a pointer is used.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/gl/UiGlRenderer.h"

namespace engine::ui {

ENGINE_STATIC_RESET("ui.UiLayout", [] { UiLayout::Get().Reset(); });

// Defined here, where UiGlRenderer is a complete type, because the unique_ptr member needs that to
// destroy it.
UiLayout::UiLayout() = default;
UiLayout::~UiLayout() = default;

UiLayout& UiLayout::Get() {
  static UiLayout layout;
  return layout;
}

void UiLayout::RegisterCanvas(Canvas* canvas) {
  // A canvas that is already listed keeps its place, which decides ties between equal sorting
  // orders.
  if (std::find(_canvases.begin(), _canvases.end(), canvas) == _canvases.end()) _canvases.push_back(canvas);
  _dirty = true;
}

void UiLayout::UnregisterCanvas(Canvas* canvas) {
  _canvases.erase(std::remove(_canvases.begin(), _canvases.end(), canvas), _canvases.end());
  _dirty = true;
}

// Reuses batches from earlier passes so that their graphics vectors keep their capacity. Callers
// get an index, not a pointer, because emplace_back may move the batches in the middle of a walk.
size_t UiLayout::NewBatch(Canvas* canvas, bool overlay, int sortingOrder) {
  if (_batchCount == _batches.size()) _batches.emplace_back();
  UiBatch& b = _batches[_batchCount];
  b.canvas = canvas;
  b.overlay = overlay;
  b.sortingOrder = sortingOrder;
  b.sequence = _batchCount;
  b.graphics.clear();
  return _batchCount++;
}

size_t UiLayout::GraphicCount() const {
  size_t n = 0;
  for (const UiBatch* b : _drawOrder) n += b->graphics.size();
  return n;
}

void UiLayout::Update() {
  // Visit stamps each graphic it records with this number, so an older stamp means the graphic was
  // not reached in the latest pass.
  ++_passId;
  _batchCount = 0;
  // Roots in the order their canvases were enabled.
  const std::vector<Canvas*> canvases = _canvases;
  // Loops over a copy, so a canvas registered or unregistered during the walk cannot invalidate
  // the iteration.
  for (Canvas* canvas : canvases) {
    if (!IsPresent(canvas) || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
    RectTransform* rt = canvas->rectTransform();
    if (!rt) continue;
    canvas->DriveRoot();
    State state;
    state.batch = NewBatch(canvas, canvas->IsDrawnAsOverlay(), canvas->sortingOrder());
    Visit(*rt, Rect{}, Vector2(0, 0), canvas->RootToScreen(), state, true);
  }
  // Camera canvases first, then overlays; each in ascending sorting order,
  // ties in the order they were met.
  _drawOrder.clear();
  // Pointers into _batches are taken only now that the walk is over and the vector has stopped
  // growing.
  for (size_t i = 0; i < _batchCount; ++i) _drawOrder.push_back(&_batches[i]);
  std::stable_sort(_drawOrder.begin(), _drawOrder.end(), [](const UiBatch* a, const UiBatch* b) {
    if (a->overlay != b->overlay) return !a->overlay;
    return a->sortingOrder < b->sortingOrder;
  });
  // Cleared after the walk, so marks set while laying out do not cause another pass.
  _dirty = false;
  _lastFrame = Time::frameCount();
}

void UiLayout::EnsureUpToDate() {
  if (_dirty || _lastFrame != Time::frameCount()) Update();
}

// Works from the top down: size and transform first, then group, mask, graphic and layout group,
// and the children last. `state` is passed by value, so a node's changes reach its descendants but
// not its siblings. A graphic is recorded before its children, so within a batch they paint over
// it.
void UiLayout::Visit(RectTransform& rt, const Rect& parentRect, Vector2 parentSize, const Affine2& parentToScreen,
                     State state, bool isRoot) {
  rt.RefreshLinks();
  if (!isRoot && rt._canvasHere) {
    Canvas* nested = rt._canvasHere;
    if (!nested->enabled()) return;  // a switched-off canvas hides what it holds
    // The subtree moves to a batch of its own but keeps the inherited clip and alpha. The overlay
    // flag is read as a value before NewBatch can grow _batches.
    if (nested->overrideSorting())
      state.batch = NewBatch(nested, _batches[state.batch].overlay, nested->sortingOrder());
  }

  Affine2 toScreen = parentToScreen;
  Vector2 size;
  // A root's placement comes whole from RootToScreen(), so its local position, rotation and scale
  // are not applied here.
  if (isRoot) {
    rt.Sync(Rect{});
    size = rt.ComputeSize(Vector2(0, 0));
  } else {
    rt.Sync(parentRect);
    size = rt.ComputeSize(parentSize);
    const Transform* t = rt.transform();
    toScreen = parentToScreen * AffineFromLocal(t->localPosition(), t->localRotation(), t->localScale());
  }
  const Rect localRect = rt.LocalRectFor(size);
  rt._size = size;
  rt._toScreen = toScreen;
  Rect screenRect;
  {
    const Vector2 p0 = toScreen.Apply(RectMin(localRect)), p2 = toScreen.Apply(RectMax(localRect));
    // Two opposite corners are enough only without a skewing rotation. A unit square turned 45
    // degrees about its corner sends (0,0) and (1,1) to the same x, which would give a box of no
    // width, so all four corners are needed.
    if (toScreen.IsAxisAligned()) {
      screenRect = RectFromMinMax(glm::min(p0, p2), glm::max(p0, p2));
    } else {
      const Vector2 p1 = toScreen.Apply({localRect.x, RectYMax(localRect)});
      const Vector2 p3 = toScreen.Apply({RectXMax(localRect), localRect.y});
      screenRect = RectFromMinMax(glm::min(glm::min(p0, p1), glm::min(p2, p3)), glm::max(glm::max(p0, p1), glm::max(p2, p3)));
    }
  }
  rt._screenRect = screenRect;

  if (CanvasGroup* group = rt._groupHere; group && group->enabled()) {
    // Normally group values accumulate: alpha 0.5 inside 0.5 gives 0.25, and one group that does
    // not block stops blocking for everything below it. A group that ignores its parents starts
    // afresh.
    if (group->ignoreParentGroups()) {
      state.alpha = group->alpha();
      state.blocksRaycasts = group->blocksRaycasts();
    } else {
      state.alpha *= group->alpha();
      state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts();
    }
  }
  // Handled before the graphic, so a mask also clips the graphic on its own rectangle. Nested
  // masks intersect, and a rotated mask clips to its screen bounding box.
  if (RectMask2D* mask = rt._maskHere; mask && mask->enabled()) {
    state.clip = state.clipped ? RectIntersect(state.clip, screenRect) : screenRect;
    state.clipped = true;
  }
  if (Graphic* graphic = rt._graphicHere; graphic && graphic->enabled()) {
    UiBatch& batch = _batches[state.batch];
    graphic->_drawnPass = _passId;
    // The index within the batch, counted from 0 in each batch; raycasts report the same number as
    // the depth.
    graphic->_depth = static_cast<int>(batch.graphics.size());
    graphic->_groupAlpha = state.alpha;
    graphic->_screenRect = screenRect;
    batch.graphics.push_back({graphic, graphic->Handle(), toScreen, localRect, screenRect, state.clipped, state.clip,
                              state.alpha, state.blocksRaycasts});
  }
  // Has to run before the loop below, so that what it sets on the children is in place when they
  // are visited in this pass.
  if (LayoutGroup* layout = rt._layoutHere; layout && layout->enabled()) layout->Arrange(rt);

  for (RectTransform* child : rt.ChildRects()) {
    // Skips the whole subtree, not just this child.
    if (!child->gameObject()->activeSelf()) continue;
    Visit(*child, localRect, size, toScreen, state, false);
  }
}

// The handle test must precede the first use of the graphic pointer. For a rotated graphic the
// screen rectangle is only a bounding box, so the point is also taken back into local space and
// tested there.
bool UiLayout::Hits(const UiGraphicEntry& e, Vector2 p) const {
  if (!e.blocksRaycasts || !e.handle.IsAlive() || !e.graphic->raycastTarget()) return false;
  if (!RectContains(e.screenRect, p)) return false;
  if (e.clipped && !RectContains(e.clip, p)) return false;
  if (!e.toScreen.IsAxisAligned() && !RectContains(e.localRect, e.toScreen.Inverse().Apply(p))) return false;
  return e.graphic->IsRaycastLocationValid(p);
}

bool UiLayout::Raycast(Vector2 screenPoint, RaycastResult& hit) {
  EnsureUpToDate();
  // The condition tests the old value and then decrements, so the body sees size - 1 down to 0 and
  // an empty list is skipped.
  for (size_t b = _drawOrder.size(); b-- > 0;) {
    const UiBatch& batch = *_drawOrder[b];
    for (size_t g = batch.graphics.size(); g-- > 0;) {
      const UiGraphicEntry& e = batch.graphics[g];
      if (!Hits(e, screenPoint)) continue;
      hit.gameObject = e.graphic->gameObject();
      hit.graphic = e.graphic;
      hit.screenPosition = screenPoint;
      hit.sortingOrder = batch.sortingOrder;
      hit.depth = static_cast<int>(g);
      return true;
    }
  }
  hit.Clear();
  return false;
}

// The same walk as Raycast without the early return, so the first entry is the one Raycast would
// report.
void UiLayout::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits) {
  EnsureUpToDate();
  hits.clear();
  for (size_t b = _drawOrder.size(); b-- > 0;) {
    const UiBatch& batch = *_drawOrder[b];
    for (size_t g = batch.graphics.size(); g-- > 0;) {
      const UiGraphicEntry& e = batch.graphics[g];
      if (!Hits(e, screenPoint)) continue;
      RaycastResult r;
      r.gameObject = e.graphic->gameObject();
      r.graphic = e.graphic;
      r.screenPosition = screenPoint;
      r.sortingOrder = batch.sortingOrder;
      r.depth = static_cast<int>(g);
      hits.push_back(r);
    }
  }
}

void UiLayout::BuildDrawList(UiDrawList& out) {
  EnsureUpToDate();
  out.Clear();
  out.screenWidth = Screen::width();
  out.screenHeight = Screen::height();
  for (const UiBatch* batch : _drawOrder) {
    for (const UiGraphicEntry& e : batch->graphics) {
      // A graphic destroyed since the last pass is still listed, so it is skipped here.
      if (!e.handle.IsAlive()) continue;
      const Color& state = e.graphic->stateTint();
      // Group alpha scales only the alpha channel: a state alpha of 0.8 in a group at 0.5 draws at
      // 0.4.
      const Color tint{state.r, state.g, state.b, state.a * e.alpha};
      UiMeshWriter writer(out, e.toScreen, tint, e.clipped, e.clip);
      e.graphic->PopulateMesh(writer, e.localRect);
    }
  }
}

void UiLayout::SetDrawSink(DrawSink sink) { _sink = std::move(sink); }

void UiLayout::RenderFrame() {
  // Lays out unconditionally: after a hit test earlier in the frame, EnsureUpToDate would miss
  // changes that did not call MarkDirty.
  Update();
  // Checked before the headless test, so a sink receives the list even without a window.
  if (_sink) {
    BuildDrawList(_drawList);
    _sink(_drawList);
    return;
  }
  if (RenderSystem::isHeadless()) return;
  BuildDrawList(_drawList);
  // A window with no UI on it never makes the UI's renderer.
  if (_drawList.commands.empty()) return;
  if (!_glRenderer) _glRenderer = std::make_unique<gl::UiGlRenderer>();
  _glRenderer->Draw(_drawList, Screen::width(), Screen::height());
}

// _passId is left running, so stamps from before a reset do not match a later pass.
void UiLayout::Reset() {
  _canvases.clear();
  _batches.clear();
  _batchCount = 0;
  _drawOrder.clear();
  _dirty = true;
  _lastFrame = ~0ull;
  _sink = nullptr;
  _drawList.Clear();
  _glRenderer.reset();
}

}  // namespace engine::ui
