// Taking marked boxes from stacks while driving, and unloading them onto
// the conveyor at the end of the path.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/warehouse/BoxStack.h"
#include "gameplay/warehouse/Conveyor.h"

namespace {
// Stays squared, so the caller compares it with a squared reach and needs no square root.
float DistanceSquared(const engine::Vector3& a, const engine::Vector3& b) {
  const engine::Vector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}
}  // namespace

// Takes at most one box a call. A pickup needs the FOLLOW_PATH state, a running clock, an elapsed
// cooldown and a stack in reach whose top box has this forklift's colour. PickupRoutine switches
// back to FOLLOW_PATH once the box is on its way.
void ForkLift::CheckBoxCollection() {
  const float t0 = engine::Time::timeScale();
  if (_state != EState::FOLLOW_PATH) return;
  const float pause = LevelServices::Get().PickupCooldownSeconds();
  const float t = engine::Time::timeScale();
  // At time scale 0 nothing is picked up, and leaving here keeps the next line from dividing by
  // zero.
  if (!(t > 0)) return;
  // The cooldown runs on the real clock but shrinks as the time scale grows: a pause of 1 at time
  // scale 2 is over after 0.5 real seconds.
  if (static_cast<float>(engine::Time::realtimeSinceStartup()) - pause / t < _collectBoxCooldownStartTime) return;
  if (_boxStacks.empty()) return;
  // At time scale 1 this is 0.5 / 1 * 24 = 12, a squared distance, so the reach is about 3.46
  // units.
  const float reachSquared = 0.5f / t0 * 24.0f;
  const engine::Vector3 carry = _carryPoint ? _carryPoint->position() : transform()->position();
  const engine::Vector3 own = transform()->position();
  for (const engine::Ref<BoxStack>& ref : _boxStacks) {
    BoxStack* stack = ref.Get();
    if (!stack) continue;
    const engine::Vector3 at = stack->transform()->position();
    // A stack is skipped only when it is out of reach of both the carry point and the forklift's
    // own position.
    if (DistanceSquared(carry, at) > reachSquared && DistanceSquared(own, at) > reachSquared) continue;
    // StateLoadBox and PickupRoutine read the box from _collectedBox, so it has to be set before
    // the switch to COLLECT_BOX.
    _collectedBox = stack->GetTopBox(this);
    Box* box = _collectedBox.Get();
    if (box && box->_pColour() == _colour) {
      stack->CheckLastBox();
      box->SwitchState(Box::EState::FORKLIFT);
      SwitchState(EState::COLLECT_BOX);
    }
    // The first stack in reach ends the search whatever its top box was, so list order decides and
    // not nearness.
    return;
  }
}

void ForkLift::StateLoadBox() {
  Box* box = _collectedBox.Get();
  if (!box) return;
  box->SetOnForkLift();
  _isMoving = false;
  engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + " _isMoving False");
  StartRoutine(PickupRoutine());
  // The cooldown counts from the start of the pickup, not from the box's landing, on the same real
  // clock that CheckBoxCollection reads.
  _collectBoxCooldownStartTime = static_cast<float>(engine::Time::realtimeSinceStartup());
  _collectedBoxes.emplace_back(box);
  GameHaptics::DoHaptic(eHapticType::LIGHT_IMPACT);
  if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GameDefines::GlobalDefines::AUDIOGROUP_GUI_WHOOSH);
}

// Raises the arms for the first box, lets the box jump onto the forks and
// drives on.
engine::Routine ForkLift::PickupRoutine() {
  const int n = static_cast<int>(_collectedBoxes.size());
  engine::Sequence* lift = engine::Tweens::NewSequence();
  lift->SetLink(this);
  if (n <= 0 && _leftRobotFork && _rightRobotFork) {
    const engine::Vector3 shoulder(-16.903498f, 0, 0);
    const engine::Vector3 fork(23.360634f, 0, 0);
    lift->Append(engine::DOLocalRotate(_leftRobotShoulder.Get(), shoulder, 0.5f));
    lift->Join(engine::DOLocalRotate(_rightRobotShoulder.Get(), shoulder, 0.5f));
    lift->Join(engine::DOLocalRotate(_leftRobotFork.Get(), fork, 0.691f));
    lift->Join(engine::DOLocalRotate(_rightRobotFork.Get(), fork, 0.691f));
    if (_robotHead) lift->Join(engine::DOLocalMoveY(_robotHead.Get(), 1.080282f, 1.854f));
    lift->SetEase(_robotHead ? engine::Ease::InBounce : engine::Ease::InOutQuart);
  }
  co_await engine::Seconds{0.2};

  if (engine::Transform* carry = _carryPoint.Get()) {
    if (Box* box = _collectedBox.Get()) {
      const engine::Vector3 p = carry->localPosition();
      box->transform()->SetLocalScale({1, 1, 1});
      box->transform()->SetParent(carry, true);
      engine::Ref<ForkLift> self(this);
      // Each box aims BOX_HEIGHT_OFFSET above the one before: n = 2 lands 2.4 higher than n = 0.
      // The callback runs a second later, so it holds a Ref and checks that the forklift still
      // exists.
      engine::DOLocalJump(box->transform(), p + engine::Vector3(0, BOX_HEIGHT_OFFSET * n, 0), 2.0f, 1, 1.0f)
          ->SetEase(engine::Ease::OutBounce)
          ->OnComplete([self] {
            if (ForkLift* forkLift = self.Get())
              if (Box* landed = forkLift->_collectedBox.Get()) landed->EnableStacking(true);
          });
    }
  }
  // The jump lasts a second but the wait is a quarter of that, so driving resumes with the box
  // still in the air; as a child of the carry point it travels along.
  co_await engine::Seconds{0.25};
  SwitchState(EState::FOLLOW_PATH);
}

