/*
 * Turns the held pointer into a path of points and shows it as a line. InitialiseLine has to run
 * first: it stores the target conveyor and gives the line its start, without which no point is
 * added. UpdateDrawing then reads the mouse and passes ground points through UpdateLine to
 * AddLinePosition, which appends to both _positions and the line renderer. Reaching the own
 * conveyor marks the end valid and starts a routine that carries the path on toward the forklift
 * point. Score and length are read from the renderer, not from _positions.
 */
#include "gameplay/path/LineDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/path/PathFeedback.h"
#include "gameplay/rating/StarRating.h"
#include "gameplay/warehouse/Conveyor.h"

using GameDefines::GlobalDefines;

ENGINE_REGISTER_TYPE(LineDrawer) {
  t.Field("_width", &LineDrawer::_width);
  t.Field("_positionOffset", &LineDrawer::_positionOffset);
  t.Field("_lineColour", &LineDrawer::_lineColour);
}

LineDrawer::LineDrawer() : LINE_OFFSET(0, 1, 0) {}

engine::LineRenderer* LineDrawer::_pLine() const { return _line.Get(); }

void LineDrawer::Awake() {
  _camera = engine::Camera::main();
  _line = GetComponent<engine::LineRenderer>();
  engine::LineRenderer* line = _line.Get();
  if (!line) {
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "Awake: '" + GetName() + "' has no line renderer");
    return;
  }
  line->SetWidthMultiplier(_width);
  engine::Material* material = line->material();
  material->SetColor(_lineColour);
  const engine::HSV hsv = engine::RGBToHSV(_lineColour);
  // Hues between 0.41 and 0.59, around cyan, are blended halfway to white on the material: a
  // channel of 0.2 becomes 0.6.
  if (std::fabs(0.5f - hsv.h) < 0.09f) {
    const engine::Color c = material->color();
    material->SetColor({c.r * 0.5f + 0.5f, c.g * 0.5f + 0.5f, c.b * 0.5f + 0.5f, c.a * 0.5f + 0.5f});
  }
  // Hues between 0.71 and 0.89, purple to magenta, drop to 70% brightness. The result is also
  // stored in _lineColour, so the conveyor's destination marker gets the darker colour too.
  if (std::fabs(0.8f - hsv.h) < 0.09f) {
    engine::Color darker = engine::HSVToRGB(hsv.h, hsv.s, hsv.v * 0.7f);
    darker.a = 1.0f;
    material->SetColor(darker);
    _lineColour = darker;
  }
  // The line stays hidden until ResetLine enables it for a new path.
  line->SetEnabled(false);
}

// Falls back to the current main camera when the one found in Awake is gone, and to a default ray
// when there is none.
engine::Ray LineDrawer::CameraPointToRay() const {
  engine::Camera* camera = _camera.Get();
  if (!camera) camera = engine::Camera::main();
  if (!camera) return engine::Ray{};
  return camera->ScreenPointToRay(engine::Input::mousePosition());
}

bool LineDrawer::DoGroundRayCastCheck(engine::Vector3& point) const {
  point = engine::Vector3(0, 0, 0);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(CameraPointToRay(), hit, RAYCAST_DIST, GlobalDefines::LAYER_GROUND,
                                engine::EQueryTriggerInteraction::COLLIDE))
    return false;
  // The hit's height is dropped, so path points are aimed at y = 0 whatever the ground's height.
  point = engine::Vector3(hit.point.x, 0, hit.point.z);
  return true;
}

bool LineDrawer::IsConveyorRayCastCheck() const {
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(CameraPointToRay(), hit, RAYCAST_DIST, GlobalDefines::LAYER_CONVEYOR,
                                engine::EQueryTriggerInteraction::COLLIDE))
    return false;
  Conveyor* own = _conveyor.Get();
  // Comparing with the own conveyor makes another forklift's conveyor count as a miss. The
  // Conveyor must sit on the same object as the collider that was hit.
  return own && hit.collider && hit.collider->gameObject()->GetComponent<Conveyor>() == own;
}

