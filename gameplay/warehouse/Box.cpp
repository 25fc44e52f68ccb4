/*
 * Runs a box through its states and switches its physics body to match. A box starts as a
 * kinematic trigger, and FixedUpdate looks for support below it only while it stays a trigger;
 * EnableStacking and EnableFalling both make it solid and so end that check. MoveToConveyor flies
 * the box to the conveyor, where Update carries it until the ride time is up and then completes it
 * or, if it was sent as invalid, starts the collapse. That branch shakes the box and launches it
 * with CalculateVelocity, and OnCollisionEnter reports a hit on shelving.
 */
#include "gameplay/warehouse/Box.h"

#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/path/LineDrawer.h"

using GameDefines::GlobalDefines;

// The names and numbers here repeat the enums in the header, as do the tables in ColourName and
// StateName, so a new value has to be added in each place.
ENGINE_REGISTER_ENUM(Box::EBoxColour,
                     {{"BLUE", 0}, {"RED", 1}, {"GREEN", 2}, {"CYAN", 3}, {"YELLOW", 4}, {"PURPLE", 5}});
ENGINE_REGISTER_ENUM(Box::EState, {{"GROUNDED", 0},
                                   {"MARKED_PICKUP", 1},
                                   {"FORKLIFT", 2},
                                   {"CONVEYOR", 3},
                                   {"CAUSE_COLLAPSE", 4},
                                   {"COMPLETE", 5}});

ENGINE_REGISTER_TYPE(Box) {
  t.Field("_colour", &Box::_colour);
  t.Field("_animation", &Box::_animation);
  t.Field("_selectedPfx", &Box::_selectedPfx);
  // SwitchState passes this name to Invoke as a string, so the two spellings must stay the same.
  t.Method("ReEnableCollider", &Box::ReEnableCollider);
}

engine::Color Box::ColourOf(EBoxColour colour) {
  switch (colour) {
    case EBoxColour::BLUE: return {0, 0, 1, 1};
    case EBoxColour::RED: return {1, 0, 0, 1};
    case EBoxColour::GREEN: return {0, 1, 0, 1};
    case EBoxColour::CYAN: return {0, 1, 1, 1};
    case EBoxColour::YELLOW: return {1, 0.92156863f, 0.015686275f, 1};
    case EBoxColour::PURPLE: return {0.4936998f, 0.0356f, 0.8730598f, 1};
  }
  return engine::Color::White();
}

const char* Box::ColourName(EBoxColour colour) {
  static const char* const NAMES[] = {"BLUE", "RED", "GREEN", "CYAN", "YELLOW", "PURPLE"};
  const int i = static_cast<int>(colour);
  // A value cast from outside the enum gives a fallback name instead of reading past the table.
  return i >= 0 && i < 6 ? NAMES[i] : "UNKNOWN";
}

const char* Box::StateName(EState state) {
  static const char* const NAMES[] = {"GROUNDED", "MARKED_PICKUP", "FORKLIFT", "CONVEYOR", "CAUSE_COLLAPSE", "COMPLETE"};
  const int i = static_cast<int>(state);
  return i >= 0 && i < 6 ? NAMES[i] : "UNKNOWN";
}

void Box::Awake() {
  _body = GetComponent<engine::Rigidbody>();
  _collider = GetComponent<engine::Collider>();
  if (engine::Rigidbody* body = _body.Get()) body->SetIsKinematic(true);
  if (engine::Collider* collider = _collider.Get()) {
    collider->SetEnabled(true);
    collider->SetIsTrigger(true);
  }
  SetSelectedPfxColour();
  // Taken before the marking animation has played; SwitchState puts this scale back when the box
  // is grounded or lifted.
  _originalScale = transform()->localScale();
  _onForkLift = false;
}

