/*
 * Runs one forklift as a state machine that drives along a drawn path, brushes or crashes into
 * obstacles, and spins until tapped back under control. SwitchState runs a state's entry work
 * once, while UpdateState does the frame-by-frame work of FOLLOW_PATH and SPIN. Entering
 * FOLLOW_PATH plays a shake first, and only its completion sets _isMoving and lets the forklift
 * drive. Driving, slipping past shelving and recovering from a spin share _currentIndex, which
 * they move through AdvancePathPoint. A line drawer has to be set before there is a path to
 * follow.
 */
#include "gameplay/forklift/ForkLift.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/hazards/RagdollController.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/warehouse/BoxStack.h"

using GameDefines::GlobalDefines;

ENGINE_REGISTER_ENUM(ForkLift::EState, {{"IDLE", 0},
                                        {"FOLLOW_PATH", 1},
                                        {"COLLECT_BOX", 2},
                                        {"UNLOAD_BOXES", 3},
                                        {"COLLIDE_SHELVES", 4},
                                        {"COLLIDE_FORKLIFT", 5},
                                        {"SPIN", 6},
                                        {"FORKLIFT", 7},
                                        {"CONTROL_SPIN", 8}});

ENGINE_REGISTER_STRUCT(ForkLift::TapRange) {
  t.Field("x", &ForkLift::TapRange::x);
  t.Field("y", &ForkLift::TapRange::y);
}

ENGINE_REGISTER_TYPE(ForkLift) {
  t.Field("_controlSpinTapsMinMax", &ForkLift::_controlSpinTapsMinMax);
  t.Field("_moveSpeed", &ForkLift::_moveSpeed);
  t.Field("_turnSpeed", &ForkLift::_turnSpeed);
  t.Field("_spinMoveSpeedMultiplier", &ForkLift::_spinMoveSpeedMultiplier);
  t.Field("_spinRotateSpeed", &ForkLift::_spinRotateSpeed);
  t.Field("_carryPoint", &ForkLift::_carryPoint);
  t.Field("_liftRiser", &ForkLift::_liftRiser);
  t.Field("_robotHead", &ForkLift::_robotHead);
  t.Field("_leftRobotFork", &ForkLift::_leftRobotFork);
  t.Field("_rightRobotFork", &ForkLift::_rightRobotFork);
  t.Field("_leftRobotShoulder", &ForkLift::_leftRobotShoulder);
  t.Field("_rightRobotShoulder", &ForkLift::_rightRobotShoulder);
  t.Field("_impactFx", &ForkLift::_impactFx);
  t.Field("_ragdollController", &ForkLift::_ragdollController);
  t.Field("_selectionLineRenderer", &ForkLift::_selectionLineRenderer);
  t.Field("_selectionRingColour", &ForkLift::_selectionRingColour);
  t.Field("_colour", &ForkLift::_colour);
}

namespace {
float LengthSquared(const engine::Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

engine::Vector3 MoveTowards(const engine::Vector3& from, const engine::Vector3& to, float maxStep) {
  const engine::Vector3 d = to - from;
  const float length = std::sqrt(LengthSquared(d));
  // Arriving returns the target itself, so a step never overshoots: at distance 5 a step of 2
  // covers 2, at distance 1 it lands exactly. The zero test keeps the division below from seeing a
  // zero length.
  if (length <= maxStep || length == 0.0f) return to;
  return from + d / length * maxStep;
}

// Spherical interpolation toward a facing, the factor clamped to 0..1.
engine::Quaternion TurnToward(const engine::Quaternion& from, const engine::Vector3& direction, float factor) {
  const engine::Quaternion target = engine::LookRotation(direction);
  // The factor is a share of the remaining angle, so the turn slows as it nears the target.
  return glm::slerp(from, target, std::clamp(factor, 0.0f, 1.0f));
}

engine::Vector3 Normalised(const engine::Vector3& v) {
  const float length = std::sqrt(LengthSquared(v));
  // A zero vector stays zero instead of becoming NaN, so callers may pass a difference of two
  // equal points.
  return length > 0 ? v / length : engine::Vector3(0, 0, 0);
}
}  // namespace

const char* ForkLift::StateName(EState state) {
  // Indexed by the state's number, so the order must match the values registered above, and the
  // bound of 9 must grow with the list.
  static const char* const NAMES[] = {"IDLE",           "FOLLOW_PATH", "COLLECT_BOX", "UNLOAD_BOXES", "COLLIDE_SHELVES",
                                      "COLLIDE_FORKLIFT", "SPIN",      "FORKLIFT",    "CONTROL_SPIN"};
  const int i = static_cast<int>(state);
  return i >= 0 && i < 9 ? NAMES[i] : "UNKNOWN";
}

LineDrawer* ForkLift::_pLineDrawer() const { return _lineDrawer.Get(); }

void ForkLift::Awake() {
  _body = GetComponent<engine::Rigidbody>();
  _colliders.clear();
  for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(true)) _colliders.emplace_back(c);
  if (engine::Transform* head = _robotHead.Get()) _baseRobotHeadHeight = head->localPosition().y;
  if (engine::Rigidbody* body = _body.Get()) {
    body->SetUseGravity(true);
    body->SetIsKinematic(false);
  }
  // Hidden until DisplayImpactFx moves it to a contact point and shows it.
  if (engine::GameObject* fx = _impactFx.Get()) fx->SetActive(false);
  if (engine::LineRenderer* ring = _selectionLineRenderer.Get()) {
    ring->material()->SetColor(_selectionRingColour);
    ring->SetEnabled(false);
  }
  SetRequiredTapsToControlSpin();
}

