#pragma once

#include <algorithm>

#include "engine/math/Math.h"
#include "engine/render/Screen.h"

namespace engine::ui {

// Helpers on the engine's rectangle (x, y is the minimum corner). In canvas
// and screen space y grows upwards from the bottom edge.
inline float RectXMax(const Rect& r) { return r.x + r.width; }
inline float RectYMax(const Rect& r) { return r.y + r.height; }
inline Vector2 RectMin(const Rect& r) { return {r.x, r.y}; }
inline Vector2 RectMax(const Rect& r) { return {r.x + r.width, r.y + r.height}; }
inline Vector2 RectSize(const Rect& r) { return {r.width, r.height}; }
inline Vector2 RectCenter(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

inline Rect RectFromMinMax(Vector2 min, Vector2 max) { return Rect{min.x, min.y, max.x - min.x, max.y - min.y}; }

// Minimum edges inclusive, maximum edges exclusive.
inline bool RectContains(const Rect& r, Vector2 p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// The overlap of two rectangles; empty (zero size) when they do not meet.
inline Rect RectIntersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(RectXMax(a), RectXMax(b)), y1 = std::min(RectYMax(a), RectYMax(b));
  if (x1 <= x0 || y1 <= y0) return Rect{x0, y0, 0, 0};
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The smallest rectangle holding both.
inline Rect RectUnion(const Rect& a, const Rect& b) {
  return RectFromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(RectXMax(a), RectXMax(b)), std::max(RectYMax(a), RectYMax(b))});
}

}  // namespace engine::ui
