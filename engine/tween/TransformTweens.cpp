/*
 * Builds the ready-made tweens for moving, turning, scaling, jumping, punching and shaking a
 * transform. The public functions choose a property and a space, and the helpers wrap it in a
 * getter and a setter, create the matching tweener and set the transform as its target. The
 * closures hold a handle rather than a raw pointer and look it up on each call, so they can
 * outlive the transform: reads then give a neutral value and writes do nothing. DOKill and
 * DOComplete pass the target on to Tweens.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/tween/TweenShapes.h"

namespace engine {

namespace {
// Getters and setters that read and write through the transform's handle,
// so a destroyed transform is never touched.
struct Access {
  Ref<Transform> ref;
  // Can be null on any call, so each closure tests the result before using it.
  Transform* get() const { return ref.Get(); }
};

// Takes the concrete tweener type and returns the base pointer, so the factories can create,
// target and return in one expression.
template <typename T>
Tween* Targeted(Transform* transform, T* tween) {
  tween->SetTarget(transform);
  return tween;
}

// `read` and `write` must name the same property in the same space, or the start value taken from
// one would be written to the other. They are plain function pointers, so the closures can copy
// them freely.
Tween* Vector3Tween(Transform* transform, Vector3 (*read)(const Transform&), void (*write)(Transform&, const Vector3&),
                    const Vector3& end, float duration) {
  Access a{Ref<Transform>(transform)};
  auto* t = Tweens::Create<ValueTweener<Vector3>>(
      [a, read] { return a.get() ? read(*a.get()) : Vec3::Zero; },
      [a, write](const Vector3& v) {
        if (Transform* tr = a.get()) write(*tr, v);
      },
      end, duration);
  return Targeted(transform, t);
}

// `axis` indexes the vector directly and must be 0, 1 or 2 for x, y or z; no range check is made.
Tween* AxisTween(Transform* transform, bool local, int axis, float end, float duration) {
  Access a{Ref<Transform>(transform)};
  auto* t = Tweens::Create<ValueTweener<float>>(
      [a, local, axis] {
        Transform* tr = a.get();
        return tr ? (local ? tr->localPosition() : tr->position())[axis] : 0.0f;
      },
      [a, local, axis](const float& v) {
        Transform* tr = a.get();
        if (!tr) return;
        // The position is read afresh on each update and one component replaced. With the
        // transform at (1, 2, 3), axis 1 and v = 5, it writes (1, 5, 3), so tweens on different
        // axes can run side by side. Keeping an old copy would undo the other tween's movement.
        Vector3 p = local ? tr->localPosition() : tr->position();
        p[axis] = v;
        if (local)
          tr->SetLocalPosition(p);
        else
          tr->SetPosition(p);
      },
      end, duration);
  return Targeted(transform, t);
}

// These wrappers give the transform's methods the plain function signatures that Vector3Tween and
// Offset take.
Vector3 ReadPosition(const Transform& t) { return t.position(); }
void WritePosition(Transform& t, const Vector3& v) { t.SetPosition(v); }
Vector3 ReadLocalPosition(const Transform& t) { return t.localPosition(); }
void WriteLocalPosition(Transform& t, const Vector3& v) { t.SetLocalPosition(v); }
Vector3 ReadLocalScale(const Transform& t) { return t.localScale(); }
void WriteLocalScale(Transform& t, const Vector3& v) { t.SetLocalScale(v); }
Vector3 ReadLocalEuler(const Transform& t) { return t.localEulerAngles(); }
void WriteLocalEuler(Transform& t, const Vector3& v) { t.SetLocalEulerAngles(v); }

// Once the transform is gone the identity rotation stands in, as a valid orientation for the
// tweener to work with.
RotationTweener::Getter RotationGetter(Transform* transform, bool local) {
  Access a{Ref<Transform>(transform)};
  return [a, local] {
    Transform* tr = a.get();
    return tr ? (local ? tr->localRotation() : tr->rotation()) : IdentityRotation();
  };
}

// `local` must match the flag given to RotationGetter for the same tween, since otherwise a start
// taken in one space would be written in the other.
RotationTweener::Setter RotationSetter(Transform* transform, bool local) {
  Access a{Ref<Transform>(transform)};
  return [a, local](const Quaternion& q) {
    if (Transform* tr = a.get()) {
      if (local)
        tr->SetLocalRotation(q);
      else
        tr->SetRotation(q);
    }
  };
}

// The whole position is written on each update, so another tween moving the same transform at the
// same time would compete with this one.
Tween* Jump(Transform* transform, bool local, const Vector3& end, float power, int jumps, float duration) {
  Access a{Ref<Transform>(transform)};
  auto* t = Tweens::Create<JumpTweener>(
      [a, local] {
        Transform* tr = a.get();
        return tr ? (local ? tr->localPosition() : tr->position()) : Vec3::Zero;
      },
      [a, local](const Vector3& v) {
        if (Transform* tr = a.get()) {
          if (local)
            tr->SetLocalPosition(v);
          else
            tr->SetPosition(v);
        }
      },
      end, power, jumps, duration);
  return Targeted(transform, t);
}

// `shape` supplies the displacement, while `read` and `write` choose the property it acts on, so
// punches and shakes share this one path. The same `duration` has to go into the shape and the
// tweener, because the shape is built for that length.
Tween* Offset(Transform* transform, Vector3 (*read)(const Transform&), void (*write)(Transform&, const Vector3&),
              OffsetTweener::Shape shape, float duration) {
  Access a{Ref<Transform>(transform)};
  auto* t = Tweens::Create<OffsetTweener>([a, read] { return a.get() ? read(*a.get()) : Vec3::Zero; },
                                          [a, write](const Vector3& v) {
                                            if (Transform* tr = a.get()) write(*tr, v);
                                          },
                                          std::move(shape), duration);
  return Targeted(transform, t);
}

OffsetTweener::Shape PunchShape(const Vector3& punch, float duration, int vibrato, float elasticity) {
  // Captures by value, the punch vector included, because the closure runs long after the caller's
  // reference may have ended. It keeps no state, so the same t gives the same offset.
  return [=](float t) { return PunchOffset(punch, duration, vibrato, elasticity, t); };
}

OffsetTweener::Shape ShakeShape(const Vector3& strength, float duration, int vibrato, float randomness, bool fadeOut) {
  // The random source is handed over here, when the tween is created, and not on each update.
  // Copies of the returned closure share one path through the shared pointer, which also keeps it
  // alive as long as one of them exists.
  auto path = std::make_shared<ShakePath>(strength, duration, vibrato, randomness, fadeOut, Tweens::Random());
  return [path](float t) { return path->At(t); };
}
}  // namespace

// Writes all three components in world space, so running it beside DOMoveX on one transform makes
// both write x.
Tween* DOMove(Transform* transform, const Vector3& end, float duration) {
  return Vector3Tween(transform, ReadPosition, WritePosition, end, duration);
}
Tween* DOMoveX(Transform* transform, float end, float duration) { return AxisTween(transform, false, 0, end, duration); }
Tween* DOMoveY(Transform* transform, float end, float duration) { return AxisTween(transform, false, 1, end, duration); }
Tween* DOMoveZ(Transform* transform, float end, float duration) { return AxisTween(transform, false, 2, end, duration); }
Tween* DOLocalMove(Transform* transform, const Vector3& end, float duration) {
  return Vector3Tween(transform, ReadLocalPosition, WriteLocalPosition, end, duration);
}
// The local variants differ from the world ones in the flag alone, which switches both the read
// and the write to the parent's space.
Tween* DOLocalMoveX(Transform* transform, float end, float duration) {
  return AxisTween(transform, true, 0, end, duration);
}
Tween* DOLocalMoveY(Transform* transform, float end, float duration) {
  return AxisTween(transform, true, 1, end, duration);
}
Tween* DOLocalMoveZ(Transform* transform, float end, float duration) {
  return AxisTween(transform, true, 2, end, duration);
}

// The target stays in Euler angles here and `mode` goes with it, leaving the tweener to decide how
// to turn toward them.
Tween* DORotate(Transform* transform, const Vector3& endEuler, float duration, RotateMode mode) {
  return Targeted(transform, Tweens::Create<RotationTweener>(RotationGetter(transform, false),
                                                             RotationSetter(transform, false), endEuler, duration, mode));
}
Tween* DOLocalRotate(Transform* transform, const Vector3& endEuler, float duration, RotateMode mode) {
  return Targeted(transform, Tweens::Create<RotationTweener>(RotationGetter(transform, true),
                                                             RotationSetter(transform, true), endEuler, duration, mode));
}
// An orientation target takes no RotateMode, and the tweener's own constructor default, if it has
// one, applies.
Tween* DORotateQuaternion(Transform* transform, const Quaternion& end, float duration) {
  return Targeted(transform, Tweens::Create<RotationTweener>(RotationGetter(transform, false),
                                                             RotationSetter(transform, false), end, duration));
}
Tween* DOLocalRotateQuaternion(Transform* transform, const Quaternion& end, float duration) {
  return Targeted(transform, Tweens::Create<RotationTweener>(RotationGetter(transform, true),
                                                             RotationSetter(transform, true), end, duration));
}

Tween* DOScale(Transform* transform, const Vector3& end, float duration) {
  return Vector3Tween(transform, ReadLocalScale, WriteLocalScale, end, duration);
}
// Uniform scale is one vector tween with equal ends, not three tweens. Starting from (1, 2, 1)
// with end 3, all components reach 3, each from its own start.
Tween* DOScale(Transform* transform, float end, float duration) {
  return DOScale(transform, Vector3(end, end, end), duration);
}

Tween* DOJump(Transform* transform, const Vector3& end, float jumpPower, int numJumps, float duration) {
  return Jump(transform, false, end, jumpPower, numJumps, duration);
}
Tween* DOLocalJump(Transform* transform, const Vector3& end, float jumpPower, int numJumps, float duration) {
  return Jump(transform, true, end, jumpPower, numJumps, duration);
}

// Works on the local position, so the swing is relative to the parent and a moving parent still
// carries the transform along.
Tween* DOPunchPosition(Transform* transform, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return Offset(transform, ReadLocalPosition, WriteLocalPosition, PunchShape(punch, duration, vibrato, elasticity),
                duration);
}
Tween* DOPunchScale(Transform* transform, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return Offset(transform, ReadLocalScale, WriteLocalScale, PunchShape(punch, duration, vibrato, elasticity), duration);
}
// Euler angles are offset as a plain vector, component by component, rather than by combining
// rotations.
Tween* DOPunchRotation(Transform* transform, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return Offset(transform, ReadLocalEuler, WriteLocalEuler, PunchShape(punch, duration, vibrato, elasticity), duration);
}

Tween* DOShakePosition(Transform* transform, float duration, const Vector3& strength, int vibrato, float randomness,
                       bool fadeOut) {
  return Offset(transform, ReadLocalPosition, WriteLocalPosition,
                ShakeShape(strength, duration, vibrato, randomness, fadeOut), duration);
}
// Widens the single strength to a vector and forwards, so both overloads build their random path
// in the same place.
Tween* DOShakePosition(Transform* transform, float duration, float strength, int vibrato, float randomness,
                       bool fadeOut) {
  return DOShakePosition(transform, duration, Vector3(strength), vibrato, randomness, fadeOut);
}
Tween* DOShakeScale(Transform* transform, float duration, const Vector3& strength, int vibrato, float randomness,
                    bool fadeOut) {
  return Offset(transform, ReadLocalScale, WriteLocalScale, ShakeShape(strength, duration, vibrato, randomness, fadeOut),
                duration);
}
Tween* DOShakeScale(Transform* transform, float duration, float strength, int vibrato, float randomness,
                    bool fadeOut) {
  return DOShakeScale(transform, duration, Vector3(strength), vibrato, randomness, fadeOut);
}
Tween* DOShakeRotation(Transform* transform, float duration, const Vector3& strength, int vibrato, float randomness,
                       bool fadeOut) {
  return Offset(transform, ReadLocalEuler, WriteLocalEuler, ShakeShape(strength, duration, vibrato, randomness, fadeOut),
                duration);
}

// The count comes straight from Tweens. The parameter is an Object, so tweens aimed at something
// other than a transform can be ended here too.
int DOKill(Object* target, bool complete) { return Tweens::Kill(target, complete); }
int DOComplete(Object* target) { return Tweens::Complete(target); }

}  // namespace engine
