/*
 * Turns anchors, pivot, size delta and anchored position into a size and a local position on the
 * object's Transform, and takes over positions that other code wrote there. Results are worked out
 * on demand: a query or an edit climbs to the topmost rect through SyncChain and resolves the
 * levels from there downward, each against its parent's rectangle. Const methods do this work too,
 * which is why the size, the last written position and the component and child caches are mutable.
 * Edits also mark the shared UiLayout dirty.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UiLayout.h"

ENGINE_REGISTER_TYPE(engine::ui::RectTransform) {
  t.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin);
  t.Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax);
  t.Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot);
  t.Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta);
  t.Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
}
ENGINE_REGISTER_ENUM(engine::ui::EAxis, {{"HORIZONTAL", engine::ui::EAxis::HORIZONTAL}, {"VERTICAL", engine::ui::EAxis::VERTICAL}});

namespace engine::ui {

namespace {
Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) { return a + (b - a) * t; }
}  // namespace

RectTransform* RectTransform::Ensure(GameObject* object) {
  if (!object) return nullptr;
  if (auto* existing = object->GetComponent<RectTransform>()) return existing;
  return object->AddComponent<RectTransform>();
}

// Looks at the direct parent only. A plain Transform in between ends the chain, and the rect below
// it is handled as a root.
RectTransform* RectTransform::parentRect() const {
  Transform* parent = transform() ? transform()->parent() : nullptr;
  return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
  for (const RectTransform* rt = this; rt; rt = rt->parentRect()) {
    rt->RefreshLinks();
    // A disabled canvas is passed over and the search goes on upward.
    if (rt->_canvasHere && rt->_canvasHere->isActiveAndEnabled()) return rt->_canvasHere;
  }
  return nullptr;
}

// With anchors 0 and 1 and a size delta of -20, a parent 200 wide gives 180. With equal anchors
// the parent drops out and the size delta is the size.
Vector2 RectTransform::ComputeSize(Vector2 parentSize) const { return parentSize * (_anchorMax - _anchorMin) + _sizeDelta; }

// The pivot picks the point between the two anchors. With anchors 0.2 and 0.6 and pivot 0.5 it
// lies 0.4 across the parent; for a parent 100 wide with a centred pivot that is -50 + 40 = -10.
Vector2 RectTransform::AnchorReference(const Rect& parentRect) const {
  return RectMin(parentRect) + RectSize(parentRect) * Lerp(_anchorMin, _anchorMax, _pivot);
}

void RectTransform::Sync(const Rect& parentRect) const {
  Transform* t = transform();
  const Vector2 ref = AnchorReference(parentRect);
  const Vector3 local = t->localPosition();
  // A local position other than the last one written means that other code moved the Transform, so
  // the move becomes the new anchored position. Before the first write there is nothing to compare
  // with, and the stored anchored position wins.
  if (_hasWritten && local != _writtenLocal) _anchoredPosition = Vector2(local.x, local.y) - ref;
  const Vector3 want(ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, local.z);
  if (want != local) t->SetLocalPosition(want);
  _writtenLocal = want;
  _hasWritten = true;
}

// The parent is resolved first because its size is needed before this rect's anchors mean
// anything.
Vector2 RectTransform::SyncChain() const {
  RectTransform* parent = parentRect();
  if (!parent) {
    RefreshLinks();
    // Runs before Sync and ComputeSize so that a change it makes to this rect counts in the same
    // pass.
    if (_canvasHere && _canvasHere->isActiveAndEnabled()) _canvasHere->DriveRoot();
    Sync(Rect{});
    // With a parent size of zero the anchors have no part in the size, which is the size delta
    // alone.
    _size = ComputeSize(Vector2(0, 0));
    return _size;
  }
  const Vector2 parentSize = parent->SyncChain();
  Sync(parent->LocalRectFor(parentSize));
  _size = ComputeSize(parentSize);
  return _size;
}

void RectTransform::Changed() const { UiLayout::Get().MarkDirty(); }

// Every edit reads an outside move first, changes the values, then writes
// the new local position, all against the parent's rectangle of the moment.
#define RECT_EDIT(body)                                                                  \
  do {                                                                                   \
    RectTransform* parent_ = parentRect();                                               \
    const Rect parentRect_ = parent_ ? parent_->LocalRectFor(parent_->SyncChain()) : Rect{}; \
    Sync(parentRect_);                                                                   \
    body;                                                                                \
    Sync(parentRect_);                                                                   \
    Changed();                                                                           \
  } while (0)

Vector2 RectTransform::anchoredPosition() const {
  RectTransform* parent = parentRect();
  Sync(parent ? parent->LocalRectFor(parent->SyncChain()) : Rect{});
  return _anchoredPosition;
}

// With size delta 100, pivot 0.5 and anchored position 0, the two offsets are -50 and 50.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - _sizeDelta * _pivot; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + _sizeDelta * (Vector2(1, 1) - _pivot); }

// The anchored position keeps its value when an anchor or the pivot changes, so the rectangle
// itself moves or resizes.
void RectTransform::SetAnchorMin(Vector2 value) { RECT_EDIT(_anchorMin = value); }
void RectTransform::SetAnchorMax(Vector2 value) { RECT_EDIT(_anchorMax = value); }
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  // Both anchors change between the same two Sync calls, so the Transform is not given a position
  // from a half-changed pair.
  RECT_EDIT(_anchorMin = min; _anchorMax = max);
}
void RectTransform::SetPivot(Vector2 value) { RECT_EDIT(_pivot = value); }
void RectTransform::SetSizeDelta(Vector2 value) { RECT_EDIT(_sizeDelta = value); }
void RectTransform::SetAnchoredPosition(Vector2 value) { RECT_EDIT(_anchoredPosition = value); }

// Moves the lower-left corner and holds the upper-right one. From size delta 100, pivot 0.5 and
// position 0, a value of -70 gives offset -20, size delta 120 and position -10, and the upper
// offset stays at -10 + 60 = 50.
void RectTransform::SetOffsetMin(Vector2 value) {
  RECT_EDIT({
    const Vector2 offset = value - (_anchoredPosition - _sizeDelta * _pivot);
    _sizeDelta -= offset;
    _anchoredPosition += offset * (Vector2(1, 1) - _pivot);
  });
}

// The mirror case: the lower-left corner holds, so the pivot moves by its own fraction of the
// change.
void RectTransform::SetOffsetMax(Vector2 value) {
  RECT_EDIT({
    const Vector2 offset = value - (_anchoredPosition + _sizeDelta * (Vector2(1, 1) - _pivot));
    _sizeDelta += offset;
    _anchoredPosition += offset * _pivot;
  });
}

void RectTransform::SetSizeWithCurrentAnchors(EAxis axis, float size) {
  const int i = axis == EAxis::HORIZONTAL ? 0 : 1;
  // Solves ComputeSize for the size delta: a parent 200 wide with anchors 0 and 1 needs -50 for a
  // size of 150. The parent rectangle used is the one RECT_EDIT has just synced.
  RECT_EDIT(_sizeDelta[i] = size - RectSize(parentRect_)[i] * (_anchorMax[i] - _anchorMin[i]));
}

// The other axis is left alone. With inset 10, size 50 and pivot 0.5, the pivot sits 35 right of a
// left edge, or at -35 from a right edge.
void RectTransform::SetInsetAndSizeFromParentEdge(EEdge edge, float inset, float size) {
  const int i = (edge == EEdge::TOP || edge == EEdge::BOTTOM) ? 1 : 0;
  const bool fromEnd = edge == EEdge::TOP || edge == EEdge::RIGHT;
  const float anchor = fromEnd ? 1.0f : 0.0f;
  RECT_EDIT({
    _anchorMin[i] = anchor;
    _anchorMax[i] = anchor;
    _sizeDelta[i] = size;
    _anchoredPosition[i] = fromEnd ? -inset - size * (1.0f - _pivot[i]) : inset + size * _pivot[i];
  });
}

#undef RECT_EDIT

Rect RectTransform::rect() const { return LocalRectFor(SyncChain()); }

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  const Rect r = rect();
  corners[0] = {r.x, r.y, 0};
  corners[1] = {r.x, RectYMax(r), 0};
  corners[2] = {RectXMax(r), RectYMax(r), 0};
  corners[3] = {RectXMax(r), r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  GetLocalCorners(corners);
  // The corners came through rect(), which has already synced the chain, so the Transform is
  // current here.
  for (int i = 0; i < 4; ++i) corners[i] = transform()->TransformPoint(corners[i]);
}

Affine2 RectTransform::localToScreen() const {
  SyncChain();
  RectTransform* parent = parentRect();
  if (!parent) {
    // For a root, SyncChain has just refreshed the links, so _canvasHere can be read directly.
    if (_canvasHere && _canvasHere->isActiveAndEnabled()) return _canvasHere->RootToScreen();
    const Transform* t = transform();
    return AffineFromLocal(t->position(), t->rotation(), t->lossyScale());
  }
  const Transform* t = transform();
  // Maps apply from right to left: local to parent first, then parent to screen.
  return parent->localToScreen() * AffineFromLocal(t->localPosition(), t->localRotation(), t->localScale());
}

Rect RectTransform::screenRect() const {
  const Affine2 m = localToScreen();
  // Relies on the call above, which has brought _size up to date.
  const Rect r = LocalRectFor(_size);
  const Vector2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, RectYMax(r)}), m.Apply({RectXMax(r), RectYMax(r)}),
                        m.Apply({RectXMax(r), r.y})};
  Vector2 lo = p[0], hi = p[0];
  for (const Vector2& q : p) {
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  return RectFromMinMax(lo, hi);
}

void RectTransform::RefreshLinks() const {
  const std::vector<Component*>& components = gameObject()->components();
  bool same = components.size() == _componentSnapshot.size();
  // Comparing handles, not just the count, catches one component being swapped for another.
  for (size_t i = 0; same && i < components.size(); ++i) same = components[i]->Handle() == _componentSnapshot[i];
  if (same) return;
  _componentSnapshot.clear();
  _canvasHere = nullptr;
  _groupHere = nullptr;
  _graphicHere = nullptr;
  _maskHere = nullptr;
  _layoutHere = nullptr;
  for (Component* c : components) {
    _componentSnapshot.push_back(c->Handle());
    // A dead component stays in the snapshot so that the next comparison still matches, but it is
    // not linked. The first live component of each kind wins.
    if (!c->IsAlive()) continue;
    if (!_canvasHere) _canvasHere = dynamic_cast<Canvas*>(c);
    if (!_groupHere) _groupHere = dynamic_cast<CanvasGroup*>(c);
    if (!_graphicHere) _graphicHere = dynamic_cast<Graphic*>(c);
    if (!_maskHere) _maskHere = dynamic_cast<RectMask2D*>(c);
    if (!_layoutHere) _layoutHere = dynamic_cast<LayoutGroup*>(c);
  }
}

// Reuses the list while the children are the same, in the same order, with unchanged component
// counts and no recorded rect has died. The result refers to the cache, so a later rebuild changes
// it under a caller that kept the reference.
const std::vector<RectTransform*>& RectTransform::ChildRects() const {
  const std::vector<Transform*>& children = transform()->children();
  bool same = children.size() == _childSnapshot.size();
  for (size_t i = 0; same && i < children.size(); ++i) {
    same = children[i] == _childSnapshot[i].transform &&
           children[i]->gameObject()->components().size() == _childSnapshot[i].componentCount &&
           (!_childRectHandles[i].IsSet() || _childRectHandles[i].IsAlive());
  }
  if (same) return _childRects;
  _childSnapshot.clear();
  _childRectHandles.clear();
  _childRects.clear();
  for (Transform* child : children) {
    GameObject* go = child->gameObject();
    _childSnapshot.push_back({child, go->components().size()});
    RectTransform* rt = go->GetComponent<RectTransform>();
    // Handles run parallel to the children, hence an unset one for a child without a rect.
    // _childRects leaves such children out, so its indices can differ.
    _childRectHandles.push_back(rt ? rt->Handle() : ObjectHandle{});
    if (rt) _childRects.push_back(rt);
  }
  return _childRects;
}

}  // namespace engine::ui