// The scene's stacks and the model's renderers are all awake by the first
// frame (a level's objects wake one root at a time).
void ForkLift::Start() {
  _boxStacks.clear();
  for (BoxStack* stack : engine::FindObjectsOfType<BoxStack>()) _boxStacks.emplace_back(stack);
  _rend = GetComponentInChildren<engine::SkinnedMeshRenderer>();
  if (engine::SkinnedMeshRenderer* rend = _rend.Get()) {
    for (engine::Material* material : rend->materials()) {
      // The first material with "Tyres" in its name is the one UpdateState scrolls while driving.
      // If none matches, _tracks stays as it was and an empty one just skips the scrolling.
      if (material && material->GetName().find("Tyres") != std::string::npos) {
        _tracks = material;
        break;
      }
    }
  }
  engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "tracks:" + (_tracks ? _tracks->GetName() : std::string()));
}

void ForkLift::SetRequiredTapsToControlSpin() {
  // Drawn in Awake and again after each regained spin, so the number of taps can differ from spin
  // to spin.
  _requiredTapsToControlSpin = engine::Random::Range(_controlSpinTapsMinMax.x, _controlSpinTapsMinMax.y);
}

void ForkLift::Update() {
  if (!GameController::_pExists()) return;
  // Once the game is over UpdateState no longer runs, so driving and spinning stop whatever _state
  // says.
  if (GameController::_pInstance()->_pGameState() != GameController::EGameState::GAME_OVER) {
    UpdateState();
    return;
  }
  if (GameSound::IsHeld(_engineAudioSource)) GameSound::Stop(_engineAudioSource);
  if (GameSound::IsHeld(_spinAudioSource)) GameSound::Stop(_spinAudioSource);
  // Resetting the voices makes later game-over frames find nothing to stop.
  _engineAudioSource.Reset();
  _spinAudioSource.Reset();
}

void ForkLift::UpdateState() {
  const float dt = engine::Time::deltaTime();
  if (_state == EState::SPIN) {
    // The slide uses the heading saved by StateSpin, because the rotation below keeps changing the
    // current one. The sine adds a sway along x of at most 4 units per second either way.
    const engine::Vector3 slide = _spinDirection * (_moveSpeed * _spinMoveSpeedMultiplier * dt) +
                                  engine::Vector3(4.0f * static_cast<float>(std::sin(engine::Time::time())) * dt, 0, 0);
    transform()->Translate(slide, true);
    transform()->Rotate({0, _spinRotateSpeed * dt, 0}, false);
    return;
  }
  // _isMoving stays false until the shake begun by StateFollowPath completes, so the state alone
  // does not start the drive.
  if (_state != EState::FOLLOW_PATH || !_isMoving) return;
  LineDrawer* drawer = _lineDrawer.Get();
  // A missing drawer counts as an empty path and leads straight to the end-of-path branch.
  const int count = drawer ? static_cast<int>(drawer->_pPositions().size()) : 0;
  if (_currentIndex < count) {
    const std::vector<engine::Vector3>& points = drawer->_pPositions();
    // The forklift's own height replaces that of the path points, so the drawn line can neither
    // lift nor tilt it.
    const float y = transform()->position().y;
    const engine::Vector3& p = points[static_cast<size_t>(_currentIndex)];
    // The head looks up to four points ahead, capped at the last one: with 10 points and index 7
    // it looks at point 9.
    const engine::Vector3& l = points[static_cast<size_t>(std::min(count - 1, _currentIndex + 4))];
    // Both arguments are copies, so whatever AdvancePathPoint does to the drawer's points during
    // the call cannot shift the targets.
    MoveToTimeSafe({p.x, y, p.z}, {l.x, y, l.z});
    if (engine::Material* tracks = _tracks.Get()) {
      engine::Vector2 offset = tracks->mainTextureOffset();
      offset.y -= 1.3f * dt;
      tracks->SetMainTextureOffset(offset);
    }
  } else {
    // Listeners run while the state is still FOLLOW_PATH; IDLE is set afterwards, directly, as it
    // has no entry work.
    _OnReachedEndOfPath.Raise(this);
    _state = EState::IDLE;
  }
}

