/*
 * Moves a tutorial pointer over the canvas by turning world positions into screen points and those
 * into canvas points. MovePointerAlongWorldPositionPath converts a whole path once and puts the
 * pointer on its first point; Update then walks the stored points frame by frame and raises the
 * arrival flag at the last one. Because the conversion happens up front, a camera that moves
 * during the walk does not shift the remaining points.
 */
#include "gameplay/tutorial/ScreenOverlayFtue.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "foundation/singletons/Facades.h"
#include "shell/screens/ScreenFacade.h"

ENGINE_REGISTER_TYPE(ScreenOverlayFtue) { t.Field("_pointer", &ScreenOverlayFtue::_pointer); }

// Indices 0 to 31 share a = 1 and so one speed; past them the squared fraction grows and the speed
// falls. For 60 positions, index 0 gives about 0.73, and index 59 gives a = 29 and about 0.53. The
// cap of 0.375 keeps the speed from dropping below about 0.45.
float ScreenOverlayFtue::PointerSpeed(int moveIndex, int count) {
  const float a = static_cast<float>(std::max(1, moveIndex - 30));
  const float fraction = a / static_cast<float>(std::max(1, count));
  return 0.45f / (std::min(0.375f, fraction * fraction) + 0.618f);
}

bool ScreenOverlayFtue::TryCanvasPoint(const engine::Vector3& worldPosition, engine::Vector3& canvasPoint) const {
  canvasPoint = engine::Vector3{0, 0, 0};
  const engine::Camera* camera = engine::Camera::main();
  const ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  if (!camera || !facade) return false;
  const engine::Vector3 screenPoint = camera->WorldToScreenPoint(worldPosition);
  if (screenPoint.z <= 0) return false;  // behind the camera
  return facade->ScreenToCanvasWorldPoint(engine::Vector2(screenPoint.x, screenPoint.y), canvasPoint);
}

// A failed conversion comes back as the zero vector, which a caller cannot tell from a real point
// there; the two move methods ask TryCanvasPoint directly.
engine::Vector3 ScreenOverlayFtue::ScreenToCanvasWorldPoint(const engine::Vector3& worldPosition) const {
  engine::Vector3 canvasPoint;
  if (!TryCanvasPoint(worldPosition, canvasPoint)) return engine::Vector3{0, 0, 0};
  return canvasPoint;
}

namespace {
std::string Describe(const engine::Vector3& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}
}  // namespace

// A point the canvas cannot show leaves the pointer where it is: a pointer
// in the screen's corner would point at nothing.
void ScreenOverlayFtue::MovePointerToWorldPosition(const engine::Vector3& position) {
  if (!_pointer) return;
  engine::Vector3 canvasPoint;
  if (!TryCanvasPoint(position, canvasPoint)) {
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "no canvas point for the world position " + Describe(position) +
                       ": the pointer stays where it is");
    return;
  }
  _pointer->transform()->SetPosition(canvasPoint);
}

// Points the canvas cannot show are left out of the pointer's way, with one
// error for the path. Without a pointer, or with no point left, there is
// nothing to travel: the pointer counts as arrived, so that the
// demonstration waiting on it goes on.
void ScreenOverlayFtue::MovePointerAlongWorldPositionPath(const std::vector<engine::Ref<engine::Transform>>& points) {
  _screenPositions.clear();
  _moveIndex = 0;
  if (_pointer) {
    int failed = 0;
    engine::Vector3 firstFailed{0, 0, 0};
    for (const engine::Ref<engine::Transform>& point : points) {
      // Empty references are not counted as failed, though the total in the error message includes
      // them.
      if (!point) continue;
      engine::Vector3 canvasPoint;
      if (TryCanvasPoint(point->position(), canvasPoint)) {
        _screenPositions.push_back(canvasPoint);
      } else if (failed++ == 0) {
        firstFailed = point->position();
      }
    }
    if (failed > 0)
      engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "no canvas point for " + std::to_string(failed) + " of " +
                         std::to_string(points.size()) + " path points, the first at " + Describe(firstFailed));
  }
  _pointerReachedDestination = _screenPositions.empty();
  // Positions are stored only when there is a pointer, so it needs no second check here.
  if (!_screenPositions.empty()) _pointer->transform()->SetPosition(_screenPositions.front());
}

void ScreenOverlayFtue::Update() {
  ScreenBaseProject::Update();
  if (_pointerReachedDestination || _screenPositions.empty() || !_pointer) return;
  engine::Transform* pointer = _pointer->transform();
  const int count = static_cast<int>(_screenPositions.size());
  const engine::Vector3 target = _screenPositions[static_cast<size_t>(_moveIndex)];
  const float step = engine::Time::deltaTime() * PointerSpeed(_moveIndex, count);
  const engine::Vector3 toTarget = target - pointer->position();
  const float distance = glm::length(toTarget);
  // A step that would reach or pass the target lands on it, which also keeps a zero distance out
  // of the division.
  pointer->SetPosition(distance <= step || distance == 0.0f ? target : pointer->position() + toTarget / distance * step);
  const engine::Vector3 left = target - pointer->position();
  // The threshold is a squared distance, so 0.002 means about 0.045 units. At most one point is
  // passed per frame, however long the step.
  if (glm::dot(left, left) <= REACHED_SQR_DISTANCE) {
    ++_moveIndex;
    if (_moveIndex >= count) {
      _pointerReachedDestination = true;
      _screenPositions.clear();
    }
  }
}
