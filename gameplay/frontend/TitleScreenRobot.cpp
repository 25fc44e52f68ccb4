/*
 * Moves the robot in two ways: tweens set up once in Start and TurnOnRobot drive the shoulders,
 * forks, neck and head, while Update turns the spinner and moves the ball by hand. Start stores
 * the ball's cycle length before it calls TurnOnRobot, whose _robotTurnedOn flag lets Update begin
 * its work. The ball's clock, _ballAnimTime, is set to 1 there, counted down by UpdateBallAnim and
 * wrapped back to 1. Parts not set in the scene are skipped.
 */
#include "gameplay/frontend/TitleScreenRobot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "foundation/easing/EasingFunction.h"

ENGINE_REGISTER_TYPE(TitleScreenRobot) {
  t.Field("_robotHead", &TitleScreenRobot::_robotHead);
  t.Field("_robotNeck", &TitleScreenRobot::_robotNeck);
  t.Field("_leftRobotFork", &TitleScreenRobot::_leftRobotFork);
  t.Field("_rightRobotFork", &TitleScreenRobot::_rightRobotFork);
  t.Field("_leftRobotShoulder", &TitleScreenRobot::_leftRobotShoulder);
  t.Field("_rightRobotShoulder", &TitleScreenRobot::_rightRobotShoulder);
  t.Field("_lightSpinner", &TitleScreenRobot::_lightSpinner);
  t.Field("_ball", &TitleScreenRobot::_ball);
}

// Two arcs added together: the factor t brings the first to zero at t = 0, and 1 - t brings the
// second to zero at t = 1. As each easing also starts from 0, the height is 0 at both ends and the
// wrap from 0 back to 1 shows no jump.
float TitleScreenRobot::BallHeight(float t) {
  return EasingFunction::EaseOutQuad(0.0f, 1.0f, 1.0f - t) * 3.82f * t +
         EasingFunction::EaseInBounce(0.0f, 1.0f, t) * 16.18f * (1.0f - t);
}

void TitleScreenRobot::Awake() {
  // The head starts bowed by _headTilt; TurnOnRobot later tweens it back to zero.
  if (_robotHead) _robotHead->Rotate(engine::Vector3{_headTilt, 0.0f, 0.0f}, false);
}

void TitleScreenRobot::Start() {
  _firstFrameTime = engine::Time::time();
  // Both forks are needed for this sequence; without either one the shoulders stay still too.
  if (_leftRobotFork && _rightRobotFork) {
    using engine::Ease;
    engine::Sequence* sequence = engine::Tweens::NewSequence();
    const engine::Vector3 shoulder{SHOULDER_ANGLE, 0.0f, 0.0f};
    if (_leftRobotShoulder) sequence->Join(engine::DOLocalRotate(_leftRobotShoulder.Get(), shoulder, 0.5625f));
    if (_rightRobotShoulder) sequence->Join(engine::DOLocalRotate(_rightRobotShoulder.Get(), shoulder, 0.5625f));
    const engine::Vector3 forkRaised{FORK_ANGLE * 1.382f, 0.0f, 0.0f};
    sequence->Join(engine::DOLocalRotate(_leftRobotFork.Get(), forkRaised, 0.777375f));
    sequence->Join(engine::DOLocalRotate(_rightRobotFork.Get(), forkRaised, 0.777375f));
    const engine::Vector3 forkTipped{FORK_ANGLE * 1.618f, 0.0f, 0.0f};
    // Append starts after the longest joined tween, so the tip begins at 0.777 s and one pass
    // lasts about 0.894 s. The forks go to about 61.2 degrees first, then to 71.6.
    sequence->Append(engine::DOLocalRotate(_leftRobotFork.Get(), forkTipped, 0.11660625f));
    // Copied into the callback, so that it does not reach back into the robot when the tween
    // completes.
    const double firstFrame = _firstFrameTime;
    sequence->Join(engine::DOLocalRotate(_rightRobotFork.Get(), forkTipped, 0.11660625f)
                       ->SetEase(Ease::OutBounce)
                       ->OnComplete([firstFrame] {
                         engine::Log::Info("Title Anim Time:" + std::to_string(engine::Time::time() - firstFrame));
                       }));
    // Of the easings set step by step, the last one is the one in force.
    sequence->SetEase(Ease::OutBounce);
    sequence->SetLoops(LOOP_COUNT, engine::LoopType::Yoyo);
    sequence->SetLink(gameObject());
  }
  _animLength = BALL_ANIM_LENGTH;
  TurnOnRobot();
}

void TitleScreenRobot::TurnOnRobot() {
  // A second call would start the tweens again on top of the running ones.
  if (_robotTurnedOn) return;
  _ballAnimTime = 1.0f;
  _robotTurnedOn = true;
  _targetSpinnerSpeed = 2.0f;
  using engine::Ease;
  if (_robotNeck) engine::DOLocalMoveY(_robotNeck.Get(), 0.969182f, 1.854f)->SetEase(Ease::InBounce)->SetLink(gameObject());
  if (_robotHead) {
    engine::DOLocalRotate(_robotHead.Get(), engine::Vector3{0, 0, 0}, 2.75f, engine::RotateMode::Fast)
        ->SetEase(Ease::OutBounce)
        ->SetLink(gameObject());
    engine::Sequence* look = engine::Tweens::NewSequence();
    look->AppendInterval(1.0f);
    look->Append(engine::DORotate(_robotHead.Get(), engine::Vector3{0.0f, 0.0f, -0.618f}, 1.618f)->SetEase(Ease::InOutSine));
    look->Append(engine::DORotate(_robotHead.Get(), engine::Vector3{-0.382f, 0.0f, 0.618f}, 2.0f)->SetEase(Ease::OutElastic));
    look->SetLoops(LOOP_COUNT, engine::LoopType::Yoyo);
    look->SetLink(gameObject());
  }
}

void TitleScreenRobot::Update() {
  if (!_robotTurnedOn) return;
  const float dt = engine::Time::deltaTime();
  // The speed is in turns per second: at the full 2 turns, a frame of 1/60 s adds 360 * 2 / 60 =
  // 12 degrees.
  if (_lightSpinner) _lightSpinner->Rotate(engine::Vector3{0.0f, 360.0f * _spinnerturnSpeed * dt, 0.0f}, false);
  _spinnerturnSpeed = engine::SmoothDamp(_spinnerturnSpeed, _targetSpinnerSpeed, _spinnerVel, 1.0f, dt);
  UpdateBallAnim(_animLength);
}

void TitleScreenRobot::UpdateBallAnim(float animLength) {
  if (_ballAnimTime <= 0.0f) return;
  const float dt = engine::Time::deltaTime();
  // Time runs down from 1 to 0 in animLength seconds. The floor avoids a division by zero while
  // _animLength still has its initial 0.
  const float t = _ballAnimTime - dt / std::max(animLength, 1e-6f);
  _ballAnimTime = t;
  if (_ball) {
    engine::Vector3 local = _ball->localPosition();
    local.y = BallHeight(t);
    _ball->SetLocalPosition(local);
    engine::Vector3 euler = _ball->localEulerAngles();
    // The spin rate follows the clock: about 262 degrees a second at t = 1, a peak of about 1112
    // at t = 0.618, zero at t = 0.118 and about -262 at t = 0, so the ball turns backwards at the
    // end.
    euler.z += dt * (0.5f - std::abs(0.618f - t)) * 360.0f * 6.18f;
    _ball->SetLocalEulerAngles(euler);
  }
  if (t < 0.0f) _ballAnimTime = 1.0f;
}
