/*
 * Converts colours between RGB and HSV and compares or blends them; only HSVToRGB limits its
 * input, while the blend extrapolates when t lies outside 0..1.
 */
#include "engine/render/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace engine {

HSV RGBToHSV(const Color& c) {
  const float maxC = std::max({c.r, c.g, c.b});
  const float minC = std::min({c.r, c.g, c.b});
  const float delta = maxC - minC;
  HSV out;
  out.v = maxC;
  out.s = maxC > 0 ? delta / maxC : 0.0f;
  // Greys have no hue and keep 0, which also avoids dividing by zero.
  if (delta <= 0) return out;
  float h;
  if (maxC == c.r)
    h = (c.g - c.b) / delta;
  else if (maxC == c.g)
    h = 2.0f + (c.b - c.r) / delta;
  else
    h = 4.0f + (c.r - c.g) / delta;
  h /= 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, which wraps
  // to 0.917.
  if (h < 0) h += 1.0f;
  out.h = h;
  return out;
}

Color HSVToRGB(float h, float s, float v) {
  if (!std::isfinite(h)) h = 0;
  h = h - std::floor(h);
  s = std::clamp(s, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  const float sector = h * 6.0f;
  // A tiny negative hue can round to exactly 1 after wrapping; the remainder turns sector 6 back
  // into 0, red.
  const int i = static_cast<int>(sector) % 6;
  const float f = sector - std::floor(sector);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

bool ApproximatelyEqual(const Color& a, const Color& b) {
  constexpr float EPS = 1.0f / 512.0f;
  return std::fabs(a.r - b.r) < EPS && std::fabs(a.g - b.g) < EPS && std::fabs(a.b - b.b) < EPS &&
         std::fabs(a.a - b.a) < EPS;
}

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace engine
