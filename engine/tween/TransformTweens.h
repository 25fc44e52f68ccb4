#pragma once

#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweeners.h"
#include "engine/tween/Tweens.h"

namespace engine {

// Tweens of a transform. Each targets the transform, so DOKill(transform)
// finds it, and each dies quietly when the transform is destroyed. A null
// transform gives a tween that does nothing and completes as timed.

Tween* DOMove(Transform* transform, const Vector3& end, float duration);
Tween* DOMoveX(Transform* transform, float end, float duration);
Tween* DOMoveY(Transform* transform, float end, float duration);
Tween* DOMoveZ(Transform* transform, float end, float duration);
Tween* DOLocalMove(Transform* transform, const Vector3& end, float duration);
Tween* DOLocalMoveX(Transform* transform, float end, float duration);
Tween* DOLocalMoveY(Transform* transform, float end, float duration);
Tween* DOLocalMoveZ(Transform* transform, float end, float duration);

// Rotations to Euler angles in degrees, or to an orientation.
Tween* DORotate(Transform* transform, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween* DOLocalRotate(Transform* transform, const Vector3& endEuler, float duration,
                     RotateMode mode = RotateMode::Fast);
Tween* DORotateQuaternion(Transform* transform, const Quaternion& end, float duration);
Tween* DOLocalRotateQuaternion(Transform* transform, const Quaternion& end, float duration);

// Local scale.
Tween* DOScale(Transform* transform, const Vector3& end, float duration);
Tween* DOScale(Transform* transform, float end, float duration);

// Jumps to `end` along `numJumps` arcs `jumpPower` high.
Tween* DOJump(Transform* transform, const Vector3& end, float jumpPower, int numJumps, float duration);
Tween* DOLocalJump(Transform* transform, const Vector3& end, float jumpPower, int numJumps, float duration);

// Punches swing toward `punch` and settle back on the start value.
Tween* DOPunchPosition(Transform* transform, const Vector3& punch, float duration, int vibrato = 10,
                       float elasticity = 1);
Tween* DOPunchScale(Transform* transform, const Vector3& punch, float duration, int vibrato = 10,
                    float elasticity = 1);
// Punches the local Euler angles (degrees).
Tween* DOPunchRotation(Transform* transform, const Vector3& punch, float duration, int vibrato = 10,
                       float elasticity = 1);

// Shakes move randomly around the start value and end on it.
Tween* DOShakePosition(Transform* transform, float duration, const Vector3& strength, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true);
Tween* DOShakePosition(Transform* transform, float duration, float strength = 1, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true);
Tween* DOShakeScale(Transform* transform, float duration, const Vector3& strength, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween* DOShakeScale(Transform* transform, float duration, float strength = 1, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween* DOShakeRotation(Transform* transform, float duration, const Vector3& strength, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true);

// Kills the tweens of a target (sequences holding one included); with
// complete they jump to their end first. Returns how many.
int DOKill(Object* target, bool complete = false);
// Sends the tweens of a target to their end.
int DOComplete(Object* target);

}  // namespace engine
