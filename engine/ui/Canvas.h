#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Affine2.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class RectTransform;

enum class ERenderMode { SCREEN_SPACE_OVERLAY, SCREEN_SPACE_CAMERA };

// The root of a UI tree, drawn over the screen. Canvases draw, and take
// pointer presses, in ascending sorting order (higher orders on top);
// overlay canvases are above every camera canvas. A canvas on an object
// below another canvas is nested: it draws with its parent unless it
// overrides the sorting, and disabling it hides what it holds.
class Canvas : public Behaviour {
  ENGINE_TYPE(Canvas, Behaviour)

 public:
  ERenderMode renderMode() const { return _renderMode; }
  void SetRenderMode(ERenderMode mode);
  int sortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order);
  bool overrideSorting() const { return _overrideSorting; }
  void SetOverrideSorting(bool value);

  // Canvas units per screen pixel divisor: a scale of 2 draws a 100-unit
  // rectangle 200 pixels wide. A canvas scaler on the object decides it
  // when present and enabled.
  float scaleFactor() const;
  void SetScaleFactor(float factor);

  // The camera of a camera-space canvas; without one the canvas behaves as
  // an overlay. The canvas then lies `planeDistance` in front of the camera,
  // facing it and covering its view.
  Camera* worldCamera() const;
  void SetWorldCamera(Camera* camera);
  float planeDistance() const { return _planeDistance; }
  void SetPlaneDistance(float distance);

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  RectTransform* rectTransform() const;

  // The effective placement mode: camera space only with a resolvable camera.
  bool IsDrawnAsOverlay() const;
  // Canvas root coordinates to screen pixels.
  Affine2 RootToScreen() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RectTransform;
  friend class UiLayout;
  // Sizes and places the root rectangle to cover the screen.
  void DriveRoot();

  ERenderMode _renderMode = ERenderMode::SCREEN_SPACE_OVERLAY;
  int _sortingOrder = 0;
  bool _overrideSorting = false;
  float _scaleFactor = 1.0f;
  Ref<Camera> _worldCamera;
  float _planeDistance = 100.0f;
  uint64_t _enableSequence = 0;
};

}  // namespace engine::ui