// The conveyor is stored before the switch because StateUnloadBoxes, and later UnloadBoxes, read
// it from the field. With a null conveyor the unloading stops at once and the boxes stay on the
// forklift.
void ForkLift::UnLoad(Conveyor* conveyor) {
  _conveyor = conveyor;
  SwitchState(EState::UNLOAD_BOXES);
}

// Parks in front of the conveyor, tips the forks and hands the boxes over.
void ForkLift::StateUnloadBoxes() {
  Conveyor* conveyor = _conveyor.Get();
  if (!conveyor) return;
  // With the body kinematic and the colliders off, the tweens alone move the forklift and no
  // contact can disturb the parking.
  if (engine::Rigidbody* body = _body.Get()) body->SetIsKinematic(true);
  for (const engine::Ref<engine::Collider>& c : _colliders)
    if (engine::Collider* collider = c.Get()) collider->SetEnabled(false);
  engine::Transform* point = conveyor->_pForkLiftPoint();
  // Parks two units behind the conveyor's point: a point at z = 10 facing +z gives z = 8. Without
  // a point the forklift unloads where it stands.
  const engine::Vector3 parkAt = point ? point->position() - point->forward() * 2.0f : transform()->position();
  const engine::Quaternion parkRotation = point ? point->rotation() : transform()->rotation();
  // The head sinks in a tween of its own, so its 3 seconds don't hold up the handover.
  if (engine::Transform* head = _robotHead.Get())
    engine::DOLocalMoveY(head, _baseRobotHeadHeight, 3.0f)->SetEase(engine::Ease::InBounce)->SetLink(this);

  engine::Ref<ForkLift> self(this);
  auto handOver = [self] {
    if (ForkLift* forkLift = self.Get()) forkLift->UnloadBoxes();
  };
  engine::Sequence* unload = engine::Tweens::NewSequence();
  unload->SetLink(this);
  unload->Append(engine::DOMove(transform(), parkAt, 0.5f));
  unload->Join(engine::DORotateQuaternion(transform(), parkRotation, 0.5f));
  if (engine::Transform* riser = _liftRiser.Get()) {
    unload->Append(engine::DOMoveY(riser, 4.0f, 0.5f));
    // The handover hangs on the last step, 1.5 s after the start: 0.5 to park, 0.5 to raise, 0.5
    // to tip.
    unload->Append(engine::DOLocalRotate(riser, {10, 0, 0}, 0.5f)->OnComplete(handOver));
  } else if (_leftRobotFork && _rightRobotFork) {
    const engine::Vector3 shoulder(-44.249996f, 0, 0);
    unload->Append(engine::DOLocalRotate(_leftRobotShoulder.Get(), shoulder, 0.5625f));
    unload->Join(engine::DOLocalRotate(_rightRobotShoulder.Get(), shoulder, 0.5625f));
    unload->Join(engine::DOLocalRotate(_leftRobotFork.Get(), {61.153492f, 0, 0}, 0.777375f));
    unload->Join(engine::DOLocalRotate(_rightRobotFork.Get(), {61.153492f, 0, 0}, 0.777375f));
    // The forks tip in two steps, to about 61 and then 72 degrees. With the parking this takes
    // about 0.5 + 0.78 + 0.12 = 1.4 s before the handover.
    unload->Append(engine::DOLocalRotate(_leftRobotFork.Get(), {71.596497f, 0, 0}, 0.11660625f));
    unload->Join(engine::DOLocalRotate(_rightRobotFork.Get(), {71.596497f, 0, 0}, 0.11660625f));
    unload->SetEase(engine::Ease::OutBounce);
    unload->OnComplete(handOver);
  }
  StopAllAudioSources();
}

// Newest box first, each 0.6 s after the one before.
void ForkLift::UnloadBoxes() {
  GameController* controller = GameController::_pExists() ? GameController::_pInstance() : nullptr;
  Conveyor* conveyor = _conveyor.Get();
  int delay = 0;
  while (!_collectedBoxes.empty()) {
    Box* box = _collectedBoxes.back().Get();
    // Popped before the null check, so a box that no longer exists still leaves the list and the
    // loop ends.
    _collectedBoxes.pop_back();
    if (!box) continue;
    // Validity is asked before the box is added to the controller's collected ones. Without a
    // controller the box counts as not valid.
    const bool valid = controller && controller->IsValidBox(this, box);
    if (controller) controller->AddCollectedBox(box);
    box->MoveToConveyor(delay, conveyor ? conveyor->_pDropOffPoint() : nullptr, valid);
    // Only boxes handed over advance the delay, so lost ones leave no gap: A, B, C picked up in
    // that order go as C 0, B 1, A 2.
    ++delay;
  }
}
