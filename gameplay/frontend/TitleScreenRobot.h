#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

// The title scene's robot: at its first frame it flexes its shoulders and
// forks, then powers up: the neck rises, the head settles and keeps looking
// about, the light spinner winds up to two turns a second and a ball
// bounces over it endlessly.
class TitleScreenRobot final : public engine::Behaviour {
  ENGINE_TYPE(TitleScreenRobot, engine::Behaviour)

 public:
  static constexpr float SHOULDER_ANGLE = -44.249996f;
  static constexpr float FORK_ANGLE = 44.249996f;
  static constexpr float BALL_ANIM_LENGTH = 1.7764838f;
  static constexpr int LOOP_COUNT = 100;

  // The ball's height at animation time t (1 down to 0).
  static float BallHeight(float t);

  void TurnOnRobot();
  void UpdateBallAnim(float animLength);

  bool _pRobotTurnedOn() const { return _robotTurnedOn; }
  float _pSpinnerTurnSpeed() const { return _spinnerturnSpeed; }

  void Awake() override;
  void Start() override;
  void Update() override;

  // Set in the scene.
  engine::Ref<engine::Transform> _robotHead;
  engine::Ref<engine::Transform> _robotNeck;
  engine::Ref<engine::Transform> _leftRobotFork;
  engine::Ref<engine::Transform> _rightRobotFork;
  engine::Ref<engine::Transform> _leftRobotShoulder;
  engine::Ref<engine::Transform> _rightRobotShoulder;
  engine::Ref<engine::Transform> _lightSpinner;
  engine::Ref<engine::Transform> _ball;

 private:
  bool _robotTurnedOn = false;
  float _targetSpinnerSpeed = 0.0f;
  float _spinnerturnSpeed = 0.0f;
  float _spinnerVel = 0.0f;
  float _headTilt = 36.9f;
  float _ballAnimTime = 0.0f;
  float _animLength = 0.0f;
  double _firstFrameTime = 0.0;
};