// Splits a sped-up frame into as many steps as the rounded time scale, so each step is about as
// long as at normal speed. At scale 3 with a delta of 0.06 it takes three steps of 0.02, each
// turning, moving and checking for boxes.
void ForkLift::MoveToTimeSafe(const engine::Vector3& destination, const engine::Vector3& lookTarget) {
  const int n = static_cast<int>(std::nearbyint(engine::Time::timeScale()));
  // A paused game rounds to 0 steps, which would divide by zero below.
  if (n <= 0) return;
  const float s = engine::Time::deltaTime() / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    engine::Transform* t = transform();
    if (engine::Transform* head = _robotHead.Get()) {
      const engine::Vector3 look = lookTarget - t->position();
      // The head turns at 0.382 of the body's rate. A zero direction is skipped here and for the
      // body, since it defines no facing.
      if (LengthSquared(look) > 0) head->SetRotation(TurnToward(head->rotation(), look, s * _turnSpeed * 0.382f));
    }
    const engine::Vector3 toward = destination - t->position();
    if (LengthSquared(toward) > 0) t->SetRotation(TurnToward(t->rotation(), toward, s * _turnSpeed));
    // The move goes straight at the destination whatever the current facing, so a slow turn does
    // not widen the path.
    t->SetPosition(MoveTowards(t->position(), destination, s * _moveSpeed));
    // The distance is left squared, so NEXT_WAYPOINT_DIST is a squared distance too.
    if (LengthSquared(destination - t->position()) <= NEXT_WAYPOINT_DIST) AdvancePathPoint();
    // Checked in every step rather than once per frame, so a fast time scale does not stretch the
    // gap between checks.
    CheckBoxCollection();
  }
}

// Moves the index and trims the drawn line together. Path progress should go through here, or the
// line shown and the point being driven to drift apart.
void ForkLift::AdvancePathPoint() {
  _currentIndex += 1;
  if (LineDrawer* drawer = _lineDrawer.Get()) drawer->RemoveFirstLinePosition();
}

void ForkLift::OnCollisionEnter(const engine::Collision& collision) {
  engine::Collider* other = collision.collider();
  if (!other) return;
  if (other->CompareTag(GlobalDefines::TAG_SHELVING)) {
    const LevelServices& services = LevelServices::Get();
    // Without a collapse controller, or while a collapse is already running, shelving contact is
    // ignored. The return also skips the impact sound below.
    if (!services.CollapseControllerExists() || (services.isCollapsing && services.isCollapsing())) return;
    OnShelvingContact(other);
  } else if (other->CompareTag(GlobalDefines::TAG_FORKLIFT)) {
    // Stored before the switch because StateCollideForkLift reads it at once for the push
    // direction and the effect's position. A collision without contacts leaves the earlier point
    // in place.
    if (collision.contactCount() > 0) _collisionPoint = collision.GetContact(0).point;
    SwitchState(EState::COLLIDE_FORKLIFT);
  }
  if (GameSound::_pExists() && !other->CompareTag(GlobalDefines::TAG_GROUND))
    GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GAME_IMPACT, transform());
}

