#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine::ui {

enum class EScaleMode { CONSTANT_PIXEL_SIZE, SCALE_WITH_SCREEN_SIZE };
enum class EScreenMatchMode { MATCH_WIDTH_OR_HEIGHT, EXPAND, SHRINK };

// Decides the scale factor of the canvas on its object: a fixed factor, or
// one that fits a reference resolution to the screen.
class CanvasScaler : public Behaviour {
  ENGINE_TYPE(CanvasScaler, Behaviour)

 public:
  EScaleMode uiScaleMode() const { return _uiScaleMode; }
  void SetUiScaleMode(EScaleMode mode) { _uiScaleMode = mode; }
  float scaleFactor() const { return _scaleFactor; }
  void SetScaleFactor(float factor);
  Vector2 referenceResolution() const { return _referenceResolution; }
  void SetReferenceResolution(Vector2 resolution);
  EScreenMatchMode screenMatchMode() const { return _screenMatchMode; }
  void SetScreenMatchMode(EScreenMatchMode mode) { _screenMatchMode = mode; }
  // 0 matches the width, 1 the height, between them a blend in log space.
  float matchWidthOrHeight() const { return _matchWidthOrHeight; }
  void SetMatchWidthOrHeight(float match);

  // The canvas scale for a screen of this size.
  float ComputeScaleFactor(Vector2 screenSize) const;

 private:
  EScaleMode _uiScaleMode = EScaleMode::CONSTANT_PIXEL_SIZE;
  float _scaleFactor = 1.0f;
  Vector2 _referenceResolution{800, 600};
  EScreenMatchMode _screenMatchMode = EScreenMatchMode::MATCH_WIDTH_OR_HEIGHT;
  float _matchWidthOrHeight = 0.0f;
};

}  // namespace engine::ui
