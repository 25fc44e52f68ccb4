#include "gameplay/tutorial/ScreenOverlayFtue.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "foundation/singletons/Facades.h"
#include "shell/screens/ScreenFacade.h"

ENGINE_REGISTER_TYPE(ScreenOverlayFtue) { t.Field("_pointer", &ScreenOverlayFtue::_pointer); }

float ScreenOverlayFtue::PointerSpeed(int moveIndex, int count) {
  const float a = static_cast<float>(std::max(1, moveIndex - 30));
  const float fraction = a / static_cast<float>(std::max(1, count));
  return 0.45f / (std::min(0.375f, fraction * fraction) + 0.618f);
}

engine::Vector3 ScreenOverlayFtue::ScreenToCanvasWorldPoint(const engine::Vector3& worldPosition) const {
  engine::Vector3 canvasPoint{0, 0, 0};
  const engine::Camera* camera = engine::Camera::main();
  const ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  if (!camera || !facade) return canvasPoint;
  const engine::Vector3 screenPoint = camera->WorldToScreenPoint(worldPosition);
  if (!facade->ScreenToCanvasWorldPoint(engine::Vector2(screenPoint.x, screenPoint.y), canvasPoint))
    return engine::Vector3{0, 0, 0};
  return canvasPoint;
}

void ScreenOverlayFtue::MovePointerToWorldPosition(const engine::Vector3& position) {
  if (_pointer) _pointer->transform()->SetPosition(ScreenToCanvasWorldPoint(position));
}

// Without a pointer, or with no points, there is nothing to travel: the
// pointer counts as arrived, so that the demonstration waiting on it goes on.
void ScreenOverlayFtue::MovePointerAlongWorldPositionPath(const std::vector<engine::Ref<engine::Transform>>& points) {
  _screenPositions.clear();
  _moveIndex = 0;
  if (_pointer) {
    for (const engine::Ref<engine::Transform>& point : points)
      if (point) _screenPositions.push_back(ScreenToCanvasWorldPoint(point->position()));
  }
  _pointerReachedDestination = _screenPositions.empty();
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
  pointer->SetPosition(distance <= step || distance == 0.0f ? target : pointer->position() + toTarget / distance * step);
  const engine::Vector3 left = target - pointer->position();
  if (glm::dot(left, left) <= REACHED_SQR_DISTANCE) {
    ++_moveIndex;
    if (_moveIndex >= count) {
      _pointerReachedDestination = true;
      _screenPositions.clear();
    }
  }
}
