#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class Animation;
class Collider;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace engine

// One box: its colour, its way from resting in a stack through being
// marked, carried and delivered (or, for a wrong box, thrown away), and the
// physics set-up of each phase.
class Box final : public engine::Behaviour {
  ENGINE_TYPE(Box, engine::Behaviour)

 public:
  enum class EBoxColour { BLUE = 0, RED = 1, GREEN = 2, CYAN = 3, YELLOW = 4, PURPLE = 5 };
  enum class EState { GROUNDED = 0, MARKED_PICKUP = 1, FORKLIFT = 2, CONVEYOR = 3, CAUSE_COLLAPSE = 4, COMPLETE = 5 };

  static constexpr const char* DEBUG_LOG_PREFIX = "[Box] ";
  static constexpr float CONVEYOR_SPEED = 3.0f;
  static constexpr float TIME_ON_CONVEYOR = 3.0f;
  // Layer of the stacks' pointer volumes, which the support ray looks through.
  static constexpr int SUPPORT_RAY_IGNORED_LAYER = 13;
  static constexpr float SUPPORT_RAY_LENGTH = 10.0f;

  // The particle start colour of each box colour (also the colour the game
  // shows for it).
  static engine::Color ColourOf(EBoxColour colour);
  static const char* ColourName(EBoxColour colour);
  static const char* StateName(EState state);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  void SwitchState(EState state);
  void SetOnForkLift();
  void EnableStacking(bool enableCollider = true);
  void EnableFalling();
  void ReleaseFromParent();
  // Flies onto the conveyor point after `delay` × 0.6 s and rides it.
  void MoveToConveyor(int delay, engine::Transform* conveyorPoint, bool isValid = true);
  // The launch velocity that lands a thrown box on a reject point.
  engine::Vector3 CalculateVelocity() const;
  void ReEnableCollider();
  void SetSelectedPfxColour();

  EState _pState() const { return _state; }
  EBoxColour _pColour() const { return _colour; }
  bool _pIsValidBox() const { return _isValidBox; }

  EBoxColour _colour = EBoxColour::BLUE;
  engine::Ref<engine::Animation> _animation;
  engine::Ref<engine::ParticleSystem> _selectedPfx;

 private:
  engine::Routine MoveToConveyorRoutine(int delay, engine::Ref<engine::Transform> conveyorPoint);
  void CheckSupport();
  void ReactToSupport(const engine::RaycastHit& hit);

  bool _isValidBox = false;
  float _startTimeOnConveyor = 0;
  engine::Ref<engine::Rigidbody> _body;
  engine::Ref<engine::Collider> _collider;
  engine::Vector3 _originalScale{1, 1, 1};
  EState _state = EState::GROUNDED;
  bool _onForkLift = false;
};
