#pragma once

#include <optional>

#include "engine/ui/UiRect.h"

namespace engine::ui {

class RectTransform;

// The part of the screen free of notches and rounded corners, in pixels
// from the bottom-left corner. It is the screen's own report unless an
// override is set (tests, and devices the screen does not describe).
class DeviceSafeArea {
 public:
  static Rect Get();
  static void SetOverride(const Rect& safeArea);
  static void ClearOverride();
  static bool hasOverride();
};

// Anchors a rectangle to the safe area: anchors are the safe area's
// corners as fractions of the screen, offsets zero, so it covers exactly
// the safe area of a full-screen parent. False (nothing changed) for an
// empty screen.
bool FitToSafeArea(RectTransform& rect, const Rect& safeArea, Vector2 screenSize);

}  // namespace engine::ui