// Head-on into shelving crashes; a brush wobbles the shelving and, when
// both are nearly still and close, skips a path point to slip past.
void ForkLift::OnShelvingContact(engine::Collider* shelving) {
  engine::Vector3 wobble(1, 0, 0);
  engine::Transform* piece = shelving->transform();
  engine::Transform* unit = piece->parent();
  engine::Transform* row = unit ? unit->parent() : nullptr;
  // The direction from the row to the unit tells which side was hit. If either parent is missing
  // it is zero, and the wobble falls to (1, 0, 0) below.
  const engine::Vector3 d = unit && row ? Normalised(unit->position() - row->position()) : engine::Vector3(0, 0, 0);
  // The wobble points from the unit back toward its row, along z when the offset is almost purely
  // +z and along x otherwise.
  if (d.z > 0.9f)
    wobble = {0, 0, -1};
  else
    wobble = {d.x > 0 ? -1.0f : 1.0f, 0, 0};
  const engine::Vector3 forward = transform()->forward();
  const float facing = wobble.x * forward.x + wobble.y * forward.y + wobble.z * forward.z;
  // True when facing is below -0.6, which means driving within about 53 degrees of straight
  // against the wobble. With wobble (-1, 0, 0), forward (1, 0, 0) gives 2 and crashes, while
  // forward (0, 0, 1) gives 1 and only brushes.
  if (1.0f - facing > 1.6f) {
    SwitchState(EState::COLLIDE_SHELVES);
    return;
  }
  engine::Rigidbody* shelfBody = shelving->attachedRigidbody();
  // Linear and turning speed are added into one figure: 0.2 and 0.3 give 0.2 + 0.4 = 0.6, too
  // lively for the skip below. Shelving without a body counts as still.
  const float shelfMotion = shelfBody ? std::sqrt(LengthSquared(shelfBody->velocity())) +
                                            std::sqrt(LengthSquared(shelfBody->angularVelocity())) / 0.75f
                                      : 0.0f;
  const float ownSpin = _body ? std::sqrt(LengthSquared(_body->angularVelocity())) : 0.0f;
  const float distance = std::sqrt(LengthSquared(transform()->position() - piece->position()));
  if (shelfMotion < 0.5f && ownSpin < 0.3f && distance < 1.618f) AdvancePathPoint();
  const LevelServices& services = LevelServices::Get();
  // The service callbacks are optional, so each is tested before its call.
  if (services.triggerWobble) services.triggerWobble(piece->position(), wobble);
}

void ForkLift::OnMouseDown() {
  if (_state != EState::SPIN) return;
  _requiredTapsToControlSpin -= 1;
  // Taps count only while spinning, and nothing else happens until the drawn number is used up.
  if (_requiredTapsToControlSpin > 0) return;
  LineDrawer* drawer = _lineDrawer.Get();
  const int count = drawer ? static_cast<int>(drawer->_pPositions().size()) : 0;
  int nearest = 0;
  float best = 0;
  for (int i = 0; i < count; ++i) {
    const float d = LengthSquared(drawer->_pPositions()[static_cast<size_t>(i)] - transform()->position());
    // Squared distances are enough to find the nearest path point, and the strict comparison keeps
    // the earlier one on a tie. With an empty path nearest stays 0.
    if (i == 0 || d < best) {
      best = d;
      nearest = i;
    }
  }
  while (_currentIndex != nearest && _currentIndex < count - 1) AdvancePathPoint();
  SetRequiredTapsToControlSpin();
  SwitchState(EState::CONTROL_SPIN);
}

// The voices come from the sound facade, so a looping one could play on after the forklift is
// gone.
void ForkLift::OnDestroy() { StopAllAudioSources(); }

void ForkLift::SwitchState(EState state) {
  // Asking for the current state does nothing, so its entry work is not repeated by a second
  // contact or request.
  if (state == _state) return;
  // Set before the entry work, because an entry method may switch again: StateSpin does so during
  // its cooldown, and the nested call must see SPIN as the state being left.
  _state = state;
  switch (state) {
    case EState::FOLLOW_PATH: StateFollowPath(); break;
    case EState::COLLECT_BOX: StateLoadBox(); break;
    case EState::UNLOAD_BOXES: StateUnloadBoxes(); break;
    case EState::COLLIDE_SHELVES: StateCollideShelves(); break;
    case EState::COLLIDE_FORKLIFT: StateCollideForkLift(); break;
    case EState::SPIN: StateSpin(); break;
    case EState::CONTROL_SPIN: StateControlSpin(); break;
    case EState::IDLE:
    case EState::FORKLIFT: break;
  }
}

void ForkLift::SetLineDrawer(LineDrawer* lineDrawer) {
  _lineDrawer = lineDrawer;
  // Read once here, so a later change in the drawer shows only after another call. A null drawer
  // gives false.
  _hasValidEndPosition = lineDrawer && lineDrawer->_pHasValidEndPosition();
}

