#pragma once

#include "engine/math/Math.h"

namespace engine {

// Hue, saturation and value, each 0..1 (hue 0 and 1 are red).
struct HSV {
  float h = 0, s = 0, v = 0;
};

HSV RGBToHSV(const Color& c);
// Alpha 1; hue wraps, saturation and value are clamped.
Color HSVToRGB(float h, float s, float v);
inline Color HSVToRGB(const HSV& hsv) { return HSVToRGB(hsv.h, hsv.s, hsv.v); }

// Colours equal within what 8-bit channels can tell apart.
bool ApproximatelyEqual(const Color& a, const Color& b);

Color Lerp(const Color& a, const Color& b, float t);
inline Color operator*(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
inline Color operator+(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

}  // namespace engine
