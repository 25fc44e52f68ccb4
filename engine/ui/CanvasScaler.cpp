/*
 * Computes how many screen pixels one canvas unit covers, as a stored constant or from the ratio
 * of the screen to a reference resolution. The setters defined here drop values that would break
 * the arithmetic, so the factor and both reference sides stay finite and above zero.
 * ComputeScaleFactor relies on that when it divides by the reference sides unchecked.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiLayout.h"

ENGINE_REGISTER_TYPE(engine::ui::CanvasScaler) {
  t.Property("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::SetUiScaleMode);
  t.Property("scaleFactor", &CanvasScaler::scaleFactor, &CanvasScaler::SetScaleFactor);
  t.Property("referenceResolution", &CanvasScaler::referenceResolution, &CanvasScaler::SetReferenceResolution);
  t.Property("screenMatchMode", &CanvasScaler::screenMatchMode, &CanvasScaler::SetScreenMatchMode);
  t.Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight);
}
ENGINE_REGISTER_ENUM(engine::ui::EScaleMode, {{"CONSTANT_PIXEL_SIZE", engine::ui::EScaleMode::CONSTANT_PIXEL_SIZE},
                                             {"SCALE_WITH_SCREEN_SIZE", engine::ui::EScaleMode::SCALE_WITH_SCREEN_SIZE}});
ENGINE_REGISTER_ENUM(engine::ui::EScreenMatchMode,
                     {{"MATCH_WIDTH_OR_HEIGHT", engine::ui::EScreenMatchMode::MATCH_WIDTH_OR_HEIGHT},
                      {"EXPAND", engine::ui::EScreenMatchMode::EXPAND},
                      {"SHRINK", engine::ui::EScreenMatchMode::SHRINK}});

namespace engine::ui {

namespace {
bool Positive(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

void CanvasScaler::SetScaleFactor(float factor) {
  if (!Positive(factor)) return;
  _scaleFactor = factor;
  UiLayout::Get().MarkDirty();
}

void CanvasScaler::SetReferenceResolution(Vector2 resolution) {
  if (!Positive(resolution.x) || !Positive(resolution.y)) return;
  _referenceResolution = resolution;
  UiLayout::Get().MarkDirty();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
  if (!std::isfinite(match)) return;
  _matchWidthOrHeight = std::clamp(match, 0.0f, 1.0f);
  UiLayout::Get().MarkDirty();
}

float CanvasScaler::ComputeScaleFactor(Vector2 screenSize) const {
  if (_uiScaleMode == EScaleMode::CONSTANT_PIXEL_SIZE) return _scaleFactor;
  // A screen side of zero would otherwise lead to a scale of zero or NaN.
  if (!Positive(screenSize.x) || !Positive(screenSize.y)) return 1.0f;
  const float wRatio = screenSize.x / _referenceResolution.x;
  const float hRatio = screenSize.y / _referenceResolution.y;
  switch (_screenMatchMode) {
    // With a reference of 800x600 on a 1600x900 screen the ratios are 2 and 1.5. EXPAND takes 1.5,
    // a canvas of about 1067x600 that is never smaller than the reference; SHRINK takes 2, a
    // canvas of 800x450 that is never larger.
    case EScreenMatchMode::EXPAND: return std::min(wRatio, hRatio);
    case EScreenMatchMode::SHRINK: return std::max(wRatio, hRatio);
    case EScreenMatchMode::MATCH_WIDTH_OR_HEIGHT:
    default: {
      // A blend of the two ratios in log space, so that halving one axis and
      // doubling the other cancel out at a match of 0.5.
      const float logW = std::log2(wRatio), logH = std::log2(hRatio);
      // For ratios 2 and 1.5 at a match of 0.5, the logs 1 and about 0.585 average to 0.79, a
      // scale of about 1.73.
      return std::exp2(logW + (logH - logW) * _matchWidthOrHeight);
    }
  }
}

}  // namespace engine::ui