// Without a GameController the call does nothing, and even _state keeps its old value. Otherwise
// the state is stored first and its entry actions run on every call, also when the box is already
// in that state.
void Box::SwitchState(EState state) {
  if (!GameController::_pExists()) return;
  _state = state;
  switch (state) {
    case EState::MARKED_PICKUP: {
      const bool drawing = GameController::_pInstance()->_pGameState() == GameController::EGameState::DRAW_PATH;
      // Outside path drawing, and without the tutorial's override, the box still counts as marked;
      // only the countdown, animation and particles are left out.
      if (!drawing && !LevelServices::Get().TutorialOverrideLineDrawerActive()) break;
      for (LineDrawer* drawer : engine::FindObjectsOfType<LineDrawer>()) drawer->SetPositiveFeedbackCountdown();
      if (engine::Animation* animation = _animation.Get()) animation->Play();
      if (engine::ParticleSystem* pfx = _selectedPfx.Get()) pfx->Play();
      break;
    }
    // Update measures the ride from this moment, so it starts on arrival and not when
    // MoveToConveyor was called.
    case EState::CONVEYOR: _startTimeOnConveyor = static_cast<float>(engine::Time::realtimeSinceStartup()); break;
    case EState::CAUSE_COLLAPSE: {
      // Kept so that the box can be set back to its exact rotation after the shake, before it is
      // launched.
      const engine::Quaternion rotation = transform()->rotation();
      engine::Ref<Box> self(this);
      engine::DOPunchRotation(transform(), {10, 10, 10}, 1.0f, 50, 1.0f)->SetLink(this)->OnComplete([self, rotation] {
        // The shake lasts a second, so the box is looked up again through the reference before it
        // is used.
        Box* box = self.Get();
        if (!box) return;
        box->transform()->SetRotation(rotation);
        if (engine::Rigidbody* body = box->_body.Get()) {
          // A kinematic body does not respond to velocity or torque, so it has to become dynamic
          // before the launch.
          body->SetIsKinematic(false);
          body->SetVelocity(box->CalculateVelocity());
          body->AddTorque({0, 5, 0}, engine::EForceMode::IMPULSE);
        }
        if (engine::Collider* collider = box->_collider.Get()) {
          // With its collider off for the first second the box passes through whatever surrounds
          // it; a shelving hit can be reported only after ReEnableCollider has run.
          collider->SetEnabled(false);
          box->Invoke("ReEnableCollider", 1.0f);
        }
      });
      break;
    }
    case EState::GROUNDED:
    case EState::FORKLIFT:
      if (engine::Animation* animation = _animation.Get()) animation->Stop();
      // An animation stopped midway can leave the box at a changed scale, so the scale is restored
      // after the stop.
      transform()->SetLocalScale(_originalScale);
      break;
    case EState::COMPLETE: break;
  }
}

void Box::FixedUpdate() {
  engine::Collider* collider = _collider.Get();
  if (collider && collider->isTrigger()) CheckSupport();
}

// A resting box drops straight down when what held it has gone: another
// box more than 2 units below, or the ground. Shelving keeps it in place.
// Only the nearest thing below other than the box itself counts; the ray
// starts on the box's top face, which the query leaves out, so the nearest
// hit is that thing and the whole list is read only when it is not.
void Box::CheckSupport() {
  const engine::Vector3 origin = transform()->position() + engine::Vector3(0, 0.5f, 0);
  const engine::Ray ray(origin, engine::Vector3(0, -1, 0));
  // All layers except the ignored one.
  const uint32_t mask = ~(1u << SUPPORT_RAY_IGNORED_LAYER);
  engine::RaycastHit nearest;
  // Trigger colliders must count as hits, because resting boxes are triggers themselves and would
  // otherwise not be seen as support. With nothing inside the ray's length the box stays as it is.
  if (!engine::Physics::Raycast(ray, nearest, SUPPORT_RAY_LENGTH, mask, engine::EQueryTriggerInteraction::COLLIDE))
    return;
  if (nearest.collider && nearest.collider->gameObject() != gameObject()) {
    ReactToSupport(nearest);
    return;
  }
  for (const engine::RaycastHit& hit :
       engine::Physics::RaycastAll(ray, SUPPORT_RAY_LENGTH, mask, engine::EQueryTriggerInteraction::COLLIDE)) {
    if (!hit.collider || hit.collider->gameObject() == gameObject()) continue;
    ReactToSupport(hit);
    return;
  }
}

