/*
 * Moves a content rectangle against a viewport in answer to drags, wheel input, normalized
 * positions and its own inertia. UpdateBounds measures both rectangles in viewport space, and
 * CalculateOffset works from those cached bounds, so they must be fresh before it runs. Pointer
 * handlers place the content at once, while LateUpdate springs it back, lets it coast, tracks the
 * drag speed and raises the change event. Both write through SetContentAnchoredPosition, which
 * holds disabled axes still; the normalized setters write directly.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_TYPE(engine::ui::ScrollRect) {
  t.Property("horizontal", &ScrollRect::horizontal, &ScrollRect::SetHorizontal);
  t.Property("vertical", &ScrollRect::vertical, &ScrollRect::SetVertical);
  t.Property("movementType", &ScrollRect::movementType, &ScrollRect::SetMovementType);
  t.Property("elasticity", &ScrollRect::elasticity, &ScrollRect::SetElasticity);
  t.Property("inertia", &ScrollRect::inertia, &ScrollRect::SetInertia);
  t.Property("decelerationRate", &ScrollRect::decelerationRate, &ScrollRect::SetDecelerationRate);
  t.Property("scrollSensitivity", &ScrollRect::scrollSensitivity, &ScrollRect::SetScrollSensitivity);
  t.Property(
      "content", [](const ScrollRect& s) { return Ref<RectTransform>(s.content()); },
      [](ScrollRect& s, Ref<RectTransform> r) { s.SetContent(r.Get()); });
  t.Property(
      "viewport", [](const ScrollRect& s) { return Ref<RectTransform>(s._viewport.Get()); },
      [](ScrollRect& s, Ref<RectTransform> r) { s.SetViewport(r.Get()); });
}
ENGINE_REGISTER_ENUM(engine::ui::EMovementType, {{"UNRESTRICTED", engine::ui::EMovementType::UNRESTRICTED},
                                                {"ELASTIC", engine::ui::EMovementType::ELASTIC},
                                                {"CLAMPED", engine::ui::EMovementType::CLAMPED}});

namespace engine::ui {

namespace {

// How far content follows a pull past the edge: less and less as the pull grows.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result approaches viewSize as the pull grows. In a view of 100, a pull of 100 gives about
  // 35.5 and a pull of 1000 about 84.6.
  const float k = 1.0f - (1.0f / ((std::abs(overStretching) * 0.55f / viewSize) + 1.0f));
  return k * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }

}  // namespace

RectTransform* ScrollRect::content() const { return _content.Get(); }
void ScrollRect::SetContent(RectTransform* content) { _content = content; }

RectTransform* ScrollRect::viewport() const {
  // Without a live assigned viewport, the rect on this same object serves as the view.
  if (RectTransform* v = _viewport.Get()) return v;
  return GetComponent<RectTransform>();
}
void ScrollRect::SetViewport(RectTransform* viewport) { _viewport = viewport; }

void ScrollRect::SetElasticity(float seconds) {
  // A negative or non-finite value is ignored and the old one stays.
  if (std::isfinite(seconds) && seconds >= 0) _elasticity = seconds;
}

void ScrollRect::SetDecelerationRate(float rate) {
  // A rate above 1 would make the velocity grow in LateUpdate.
  if (std::isfinite(rate)) _decelerationRate = std::clamp(rate, 0.0f, 1.0f);
}

Rect ScrollRect::ContentBoundsInView() const {
  RectTransform* c = content();
  RectTransform* v = viewport();
  if (!c || !v) return Rect{};
  // Going through screen space works whatever lies between the two rects in the hierarchy.
  const Affine2 toView = v->localToScreen().Inverse() * c->localToScreen();
  const Rect r = c->rect();
  const Vector2 p[4] = {toView.Apply({r.x, r.y}), toView.Apply({r.x, RectYMax(r)}),
                        toView.Apply({RectXMax(r), RectYMax(r)}), toView.Apply({RectXMax(r), r.y})};
  Vector2 lo = p[0], hi = p[0];
  for (const Vector2& q : p) {
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  return RectFromMinMax(lo, hi);
}

void ScrollRect::UpdateBounds() {
  RectTransform* v = viewport();
  _viewBounds = v ? v->rect() : Rect{};
  _contentBounds = ContentBoundsInView();
  RectTransform* c = content();
  if (!c) return;
  // Content smaller than the view counts as filling it, placed by its pivot.
  Vector2 size = RectSize(_contentBounds);
  Vector2 center = RectCenter(_contentBounds);
  const Vector2 excess = RectSize(_viewBounds) - size;
  const Vector2 pivot = c->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    if (excess[axis] > 0) {
      // With a view 300 tall, content 100 tall and pivot 1, the excess is 200 and the centre drops
      // by 100. Grown to 300, the bounds keep their top edge where it was; a pivot of 0 would keep
      // the bottom edge.
      center[axis] -= excess[axis] * (pivot[axis] - 0.5f);
      size[axis] = RectSize(_viewBounds)[axis];
    }
  }
  _contentBounds = Rect{center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
}

// Returns the correction that closes the gap between content and view edge after the content has
// moved by delta. It is zero for a disabled axis, for unrestricted movement and when there is no
// gap.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset(0, 0);
  if (_movementType == EMovementType::UNRESTRICTED) return offset;
  Vector2 min = RectMin(_contentBounds), max = RectMax(_contentBounds);
  const Vector2 viewMin = RectMin(_viewBounds), viewMax = RectMax(_viewBounds);
  if (_horizontal) {
    min.x += delta.x;
    max.x += delta.x;
    const float maxOffset = viewMax.x - max.x;
    const float minOffset = viewMin.x - min.x;
    // A negative minOffset is a gap on the left: with the view starting at 0 and the content at
    // 10, the correction is -10. UpdateBounds has made the content at least as large as the view,
    // so only one side can have a gap. The tolerance keeps rounding errors from counting as one.
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (_vertical) {
    min.y += delta.y;
    max.y += delta.y;
    const float maxOffset = viewMax.y - max.y;
    const float minOffset = viewMin.y - min.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content();
  if (!c) return;
  const Vector2 current = c->anchoredPosition();
  if (!_horizontal) position.x = current.x;
  if (!_vertical) position.y = current.y;
  // One non-finite component drops the whole move, so the content keeps its last good position.
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
  if (position != current) {
    c->SetAnchoredPosition(position);
    // Later offset calculations and the change check in LateUpdate need the bounds of the new
    // position.
    UpdateBounds();
  }
}

bool ScrollRect::LocalCursor(Vector2 screenPoint, Vector2& local) const {
  RectTransform* v = viewport();
  if (!v) return false;
  const Affine2 m = v->localToScreen();
  // A view scaled to zero, for example, has no way back from screen to local coordinates.
  if (!m.IsInvertible()) return false;
  local = m.Inverse().Apply(screenPoint);
  return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (eventData.button != EInputButton::LEFT) return;
  // Stops content that is still coasting from an earlier drag.
  _velocity = Vector2(0, 0);
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != EInputButton::LEFT || !isActiveAndEnabled() || !content()) return;
  UpdateBounds();
  // On failure this returns before _dragging is set, so OnDrag does not work from a stale start
  // point.
  if (!LocalCursor(eventData.position, _pointerStartLocalCursor)) return;
  _contentStartPosition = content()->anchoredPosition();
  _dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button != EInputButton::LEFT) return;
  _dragging = false;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!_dragging || eventData.button != EInputButton::LEFT || !isActiveAndEnabled() || !content()) return;
  Vector2 local;
  if (!LocalCursor(eventData.position, local)) return;
  UpdateBounds();
  // Measured from the start of the drag and not from the last move, so clamped or damped steps do
  // not add up and the content meets the pointer again on the way back.
  const Vector2 pointerDelta = local - _pointerStartLocalCursor;
  Vector2 position = _contentStartPosition + pointerDelta;
  // The cached bounds belong to the current position, so the offset is asked for the difference
  // from it.
  const Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
  position += offset;
  if (_movementType == EMovementType::ELASTIC) {
    // The position is at the edge by now, and this gives back part of the pull. Dragged 100 past
    // the left edge of a view 100 wide, offset.x is -100 and the content ends about 35.5 past the
    // edge.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, _viewBounds.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, _viewBounds.height);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
  if (!isActiveAndEnabled() || !content()) return;
  UpdateBounds();
  Vector2 delta = eventData.scrollDelta;
  delta.y *= -1;  // wheel up moves the content down, showing what is above
  if (_vertical && !_horizontal) {
    // With a single enabled axis the larger wheel delta drives it, so sideways wheel input also
    // scrolls a vertical view.
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (_horizontal && !_vertical) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  // Makes the next LateUpdate spring back three times slower; that call then clears the flag.
  if (eventData.dragging) _scrolling = true;
  Vector2 position = content()->anchoredPosition();
  position += delta * _scrollSensitivity;
  // Elastic content may pass the edge here, and LateUpdate brings it back.
  if (_movementType == EMovementType::CLAMPED) position += CalculateOffset(position - content()->anchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

void ScrollRect::OnDisable() {
  // Cleared so that enabling the component again does not resume an old drag or coast.
  _dragging = false;
  _scrolling = false;
  _velocity = Vector2(0, 0);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content();
  if (!c) return;
  UpdateBounds();
  // Unscaled time keeps the motion going when the game's time scale is slowed or zero.
  const float dt = Time::unscaledDeltaTime();
  // With no extra movement this is how far the content is out of bounds right now.
  const Vector2 offset = CalculateOffset(Vector2(0, 0));
  if (dt > 0) {
    // During a drag the pointer decides the position, so neither spring nor coasting may touch it.
    if (!_dragging && (offset != Vector2(0, 0) || _velocity != Vector2(0, 0))) {
      Vector2 position = c->anchoredPosition();
      for (int axis = 0; axis < 2; ++axis) {
        if (_movementType == EMovementType::ELASTIC && offset[axis] != 0) {
          float speed = _velocity[axis];
          float smoothTime = _elasticity;
          if (_scrolling) smoothTime *= 3.0f;
          // Aims at the nearest position without a gap. The axis velocity goes in through speed
          // and is stored again below, so a fling carries over into the spring.
          position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, smoothTime, dt);
          // Slow remains are cut to zero; otherwise the velocity would keep this branch busy long
          // after visible motion has ended.
          if (std::abs(speed) < 1) speed = 0;
          _velocity[axis] = speed;
        } else if (_inertia) {
          // The rate is the share of velocity left after one second, independent of frame rate: at
          // 0.25, half a second leaves 0.25 to the power 0.5, which is one half.
          _velocity[axis] *= std::pow(_decelerationRate, dt);
          if (std::abs(_velocity[axis]) < 1) _velocity[axis] = 0;
          position[axis] += _velocity[axis] * dt;
        } else {
          _velocity[axis] = 0;
        }
      }
      // Coasting can run past an edge within one step, so clamped content is put back on it before
      // the position is written.
      if (_movementType == EMovementType::CLAMPED) position += CalculateOffset(position - c->anchoredPosition());
      SetContentAnchoredPosition(position);
    }
    if (_dragging && _inertia) {
      // _prevPosition still holds the position recorded by an earlier pass, so the difference over
      // dt is the drag speed that inertia continues after release.
      const Vector2 newVelocity = (c->anchoredPosition() - _prevPosition) / dt;
      // Blends in the new speed gradually to even out jitter: a frame of 0.02 seconds counts for
      // 0.2, and one of 0.1 seconds or more replaces the old value.
      _velocity = Lerp(_velocity, newVelocity, std::min(1.0f, dt * 10.0f));
    }
  }
  const Vector2 position = c->anchoredPosition();
  if (!_hasPrev || !(_viewBounds == _prevViewBounds) || !(_contentBounds == _prevContentBounds) ||
      position != _prevPosition) {
    // The first pass only records the state and raises nothing. Because position was read before
    // the event, content moved by a handler differs from _prevPosition in the next frame and is
    // reported then.
    if (_hasPrev) _onValueChanged.Raise(normalizedPosition());
    _prevPosition = position;
    _prevViewBounds = _viewBounds;
    _prevContentBounds = _contentBounds;
    _hasPrev = true;
  }
  _scrolling = false;
}

float ScrollRect::NormalizedAxis(int axis) const {
  // Refreshes the cached bounds so that the getters are right between frames too; UpdateBounds is
  // not const, hence the cast.
  const_cast<ScrollRect*>(this)->UpdateBounds();
  const float contentSize = RectSize(_contentBounds)[axis];
  const float viewSize = RectSize(_viewBounds)[axis];
  const float contentMin = RectMin(_contentBounds)[axis];
  const float viewMin = RectMin(_viewBounds)[axis];
  // Content that fits has no scroll range, so the answer is one of the two ends and the division
  // by almost zero is avoided.
  if (contentSize <= viewSize + 1e-4f) return viewMin > contentMin ? 1.0f : 0.0f;
  // 0 means the lower or left edges line up, 1 the upper or right ones. Content of 300 starting at
  // -50 in a view of 100 starting at 0 gives 50 / 200 = 0.25.
  return (viewMin - contentMin) / (contentSize - viewSize);
}

Vector2 ScrollRect::normalizedPosition() const { return {NormalizedAxis(0), NormalizedAxis(1)}; }
float ScrollRect::horizontalNormalizedPosition() const { return NormalizedAxis(0); }
float ScrollRect::verticalNormalizedPosition() const { return NormalizedAxis(1); }

void ScrollRect::SetNormalizedAxis(float value, int axis) {
  RectTransform* c = content();
  if (!c || !std::isfinite(value)) return;
  UpdateBounds();
  const float hidden = RectSize(_contentBounds)[axis] - RectSize(_viewBounds)[axis];
  // The inverse of NormalizedAxis: 0.25 with 200 hidden puts the content's minimum 50 below the
  // view's.
  const float wantedMin = RectMin(_viewBounds)[axis] - value * hidden;
  const float move = wantedMin - RectMin(_contentBounds)[axis];
  // Writing back a value just read changes nothing and leaves the velocity running.
  if (std::abs(move) <= 0.01f) return;
  // The move is in view units; the content's position is in its parent's.
  RectTransform* parent = c->parentRect();
  RectTransform* v = viewport();
  Vector2 step(0, 0);
  step[axis] = move;
  // A step has direction and length but no place, so it is converted without the translation.
  if (parent && v) step = (parent->localToScreen().Inverse() * v->localToScreen()).ApplyVector(step);
  // Written directly, so a disabled axis can still be positioned from code.
  c->SetAnchoredPosition(c->anchoredPosition() + step);
  _velocity[axis] = 0;
  UpdateBounds();
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
  SetNormalizedAxis(value.x, 0);
  // The second call measures the bounds again, after the first has moved the content.
  SetNormalizedAxis(value.y, 1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(value, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(value, 1); }

}  // namespace engine::ui
