/*
 * Names the nine places content can sit in a rectangle and splits each into a horizontal and a
 * vertical fraction of the free space. A caller multiplies the leftover width or height by the
 * fraction, so 0.5 of 40 spare pixels moves content by 20.
 */
#pragma once

namespace engine::ui {

// Where content sits in its rectangle.
enum class ETextAnchor {
  UPPER_LEFT,
  UPPER_CENTER,
  UPPER_RIGHT,
  MIDDLE_LEFT,
  MIDDLE_CENTER,
  MIDDLE_RIGHT,
  LOWER_LEFT,
  LOWER_CENTER,
  LOWER_RIGHT,
};

// 0 left, 0.5 centre, 1 right.
inline float AnchorHorizontalFraction(ETextAnchor a) {
  switch (a) {
    case ETextAnchor::UPPER_CENTER:
    case ETextAnchor::MIDDLE_CENTER:
    case ETextAnchor::LOWER_CENTER: return 0.5f;
    case ETextAnchor::UPPER_RIGHT:
    case ETextAnchor::MIDDLE_RIGHT:
    case ETextAnchor::LOWER_RIGHT: return 1.0f;
    // The three left anchors end up here.
    default: return 0.0f;
  }
}

// 0 top, 0.5 middle, 1 bottom.
inline float AnchorVerticalFraction(ETextAnchor a) {
  switch (a) {
    case ETextAnchor::MIDDLE_LEFT:
    case ETextAnchor::MIDDLE_CENTER:
    case ETextAnchor::MIDDLE_RIGHT: return 0.5f;
    case ETextAnchor::LOWER_LEFT:
    case ETextAnchor::LOWER_CENTER:
    case ETextAnchor::LOWER_RIGHT: return 1.0f;
    default: return 0.0f;
  }
}

}  // namespace engine::ui
