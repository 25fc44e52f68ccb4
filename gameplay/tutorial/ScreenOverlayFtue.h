#pragma once

#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"
#include "shell/screens/ScreenBaseProject.h"

// The tutorial's popup: a pointer that moves over the level along points
// of the world, placed on the overlay's canvas.
class ScreenOverlayFtue final : public ScreenBaseProject<ScreenOverlayFtue> {
  ENGINE_TYPE(ScreenOverlayFtue, ScreenBaseProject<ScreenOverlayFtue>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ScreenOverlayFtue] ";
  static constexpr float REACHED_SQR_DISTANCE = 0.002f;

  // The pointer's speed toward position `moveIndex` of `count` positions,
  // in canvas world units per second: fast over the first stretch, slower
  // further on.
  static float PointerSpeed(int moveIndex, int count);

  engine::Vector3 ScreenToCanvasWorldPoint(const engine::Vector3& worldPosition) const;
  void MovePointerToWorldPosition(const engine::Vector3& position);
  void MovePointerAlongWorldPositionPath(const std::vector<engine::Ref<engine::Transform>>& points);

  engine::ui::RectTransform* _pPointer() const { return _pointer.Get(); }
  bool _pPointerReachedDestination() const { return _pointerReachedDestination; }

  void Update() override;

  // Editor-set on the screen template.
  engine::Ref<engine::ui::RectTransform> _pointer;

 private:
  // The canvas point over a world position; false when the camera, the
  // screen manager or the canvas cannot give one.
  bool TryCanvasPoint(const engine::Vector3& worldPosition, engine::Vector3& canvasPoint) const;

  std::vector<engine::Vector3> _screenPositions;
  int32_t _moveIndex = 0;
  bool _pointerReachedDestination = false;
};
