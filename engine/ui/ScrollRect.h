#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

class RectTransform;

enum class EMovementType { UNRESTRICTED, ELASTIC, CLAMPED };

// A scroll view: the content rectangle moves inside the viewport when the
// pointer drags it or scrolls over it. CLAMPED keeps the content over the
// viewport, ELASTIC lets it stretch past the edges and springs it back;
// after a drag the content coasts on and slows down (inertia).
class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  ENGINE_TYPE(ScrollRect, Behaviour)

 public:
  RectTransform* content() const;
  void SetContent(RectTransform* content);
  // The viewport, or this object's rectangle when none is set.
  RectTransform* viewport() const;
  void SetViewport(RectTransform* viewport);

  bool horizontal() const { return _horizontal; }
  void SetHorizontal(bool value) { _horizontal = value; }
  bool vertical() const { return _vertical; }
  void SetVertical(bool value) { _vertical = value; }
  EMovementType movementType() const { return _movementType; }
  void SetMovementType(EMovementType type) { _movementType = type; }
  float elasticity() const { return _elasticity; }
  void SetElasticity(float seconds);
  bool inertia() const { return _inertia; }
  void SetInertia(bool value) { _inertia = value; }
  // The share of the speed kept after one second of coasting.
  float decelerationRate() const { return _decelerationRate; }
  void SetDecelerationRate(float rate);
  float scrollSensitivity() const { return _scrollSensitivity; }
  void SetScrollSensitivity(float value) { _scrollSensitivity = value; }

  Vector2 velocity() const { return _velocity; }
  void SetVelocity(Vector2 velocity) { _velocity = velocity; }
  void StopMovement() { _velocity = Vector2(0, 0); }
  bool isDragging() const { return _dragging; }

  // 0..1 along each axis: 0 shows the content's left or bottom edge, 1 its
  // right or top edge (0 when the content fits in the viewport).
  Vector2 normalizedPosition() const;
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetNormalizedPosition(Vector2 value);
  void SetHorizontalNormalizedPosition(float value);
  void SetVerticalNormalizedPosition(float value);

  // Raised with the normalized position when the content has moved.
  Event<Vector2>& onValueChanged() { return _onValueChanged; }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

  void OnDisable() override;
  void LateUpdate() override;

 private:
  void UpdateBounds();
  Rect ContentBoundsInView() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalizedAxis(float value, int axis);
  float NormalizedAxis(int axis) const;
  bool LocalCursor(Vector2 screenPoint, Vector2& local) const;

  Ref<RectTransform> _content;
  Ref<RectTransform> _viewport;
  bool _horizontal = true;
  bool _vertical = true;
  EMovementType _movementType = EMovementType::ELASTIC;
  float _elasticity = 0.1f;
  bool _inertia = true;
  float _decelerationRate = 0.135f;
  float _scrollSensitivity = 1.0f;

  Vector2 _velocity{0, 0};
  bool _dragging = false;
  bool _scrolling = false;
  Vector2 _pointerStartLocalCursor{0, 0};
  Vector2 _contentStartPosition{0, 0};
  Rect _viewBounds;
  Rect _contentBounds;
  Vector2 _prevPosition{0, 0};
  Rect _prevViewBounds;
  Rect _prevContentBounds;
  bool _hasPrev = false;
  Event<Vector2> _onValueChanged;
};

}  // namespace engine::ui