void Box::ReactToSupport(const engine::RaycastHit& hit) {
  engine::GameObject* other = hit.collider->gameObject();
  if (Box* below = other->GetComponent<Box>()) {
    // The distance is measured from 0.5 above this box's position. A box whose top lies 0.5 below
    // that position gives 1.0 and holds it; one 1.6 below gives 2.1 and lets it drop.
    if (hit.distance > 2.0f) {
      engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "HIT BOX:" + GetName() + " " + ColourName(below->_colour) +
                        " " + StateName(below->_state) + " " + std::to_string(hit.distance));
      EnableFalling();
    }
  } else if (other->GetName() == "Ground") {
    // There is no distance test for the ground: as the nearest hit it releases the box at any
    // height within the ray. Other objects match neither branch and keep the box kinematic.
    engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "HIT:" + GetName() + " " + ColourName(_colour) +
                      " LEN:" + std::to_string(hit.distance) + "NAME:" + other->GetName());
    EnableFalling();
  }
}

void Box::Update() {
  if (!GameController::_pExists() || _state != EState::CONVEYOR) return;
  transform()->Translate(transform()->forward() * (CONVEYOR_SPEED * engine::Time::deltaTime()), true);
  // A ride that began at 10.0 s ends on the first frame after 13.0 s, about 9 units along. The
  // state change also stops the movement, through the check at the top.
  if (engine::Time::realtimeSinceStartup() - TIME_ON_CONVEYOR > _startTimeOnConveyor)
    SwitchState(_isValidBox ? EState::COMPLETE : EState::CAUSE_COLLAPSE);
}

void Box::OnCollisionEnter(const engine::Collision& collision) {
  // Only a box in the collapse state can bring shelving down; contacts in other states are
  // ignored.
  if (_state != EState::CAUSE_COLLAPSE) return;
  engine::Collider* other = collision.collider();
  if (!other || !other->CompareTag(GlobalDefines::TAG_SHELVING)) return;
  const LevelServices& services = LevelServices::Get();
  if (services.triggerCollapse) services.triggerCollapse(transform()->position(), ELevelEndCause::SHELF_HIT_BY_BOX);
  if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GAME_IMPACT, transform());
}

void Box::SetOnForkLift() { EnableStacking(false); }

// Whatever the argument, this sets _onForkLift, which only Awake clears, so EnableFalling has no
// effect on the box from here on. The argument decides only whether the collider stays on.
void Box::EnableStacking(bool enableCollider) {
  _onForkLift = true;
  if (engine::Rigidbody* body = _body.Get()) {
    body->SetIsKinematic(true);
    body->SetConstraints(engine::ERigidbodyConstraints::NONE);
  }
  if (engine::Collider* collider = _collider.Get()) {
    collider->SetEnabled(enableCollider);
    collider->SetIsTrigger(false);
  }
}

void Box::EnableFalling() {
  if (_onForkLift) return;
  if (engine::Rigidbody* body = _body.Get()) {
    body->SetIsKinematic(false);
    // Only vertical movement is left free, so the box can neither drift sideways nor tip over as
    // it drops.
    body->SetConstraints(engine::ERigidbodyConstraints::FREEZE_POSITION_X |
                         engine::ERigidbodyConstraints::FREEZE_POSITION_Z |
                         engine::ERigidbodyConstraints::FREEZE_ROTATION);
  }
  if (engine::Collider* collider = _collider.Get()) {
    collider->SetEnabled(true);
    // No longer a trigger, the box is skipped by FixedUpdate, so the release is not repeated on
    // each physics step.
    collider->SetIsTrigger(false);
  }
}

