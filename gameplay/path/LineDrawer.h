/*
 * Declares the component that records one drawn path and lets other code read its state. A caller
 * starts a path with InitialiseLine, keeps calling UpdateDrawing while it is drawn, and watches
 * the drawing, cancelled and valid-end flags for the outcome. The points live in _positions and,
 * at a fixed height, in the line renderer, and the two can differ.
 */
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/math/Ray.h"

namespace engine {
class Camera;
class LineRenderer;
}  // namespace engine

class Conveyor;

// Turns the player's finger into one forklift's path: points one unit
// apart on the ground toward the finger, shown as a line slightly above
// the ground, ending when the finger reaches the forklift's own conveyor
// (a valid path, extended onto the conveyor's forklift point) or is lifted.
class LineDrawer final : public engine::Behaviour {
  ENGINE_TYPE(LineDrawer, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LineDrawer] ";
  // Compared with a squared distance, so a gap of two units would have to be written as 4. The
  // length of a step is set separately, in AddLinePosition.
  static constexpr float POSITION_GAP_THRESHOLD = 1.0f;
  static constexpr float RAYCAST_DIST = 500.0f;
  static constexpr int MIN_LINE_POSITION_COUNT = 4;
  static constexpr int LINE_SEG_COUNT_THRESH = 7;

  LineDrawer();

  void Awake() override;

  void InitialiseLine(Conveyor* conveyor);
  void UpdateDrawing();
  void RemoveFirstLinePosition();
  void SetPositiveFeedbackCountdown();
  float GetPathScore() const;
  int GetPathLength() const;

  void UpdateLine(const engine::Vector3& point);
  void AddLinePosition(const engine::Vector3& point);
  void AddLineRendererPosition(const engine::Vector3& point);
  static engine::Vector3 LerpByDistance(const engine::Vector3& a, const engine::Vector3& b, float percentage);
  void ResetLine(const engine::Vector3& point);
  bool DoGroundRayCastCheck(engine::Vector3& point) const;
  bool IsConveyorRayCastCheck() const;
  engine::Ray CameraPointToRay() const;
  void SetValidEndPosition();
  void FinishDrawingPath();

  const std::vector<engine::Vector3>& _pPositions() const { return _positions; }
  // Replaces the stored points only; the line on screen stays as it was.
  void _pPositions(std::vector<engine::Vector3> positions) { _positions = std::move(positions); }
  bool _pHasValidEndPosition() const { return _hasValidEndPosition; }
  bool _pIsDrawingLine() const { return _isDrawingLine; }
  bool _pIsLineDrawingCancelled() const { return _isLineDrawingCancelled; }
  engine::LineRenderer* _pLine() const;
  const engine::Color& _pLineColour() const { return _lineColour; }
  int _pRewardLineSegCountdown() const { return _rewardLineSegCountdown; }

  const engine::Vector3 LINE_OFFSET;
  float _width = 0.4f;
  float _positionOffset = 0.1f;
  engine::Color _lineColour = engine::Color::White();

 private:
  engine::Routine ExtendToConveyor();

  // Empty when Awake finds no renderer; the drawing methods then return early.
  engine::Ref<engine::LineRenderer> _line;
  std::vector<engine::Vector3> _positions;
  engine::Ref<engine::Camera> _camera;
  engine::Ref<Conveyor> _conveyor;
  bool _hasValidEndPosition = false;
  bool _isDrawingLine = false;
  // Set when the button is released with too few points, and cleared by InitialiseLine.
  bool _isLineDrawingCancelled = false;
  int _rewardLineSegCountdown = 0;
  // The next wait, in points. It stays a float so growth keeps its fraction: 11 becomes 15.202,
  // used as 15, and then about 21.009.
  float _inFreespacePositiveFeedbackSegCount = 0;
  // The gain in points that the previous SetPositiveFeedbackCountdown call measured.
  int _lastWang = 0;
  int _lastPathLength = 0;
};
