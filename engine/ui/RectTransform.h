#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/UiRect.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask2D;
class LayoutGroup;

enum class EAxis { HORIZONTAL, VERTICAL };
enum class EEdge { LEFT, RIGHT, TOP, BOTTOM };

// The rectangle of a UI object, laid out inside its parent's rectangle.
// Anchors are fractions of the parent rectangle; the pivot is a fraction of
// this rectangle; anchoredPosition places the pivot relative to the point
// the anchors give. The object's Transform carries the resulting local
// position, so moving the Transform (for example to a world point on the
// canvas) moves the rectangle, and anchoredPosition follows.
class RectTransform final : public Component {
  ENGINE_TYPE(RectTransform, Component)

 public:
  // The rect transform of an object, added when missing.
  static RectTransform* Ensure(GameObject* object);

  Vector2 anchorMin() const { return _anchorMin; }
  Vector2 anchorMax() const { return _anchorMax; }
  Vector2 pivot() const { return _pivot; }
  Vector2 sizeDelta() const { return _sizeDelta; }
  Vector2 anchoredPosition() const;
  // Lower-left corner relative to the lower-left anchor, upper-right corner
  // relative to the upper-right anchor.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  void SetAnchorMin(Vector2 value);
  void SetAnchorMax(Vector2 value);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 value);
  void SetSizeDelta(Vector2 value);
  void SetAnchoredPosition(Vector2 value);
  void SetOffsetMin(Vector2 value);
  void SetOffsetMax(Vector2 value);
  // Size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(EAxis axis, float size);
  // Anchors to one edge of the parent, `inset` from it, with `size` along that axis.
  void SetInsetAndSizeFromParentEdge(EEdge edge, float inset, float size);

  // This rectangle in its own local space (its origin is the pivot).
  Rect rect() const;
  // Corners in local and in world space: lower left, upper left, upper
  // right, lower right.
  void GetLocalCorners(Vector3 corners[4]) const;
  void GetWorldCorners(Vector3 corners[4]) const;

  // The parent's rect transform, or nullptr at the top of the UI tree.
  RectTransform* parentRect() const;
  // The canvas this rectangle is drawn by (the nearest enabled one above or on it).
  Canvas* canvas() const;

  // Map from local coordinates to screen pixels (bottom-left origin), and
  // the screen-space bounds of the rectangle. Brought up to date on call.
  Affine2 localToScreen() const;
  Rect screenRect() const;

 private:
  friend class UiLayout;
  friend class Canvas;

  // Parent rectangle (local to the parent's pivot) and this rectangle's size.
  struct Frame {
    Rect parent;
    Vector2 size;
  };
  Vector2 ComputeSize(Vector2 parentSize) const;
  Vector2 AnchorReference(const Rect& parentRect) const;
  // Reads a position set on the Transform from outside, then writes the
  // position the layout wants; `parentRect` is the parent's local rectangle.
  void Sync(const Rect& parentRect) const;
  // Brings this rectangle and its ancestors up to date; returns its size.
  Vector2 SyncChain() const;
  Rect LocalRectFor(Vector2 size) const { return Rect{-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y}; }
  void SetAnchorsKeepingPosition(Vector2 min, Vector2 max);
  void Changed() const;

  // Components on the same object that the layout walks, refreshed when the
  // object's component list changes.
  void RefreshLinks() const;
  // Child rect transforms in sibling order, refreshed when the children change.
  const std::vector<RectTransform*>& ChildRects() const;

  Vector2 _anchorMin{0.5f, 0.5f};
  Vector2 _anchorMax{0.5f, 0.5f};
  Vector2 _pivot{0.5f, 0.5f};
  Vector2 _sizeDelta{100, 100};
  mutable Vector2 _anchoredPosition{0, 0};
  mutable Vector3 _writtenLocal{0, 0, 0};
  mutable bool _hasWritten = false;

  // Layout results of the last pass.
  mutable Vector2 _size{100, 100};
  mutable Affine2 _toScreen;
  mutable Rect _screenRect;

  mutable std::vector<ObjectHandle> _componentSnapshot;
  mutable Canvas* _canvasHere = nullptr;
  mutable CanvasGroup* _groupHere = nullptr;
  mutable Graphic* _graphicHere = nullptr;
  mutable RectMask2D* _maskHere = nullptr;
  mutable LayoutGroup* _layoutHere = nullptr;
  struct ChildEntry {
    Transform* transform;
    size_t componentCount;
  };
  mutable std::vector<ChildEntry> _childSnapshot;
  mutable std::vector<ObjectHandle> _childRectHandles;
  mutable std::vector<RectTransform*> _childRects;
};

}  // namespace engine::ui