void LineDrawer::InitialiseLine(Conveyor* conveyor) {
  _conveyor = conveyor;
  _positions.clear();
  engine::Vector3 point;
  DoGroundRayCastCheck(point);
  ResetLine(point);
  _isDrawingLine = true;
  _isLineDrawingCancelled = false;
}

void LineDrawer::ResetLine(const engine::Vector3& point) {
  engine::LineRenderer* line = _line.Get();
  if (!line) return;
  line->SetEnabled(true);
  const engine::Vector3 lifted = point + LINE_OFFSET * _positionOffset;
  // Two equal points seed the line, giving AddLinePosition a last point to measure from. They are
  // not put in _positions.
  line->SetPositions({lifted, lifted});
}

void LineDrawer::UpdateDrawing() {
  if (engine::Input::GetMouseButton(0)) {
    engine::Vector3 point;
    DoGroundRayCastCheck(point);
    UpdateLine(point);
  }
  if (engine::Input::GetMouseButtonUp(0)) {
    // Only points added by dragging count here, so a release after three of them cancels the path.
    if (static_cast<int>(_positions.size()) < MIN_LINE_POSITION_COUNT)
      _isLineDrawingCancelled = true;
    else if (IsConveyorRayCastCheck())
      SetValidEndPosition();
    FinishDrawingPath();
  }
}

void LineDrawer::UpdateLine(const engine::Vector3& point) {
  engine::LineRenderer* line = _line.Get();
  if (!line || line->positionCount() == 0) return;
  AddLinePosition(point);
  if (IsConveyorRayCastCheck())
    SetValidEndPosition();
  else if (Conveyor* conveyor = _conveyor.Get())
    conveyor->ResetSetDestinationMarkerColour();
}

// Despite its name, percentage is a distance in units: from (0,0,0) toward (4,0,0) a value of 1
// gives (1,0,0). Equal points return a, which avoids a division by zero.
engine::Vector3 LineDrawer::LerpByDistance(const engine::Vector3& a, const engine::Vector3& b, float percentage) {
  const engine::Vector3 d = b - a;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(length > 0)) return a;
  return a + (d / length) * percentage;
}

void LineDrawer::AddLinePosition(const engine::Vector3& point) {
  engine::LineRenderer* line = _line.Get();
  if (!line || line->positionCount() == 0) return;
  const engine::Vector3 last = line->GetPosition(line->positionCount() - 1);
  const engine::Vector3 d = point - last;
  // At most one point is added per call, so after a fast move the line catches up a unit at a
  // time.
  if (d.x * d.x + d.y * d.y + d.z * d.z < POSITION_GAP_THRESHOLD) return;
  // The last point is lifted while the ground point is not, so the step slopes down slightly: from
  // (0, 0.1, 0) toward (3, 0, 0) it gives about (1, 0.07, 0). _positions keeps that height; the
  // renderer's copy is set back to 0.1.
  const engine::Vector3 added = LerpByDistance(last, point, 1.0f);
  AddLineRendererPosition(added);
  _positions.push_back(added);

  engine::Log::Info("LEVEL " + std::to_string(_rewardLineSegCountdown));
  // Each wait for praise is longer than the one before. Starting from a countdown of 7 and a next
  // wait of 11, praise is checked after 7 points, then 11, then 15, then 21 more. A countdown of 0
  // means no checks at all.
  if (_rewardLineSegCountdown > 0) {
    _rewardLineSegCountdown -= 1;
    if (_rewardLineSegCountdown == 0) {
      PathFeedback::ShowPositiveFeedbackIfDeserved();
      _rewardLineSegCountdown = static_cast<int>(std::floor(_inFreespacePositiveFeedbackSegCount));
      _inFreespacePositiveFeedbackSegCount *= 1.382f;
    }
  }
}