void Box::ReleaseFromParent() {
  // SetOnForkLift leaves the collider off, so it is turned on again before physics takes over the
  // body.
  if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(true);
  transform()->SetParent(nullptr, true);
  gameObject()->SetLayer(1);
  if (engine::Rigidbody* body = _body.Get()) {
    body->SetIsKinematic(false);
    body->SetUseGravity(true);
  }
}

// Validity is stored now but read only at the end of the ride, while the controller hears of an
// invalid box at once, before any delay. With a delay of 2 the box waits 1.2 s, flies for 0.5 s
// and rides for 3 s, so its outcome comes after about 4.7 s.
void Box::MoveToConveyor(int delay, engine::Transform* conveyorPoint, bool isValid) {
  transform()->SetParent(nullptr, true);
  _isValidBox = isValid;
  if (!isValid && GameController::_pExists()) GameController::_pInstance()->_pIsInValidBoxOnConveyor(true);
  StartRoutine(MoveToConveyorRoutine(delay, conveyorPoint));
}

engine::Routine Box::MoveToConveyorRoutine(int delay, engine::Ref<engine::Transform> conveyorPoint) {
  const double wait = delay * 0.6;
  // A delay of zero or less still waits one frame.
  if (wait > 0)
    co_await engine::Seconds{wait};
  else
    co_await engine::NextFrame{};
  if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GUI_WHOOSH);
  engine::Transform* point = conveyorPoint.Get();
  // The conveyor point may be gone after the wait; the box then stays where it is and its state
  // does not change.
  if (!point) co_return;
  engine::Ref<Box> self(this);
  engine::DOMove(transform(), point->position(), 0.5f)->SetLink(this)->OnComplete([self] {
    if (Box* box = self.Get()) {
      box->SwitchState(EState::CONVEYOR);
      GameHaptics::DoHaptic(eHapticType::MEDIUM_IMPACT);
    }
  });
  // Runs alongside the move for the same time. The rotation also sets the forward direction along
  // which Update carries the box.
  engine::DORotateQuaternion(transform(), point->rotation(), 0.5f)->SetLink(this);
}

// Builds an arc that peaks 5 units above the box: the height fixes the upward speed, and the time
// up plus the time down fixes the sideways speed. With gravity -10 and a target 4 units away in x
// at equal height, vy is 10, up and down take 1 s each, and the x speed is 4 / 2 = 2.
engine::Vector3 Box::CalculateVelocity() const {
  const engine::Vector3 target =
      GameController::_pExists() ? GameController::_pInstance()->GetRandomBoxRejectPosition() : engine::Vector3(0);
  const float g = engine::Physics::gravity().y;
  const float h = 5.0f;
  const engine::Vector3 p = transform()->position();
  // The roots and divisions below need gravity that points down; zero, upward or NaN gravity gives
  // no launch speed.
  if (!(g < 0)) return {0, 0, 0};
  const float vy = std::sqrt(-2.0f * g * h);
  const float up = std::sqrt(-2.0f * h / g);
  const float downSquare = 2.0f * ((target.y - p.y) - h) / g;
  // A reject point more than 5 units above the box has no real fall time;
  // the box then only rises, so no NaN reaches the physics world.
  const float down = downSquare > 0 ? std::sqrt(downSquare) : 0.0f;
  // The time up is above zero for finite downward gravity, so the division holds even when the
  // time down is 0.
  const float flight = up + down;
  return {(target.x - p.x) / flight, vy, (target.z - p.z) / flight};
}

void Box::ReEnableCollider() {
  if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(true);
}

// Awake calls this once; code that changes _colour later has to call it again for the particles to
// follow.
void Box::SetSelectedPfxColour() {
  if (engine::ParticleSystem* pfx = _selectedPfx.Get()) pfx->startColor = ColourOf(_colour);
}