void ForkLift::StateFollowPath() {
  if (GameSound::_pExists() && !GameSound::IsHeld(_engineStartAudioSource))
    _engineStartAudioSource = GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GAME_FORKLIFT_ENGINE_START, transform());
  // The tween callbacks hold a reference that they test on use, so one that fires after the
  // forklift is gone does nothing.
  engine::Ref<ForkLift> self(this);
  DoShakeScale([self] {
    ForkLift* forkLift = self.Get();
    if (!forkLift) return;
    // The engine loop joins only after the shake, and a voice still live is kept rather than
    // doubled.
    if (GameSound::_pExists() && !GameSound::IsHeld(forkLift->_engineAudioSource))
      forkLift->_engineAudioSource =
          GameSound::PlayLoopingSFX(GlobalDefines::AUDIOGROUP_GAME_FORKLIFT_ENGINE, forkLift->transform());
    forkLift->_isMoving = true;
    engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + " _isMoving True");
  });
}

void ForkLift::DoShakeScale(std::function<void()> onComplete) {
  engine::Tween* shake = engine::DOShakeScale(transform(), 0.5f, 0.15f, 10, 90, true)->SetLink(this);
  if (onComplete) shake->OnComplete(std::move(onComplete));
}

void ForkLift::StateCollideShelves() {
  if (engine::Rigidbody* body = _body.Get()) body->SetUseGravity(true);
  ActivateRagDoll();
  ReleaseBoxes();
  StopAllAudioSources();
  const LevelServices& services = LevelServices::Get();
  // The end cause travels with the collapse request; unlike a forklift crash, this state does not
  // switch the game state itself.
  if (services.triggerCollapse) services.triggerCollapse(transform()->position(), ELevelEndCause::SHELF_HEAD_ON);
}

void ForkLift::StateCollideForkLift() {
  // Pointing from the contact to the forklift drives it away from whatever it struck. If the two
  // coincide the push is zero.
  const engine::Vector3 push = Normalised(transform()->position() - _collisionPoint);
  ThrowAndTumble(push, COLLISION_FORCE, COLLISION_TORQUE);
  if (GameController::_pExists()) {
    GameController* controller = GameController::_pInstance();
    controller->DoCameraShake();
    // From the next Update on, GAME_OVER keeps the forklift from being driven, leaving its motion
    // to the throw above.
    controller->SwitchGameState(GameController::EGameState::GAME_OVER, ELevelEndCause::FORKLIFT_CRASH);
  }
  if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GAME_FORKLIFT_COLLISION);
  GameHaptics::DoHaptic(eHapticType::HEAVY_IMPACT);
  ActivateRagDoll();
  ReleaseBoxes();
  DisplayImpactFx(_collisionPoint);
  StopAllAudioSources();
}

void ForkLift::DisplayImpactFx(const engine::Vector3& position) {
  if (engine::GameObject* fx = _impactFx.Get()) {
    fx->transform()->SetPosition(position);
    fx->SetActive(true);
  }
}

void ForkLift::StateSpin() {
  // Stops the drive; it resumes only when StateFollowPath's shake has completed again.
  _isMoving = false;
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  // A spin too soon after the last start or recovery is refused and the path resumes. Real time is
  // used, so the game's time scale does not stretch or shorten the cooldown.
  if (now - OIL_SLICK_SPIN_COOLDOWN < _oilSlickSpinStartTime) {
    SwitchState(EState::FOLLOW_PATH);
    return;
  }
  _oilSlickSpinStartTime = now;
  _spinDirection = transform()->forward();
  // Stopped but not reset, so that StateControlSpin can resume the same voice.
  if (GameSound::IsHeld(_engineAudioSource)) GameSound::Stop(_engineAudioSource);
  if (GameSound::_pExists() && !GameSound::IsHeld(_spinAudioSource))
    _spinAudioSource = GameSound::PlayLoopingSFX(GlobalDefines::AUDIOGROUP_GAME_FORKLIFT_SPIN, transform());
  GameHaptics::DoHaptic(eHapticType::WARNING);
}

void ForkLift::StateControlSpin() {
  if (engine::Rigidbody* body = _body.Get()) body->SetVelocity({0, 0, 0});
  // Restarts the cooldown at the moment of recovery, giving the forklift time to leave the slick
  // before it can spin again.
  _oilSlickSpinStartTime = static_cast<float>(engine::Time::realtimeSinceStartup());
  engine::Ref<ForkLift> self(this);
  // Until the shake ends the state stays CONTROL_SPIN, in which UpdateState moves nothing.
  DoShakeScale([self] {
    if (ForkLift* forkLift = self.Get()) forkLift->SwitchState(EState::FOLLOW_PATH);
  });
  if (GameSound::IsHeld(_engineAudioSource)) GameSound::Resume(_engineAudioSource);
  if (GameSound::IsHeld(_spinAudioSource)) GameSound::Stop(_spinAudioSource);
}

