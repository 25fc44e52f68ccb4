/*
 * Chooses between the screen's own safe area and an override shared by the whole process, and
 * stretches a rectangle over a given area through its anchors.
 */
#include "engine/ui/SafeArea.h"

#include "engine/core/StaticReset.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
std::optional<Rect>& Override() {
  static std::optional<Rect> value;
  return value;
}
}  // namespace

ENGINE_STATIC_RESET("ui.DeviceSafeArea", [] { DeviceSafeArea::ClearOverride(); });

Rect DeviceSafeArea::Get() { return Override() ? *Override() : Screen::safeArea(); }
void DeviceSafeArea::SetOverride(const Rect& safeArea) { Override() = safeArea; }
void DeviceSafeArea::ClearOverride() { Override().reset(); }
bool DeviceSafeArea::hasOverride() { return Override().has_value(); }

bool FitToSafeArea(RectTransform& rect, const Rect& safeArea, Vector2 screenSize) {
  // The negated form refuses NaN as well as zero and negative sizes, before they are used as
  // divisors.
  if (!(screenSize.x > 0) || !(screenSize.y > 0)) return false;
  // An area from 50 to 950 on a screen 1000 wide gives anchors 0.05 and 0.95.
  const Vector2 min = RectMin(safeArea) / screenSize;
  const Vector2 max = RectMax(safeArea) / screenSize;
  rect.SetAnchors(min, max);
  rect.SetOffsetMin({0, 0});
  rect.SetOffsetMax({0, 0});
  return true;
}

}  // namespace engine::ui
