#pragma once

#include <limits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/warehouse/Box.h"

namespace engine {
class Collider;
class LineRenderer;
class Material;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace engine

class BoxStack;
class Conveyor;
class LineDrawer;
class RagdollController;

// A robot forklift of one colour: rests while its path is drawn, then
// drives it point by point, picks up marked boxes of its colour on the way
// and, at the end of a path that reaches its conveyor, unloads there.
// Contacts crash it (another forklift) or hit shelving; an oil slick spins
// it until the player has tapped it enough times.
class ForkLift final : public engine::Behaviour {
  ENGINE_TYPE(ForkLift, engine::Behaviour)

 public:
  enum class EState {
    IDLE = 0,
    FOLLOW_PATH = 1,
    COLLECT_BOX = 2,
    UNLOAD_BOXES = 3,
    COLLIDE_SHELVES = 4,
    COLLIDE_FORKLIFT = 5,
    SPIN = 6,
    FORKLIFT = 7,
    CONTROL_SPIN = 8,
  };

  // A whole-number range: first inclusive, second exclusive.
  struct TapRange {
    ENGINE_STRUCT(TapRange)
    int32_t x = 3;
    int32_t y = 6;
  };

  static constexpr const char* DEBUG_LOG_PREFIX = "[ForkLift] ";
  static constexpr float NEXT_WAYPOINT_DIST = 3.0f;
  static constexpr float BOX_HEIGHT_OFFSET = 1.2f;
  static constexpr float COLLISION_FORCE = 8000.0f;
  static constexpr float COLLISION_TORQUE = 5000.0f;
  static constexpr float MAX_SELECT_SELECTION_RADIUS = 2.0f;
  static constexpr float MIN_SELECT_SELECTION_RADIUS = 0.25f;
  static constexpr float SELECTION_LINE_WIDTH = 0.1f;
  static constexpr float COLLECT_BOX_COOLDOWN = 1.0f;
  static constexpr float OIL_SLICK_SPIN_COOLDOWN = 5.0f;

  static const char* StateName(EState state);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnMouseDown() override;
  void OnDestroy() override;

  void SwitchState(EState state);
  void SetLineDrawer(LineDrawer* lineDrawer);
  void ToggleSelectionRing(bool isActive);
  void ActivateRagDoll();
  // Throws the forklift along the floor in `direction`'s horizontal part and
  // tumbles it about that axis (gravity on, rotation freed).
  void ThrowAndTumble(const engine::Vector3& direction, float impulse, float torqueImpulse);
  void ReleaseBoxes();
  void UnLoad(Conveyor* conveyor);
  void StopAllAudioSources();
  void SetRequiredTapsToControlSpin();

  // Box pickup while driving (once per driving sub-step).
  void CheckBoxCollection();

  engine::Transform* _pCarryPoint() const { return _carryPoint.Get(); }
  bool _pHasValidEndPosition() const { return _hasValidEndPosition; }
  EState _pState() const { return _state; }
  const std::vector<engine::Ref<Box>>& _pCollectedBoxes() const { return _collectedBoxes; }
  Box::EBoxColour _pColor() const { return _colour; }
  bool _pIsMoving() const { return _isMoving; }
  int _pCurrentIndex() const { return _currentIndex; }
  LineDrawer* _pLineDrawer() const;

  // Raised with the forklift when it has passed the last point of its path.
  engine::Event<ForkLift*> _OnReachedEndOfPath;

  // Set in the level's data.
  TapRange _controlSpinTapsMinMax;
  float _moveSpeed = 5.0f;
  float _turnSpeed = 7.0f;
  float _spinMoveSpeedMultiplier = 0.4f;
  float _spinRotateSpeed = 540.0f;
  engine::Ref<engine::Transform> _carryPoint;
  engine::Ref<engine::Transform> _liftRiser;
  engine::Ref<engine::Transform> _robotHead;
  engine::Ref<engine::Transform> _leftRobotFork;
  engine::Ref<engine::Transform> _rightRobotFork;
  engine::Ref<engine::Transform> _leftRobotShoulder;
  engine::Ref<engine::Transform> _rightRobotShoulder;
  engine::Ref<engine::GameObject> _impactFx;
  // The robot driver's ragdoll; optional.
  engine::Ref<RagdollController> _ragdollController;
  engine::Ref<engine::LineRenderer> _selectionLineRenderer;
  engine::Color _selectionRingColour = engine::Color::White();
  Box::EBoxColour _colour = Box::EBoxColour::BLUE;

 private:
  void UpdateState();
  void MoveToTimeSafe(const engine::Vector3& destination, const engine::Vector3& lookTarget);
  void AdvancePathPoint();
  void DoShakeScale(std::function<void()> onComplete = {});
  void DrawSelectionRing(float radius, float lineWidth);
  void DisplayImpactFx(const engine::Vector3& position);
  void OnShelvingContact(engine::Collider* shelving);

  // State entries.
  void StateFollowPath();
  void StateLoadBox();
  void StateUnloadBoxes();
  void StateCollideShelves();
  void StateCollideForkLift();
  void StateSpin();
  void StateControlSpin();
  void UnloadBoxes();
  engine::Routine PickupRoutine();

  engine::Ref<engine::SkinnedMeshRenderer> _rend;
  engine::Ref<engine::Material> _tracks;
  float _baseRobotHeadHeight = 0;
  EState _state = EState::IDLE;
  std::vector<engine::Ref<engine::Collider>> _colliders;
  std::vector<engine::Ref<BoxStack>> _boxStacks;
  engine::Ref<engine::Rigidbody> _body;
  engine::Ref<LineDrawer> _lineDrawer;
  std::vector<engine::Ref<Box>> _collectedBoxes;
  engine::Ref<Box> _collectedBox;
  engine::Ref<Conveyor> _conveyor;
  GameSound::Voice _engineAudioSource;
  GameSound::Voice _engineStartAudioSource;
  GameSound::Voice _spinAudioSource;
  engine::Vector3 _collisionPoint{0, 0, 0};
  engine::Vector3 _spinDirection{0, 0, 1};
  int _currentIndex = 0;
  int _requiredTapsToControlSpin = 0;
  bool _hasValidEndPosition = false;
  bool _isMoving = false;
  float _selectionRingRadius = 0;
  float _collectBoxCooldownStartTime = 0;
  // Real time the last spin started or ended; no spin yet reads as long
  // ago, so that a slick met in the first seconds of a run spins too.
  float _oilSlickSpinStartTime = -std::numeric_limits<float>::infinity();
};