// A push taken from a contact point mostly slants down (the forklift's
// position is its base on the floor, an explosive box's centre sits low); the
// floor would take that blow and its contacts would stop the turn in the same
// step. Only the horizontal part throws, and the torque about that horizontal
// axis rolls the forklift over.
void ForkLift::ThrowAndTumble(const engine::Vector3& direction, float impulse, float torqueImpulse) {
  engine::Rigidbody* body = _body.Get();
  if (!body) return;
  // Normalised after the height is dropped, so a slanted push keeps its full strength: (0.6, -0.8,
  // 0) becomes (1, 0, 0). A purely vertical push becomes zero and throws nothing.
  const engine::Vector3 along = Normalised({direction.x, 0, direction.z});
  body->SetUseGravity(true);
  // Lifted before the impulses, since a constrained axis would not respond to them.
  body->SetConstraints(engine::ERigidbodyConstraints::NONE);
  body->AddForce(along * impulse, engine::EForceMode::IMPULSE);
  body->AddTorque(along * torqueImpulse, engine::EForceMode::IMPULSE);
}

void ForkLift::ActivateRagDoll() {
  if (RagdollController* ragdoll = _ragdollController.Get()) ragdoll->ToggleRagdoll(true);
}

void ForkLift::ReleaseBoxes() {
  // Boxes that no longer exist are skipped, and the list itself is left unchanged.
  for (const engine::Ref<Box>& box : _collectedBoxes)
    if (Box* b = box.Get()) b->ReleaseFromParent();
}

void ForkLift::StopAllAudioSources() {
  if (GameSound::IsHeld(_engineAudioSource)) GameSound::Stop(_engineAudioSource);
  if (GameSound::IsHeld(_engineStartAudioSource)) GameSound::Stop(_engineStartAudioSource);
  if (GameSound::IsHeld(_spinAudioSource)) GameSound::Stop(_spinAudioSource);
}

void ForkLift::DrawSelectionRing(float radius, float lineWidth) {
  engine::LineRenderer* ring = _selectionLineRenderer.Get();
  if (!ring) return;
  // Local points let the ring travel and turn with the forklift.
  ring->SetUseWorldSpace(false);
  ring->SetStartWidth(lineWidth);
  ring->SetEndWidth(lineWidth);
  std::vector<engine::Vector3> points;
  points.reserve(361);
  // One point per degree, with the 361st repeating the first to close the circle. At radius 2,
  // step 0 gives (0, 0.1, 2) and step 90 gives (2, 0.1, 0).
  for (int i = 0; i <= 360; ++i) {
    const double a = i * 3.14159265358979323846 / 180.0;
    points.emplace_back(static_cast<float>(std::sin(a) * radius), 0.1f, static_cast<float>(std::cos(a) * radius));
  }
  ring->SetPositions(std::move(points));
}

void ForkLift::ToggleSelectionRing(bool isActive) {
  engine::LineRenderer* ring = _selectionLineRenderer.Get();
  if (!ring) return;
  // Showing enables the ring before it grows; hiding leaves it enabled until the shrink completes,
  // so the shrink can be seen.
  if (isActive) ring->SetEnabled(true);
  engine::Ref<ForkLift> self(this);
  // The tween starts from the current radius, so a ring caught partway continues from the size it
  // has.
  engine::Tween* tween = engine::Tweens::To(
      [self] { return self ? self->_selectionRingRadius : 0.0f; },
      [self](float r) {
        if (ForkLift* f = self.Get()) f->_selectionRingRadius = r;
      },
      isActive ? MAX_SELECT_SELECTION_RADIUS : MIN_SELECT_SELECTION_RADIUS, 0.35f);
  // Changing the radius alone draws nothing, so the points are rebuilt on each tween update.
  tween->SetLink(this)->OnUpdate([self] {
    if (ForkLift* f = self.Get()) f->DrawSelectionRing(f->_selectionRingRadius, SELECTION_LINE_WIDTH);
  });
  if (!isActive)
    tween->OnComplete([self] {
      if (ForkLift* f = self.Get())
        if (engine::LineRenderer* r = f->_selectionLineRenderer.Get()) r->SetEnabled(false);
    });
}