void LineDrawer::AddLineRendererPosition(const engine::Vector3& point) {
  engine::LineRenderer* line = _line.Get();
  if (!line) return;
  std::vector<engine::Vector3> points = line->GetPositions();
  points.emplace_back(point.x, LINE_OFFSET.y * _positionOffset, point.z);
  line->SetPositions(std::move(points));
}

void LineDrawer::SetValidEndPosition() {
  Conveyor* conveyor = _conveyor.Get();
  if (!conveyor) return;
  conveyor->PulseDestinationMarkerAndSetColour(_lineColour);
  // The flag must be set before FinishDrawingPath, which starts the extension only when it is
  // true.
  _hasValidEndPosition = true;
  if (engine::Transform* point = conveyor->_pForkLiftPoint()) AddLinePosition(point->position());
  FinishDrawingPath();
}

void LineDrawer::FinishDrawingPath() {
  _isDrawingLine = false;
  if (_hasValidEndPosition) StartRoutine(ExtendToConveyor());
}

// Grows the path one unit per frame from where the finger left it to the
// conveyor's forklift point.
engine::Routine LineDrawer::ExtendToConveyor() {
  engine::LineRenderer* line = _line.Get();
  if (!line) co_return;
  engine::Vector3 last = line->GetPosition(std::max(0, line->positionCount() - 1));
  for (;;) {
    // Both references are fetched again after each frame's wait, because the line or conveyor may
    // have gone in the meantime.
    line = _line.Get();
    Conveyor* conveyor = _conveyor.Get();
    if (!line || line->positionCount() == 0 || !conveyor || !conveyor->_pForkLiftPoint()) co_return;
    const engine::Vector3 target = conveyor->_pForkLiftPoint()->position();
    const engine::Vector3 d = last - target;
    if (d.x * d.x + d.y * d.y + d.z * d.z <= 0.1f) co_return;
    AddLinePosition(target);
    if (line->positionCount() > 0) last = line->GetPosition(line->positionCount() - 1);
    co_await engine::NextFrame{};
  }
}

// Trims only the shown line; _positions keeps the whole path, while GetPathLength and GetPathScore
// follow the shortened line.
void LineDrawer::RemoveFirstLinePosition() {
  engine::LineRenderer* line = _line.Get();
  if (!line || line->positionCount() == 0) return;
  std::vector<engine::Vector3> points = line->GetPositions();
  points.erase(points.begin());
  line->SetPositions(std::move(points));
}

// Sets the wait for praise from how many points were added since the last call (d) and how that
// differs from the gain before it (w). A gain more than one point above the previous one waits 7;
// otherwise a quarter of d, kept within 2 and 3. With 12 points on the first call, d and w are 12
// and n is 7; at 22 points d is 10, w is -2, and 2.5 rounds to the even 2.
void LineDrawer::SetPositiveFeedbackCountdown() {
  const int count = static_cast<int>(_positions.size());
  const int d = count - _lastPathLength;
  const int w = d - _lastWang;
  int n = LINE_SEG_COUNT_THRESH;
  if (w <= 1) n = std::clamp(static_cast<int>(std::nearbyint(d * 0.25)), 2, 3);
  _rewardLineSegCountdown = n;
  _inFreespacePositiveFeedbackSegCount = static_cast<float>(n + 4);
  engine::Log::Info("level SetPositiveFeedbackCountdown / box path diff " + std::to_string(d) + " [" +
                    std::to_string(w) + "] _rewardLineSegCountdown:" + std::to_string(n));
  _lastWang = d;
  _lastPathLength = count;
}

float LineDrawer::GetPathScore() const {
  const engine::LineRenderer* line = _line.Get();
  return line ? StarRating::PathScore(line->GetPositions()) : 0.0f;
}

int LineDrawer::GetPathLength() const {
  const engine::LineRenderer* line = _line.Get();
  return line ? line->positionCount() : 0;
}
