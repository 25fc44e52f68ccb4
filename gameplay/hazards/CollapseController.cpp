/*
 * Turns requests for wobble or collapse into calls on the ShelfPart pieces near a point.
 * OnSingletonAwake publishes the requests through LevelServices, and callers holding the
 * controller can use the methods directly. The first TriggerCollapse sets _isCollapsing, which is
 * not cleared again, then ends the level, drops the pieces in reach and starts the rounds of sound
 * and haptics. From there the pieces spread the fall among themselves.
 */
#include "gameplay/hazards/CollapseController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/hazards/ShelfPart.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelServices.h"

using GameDefines::GlobalDefines;

ENGINE_REGISTER_TYPE(CollapseController) {}

namespace {
// A uniformly drawn point inside the unit sphere.
engine::Vector3 InsideUnitSphere() {
  // Points are drawn in the enclosing cube and thrown away outside the sphere. The sphere fills
  // about 52% of the cube, so two tries are usual.
  for (;;) {
    const engine::Vector3 p(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                            engine::Random::Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}
}  // namespace

void CollapseController::OnSingletonAwake() {
  FindShelfParts();
  LevelServices& services = LevelServices::Get();
  engine::Ref<CollapseController> self(this);
  // Held by this controller: the level has no collapse once it is destroyed.
  services.isCollapsing.Set(this, [self] { return self.Get() && self.Get()->_isCollapsing; });
  services.triggerWobble.Set(this, [self](const engine::Vector3& position, const engine::Vector3& direction) {
    if (CollapseController* controller = self.Get()) controller->TriggerWobble(position, direction);
  });
  services.triggerCollapse.Set(this, [self](const engine::Vector3& position, ELevelEndCause cause) {
    if (CollapseController* controller = self.Get()) controller->TriggerCollapse(position, cause);
  });
}

// Again once the whole scene has woken: pieces placed after the
// controller in the scene data did not exist at its creation.
void CollapseController::Start() { FindShelfParts(); }

void CollapseController::FindShelfParts() {
  // Both OnSingletonAwake and Start come here, so the list is rebuilt rather than added to.
  _shelfParts.clear();
  for (ShelfPart* part : engine::FindObjectsOfType<ShelfPart>()) _shelfParts.emplace_back(part);
}

void CollapseController::TriggerWobble(const engine::Vector3& position, const engine::Vector3& direction) {
  for (engine::Collider* collider : engine::Physics::OverlapSphere(position, REACH)) {
    // A direction of length 1 gives a push of 0.5 plus up to 0.309 of scatter, so between 0.191
    // and 0.809 in strength.
    if (ShelfPart* part = collider->GetComponent<ShelfPart>())
      part->Shake(direction * 0.5f + InsideUnitSphere() * (0.5f * 0.618f));
  }
}

void CollapseController::TriggerCollapse(const engine::Vector3& position, ELevelEndCause cause) {
  if (_isCollapsing) return;
  // Set before the state switch, so that listeners to the game over already see a collapse under
  // way and cannot start a second one.
  _isCollapsing = true;
  if (GameController::_pExists()) {
    GameController* controller = GameController::_pInstance();
    controller->DoCameraShake();
    controller->SwitchGameState(GameController::EGameState::GAME_OVER, cause);
  }
  const std::vector<engine::Collider*> near = engine::Physics::OverlapSphere(position, REACH);
  // With nothing in reach the level has still ended; just the rounds of sound and haptics are left
  // out.
  if (near.empty()) return;
  for (engine::Collider* collider : near) {
    if (ShelfPart* part = collider->GetComponent<ShelfPart>()) part->Collapse();
  }
  StartRoutine(CollapseRounds());
}

void CollapseController::TriggerCollapseNearestPoint(const engine::Vector3& position) {
  // Drops one piece without ending the level or setting _isCollapsing, so a later TriggerCollapse
  // still works. Squared distances give the same order as real ones, and on a tie the earlier
  // piece wins.
  ShelfPart* nearest = nullptr;
  float best = 0;
  for (const engine::Ref<ShelfPart>& ref : _shelfParts) {
    ShelfPart* part = ref.Get();
    if (!part) continue;
    const engine::Vector3 d = part->transform()->position() - position;
    const float distance = glm::dot(d, d);
    if (!nearest || distance < best) {
      nearest = part;
      best = distance;
    }
  }
  if (nearest) nearest->Collapse();
}

engine::Routine CollapseController::CollapseRounds() {
  const auto round = [this](eHapticType haptic) {
    GameHaptics::DoHaptic(haptic);
    if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GAME_SHELF_COLLAPSE, transform());
  };
  // Seven rounds of two beats, 0.25 s apart: 14 beats, the last one at 3.25 s.
  for (int i = 0; i < ROUNDS; ++i) {
    round(eHapticType::HEAVY_IMPACT);
    co_await engine::Seconds{ROUND_HALF_SECONDS};
    round(eHapticType::WARNING);
    co_await engine::Seconds{ROUND_HALF_SECONDS};
  }
}
