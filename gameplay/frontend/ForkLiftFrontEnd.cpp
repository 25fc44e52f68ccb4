/*
 * Moves the forklift by a distance along its path that grows with frame time, so its speed stays
 * even through short and long segments. Start finds the distance nearest to where the object was
 * placed, and each update advances it and reads position and heading from the path.
 */
#include "gameplay/frontend/ForkLiftFrontEnd.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "gameplay/GlobalDefines.h"

ENGINE_REGISTER_TYPE(ForkLiftFrontEnd) { t.Field("_path", &ForkLiftFrontEnd::_path); }

// Start, not creation: the path reads its waypoints at its own creation.
void ForkLiftFrontEnd::Start() {
  if (_path) {
    _pathDistance = _path->ToDistance(_path->FindClosestUnit(transform()->position()));
    transform()->SetPosition(_path->PositionAtDistance(_pathDistance));
  }
  if (GameSound::_pExists())
    _engineAudioSource = GameSound::PlayLoopingSFX(GameDefines::GlobalDefines::AUDIOGROUP_GAME_FORKLIFT_ENGINE, transform());
}

void ForkLiftFrontEnd::UpdatePositionAndRotation() {
  if (!_path) return;
  const float dt = engine::Time::deltaTime();
  _pathDistance += dt * MOVE_SPEED;
  engine::Transform* t = transform();
  t->SetPosition(_path->PositionAtDistance(_pathDistance));
  // Capped at 1 so that a long frame ends on the path's heading instead of turning past it.
  t->SetRotation(glm::slerp(t->rotation(), _path->OrientationAtDistance(_pathDistance), std::min(1.0f, dt * TURN_SPEED)));
}

void ForkLiftFrontEnd::OnDestroy() {
  if (GameSound::IsHeld(_engineAudioSource)) GameSound::Stop(_engineAudioSource);
  _engineAudioSource = nullptr;
}
