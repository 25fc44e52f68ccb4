#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

// The tween manager: makes tweens, runs them in the frame's animation stage
// (on scaled or unscaled time, as each asks), and finds them by target.
class Tweens {
 public:
  static Sequence* NewSequence();
  // A tween of any float or vector through a getter and a setter.
  static Tween* To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static Tween* To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& end,
                   float duration);

  // Makes a tween of type T (a Tween subclass) and starts running it.
  template <typename T, typename... A>
  static T* Create(A&&... args) {
    T* tween = ObjectTable::Create<T>(std::forward<A>(args)...);
    tween->SetEase(_sDefaultEase);
    Register(tween);
    return tween;
  }

  // Kills every running tween that animates `target` (sequences holding a
  // tween of it included); with complete they first jump to their end.
  // Returns how many were killed.
  static int Kill(const Object* target, bool complete = false);
  // Sends every tween of `target` to its end, callbacks included.
  static int Complete(const Object* target);
  static int KillAll(bool complete = false);
  // Running (not nested) tweens of `target`.
  static std::vector<Tween*> TweensOf(const Object* target);
  static int ActiveCount();
  static int PlayingCount();

  static Ease DefaultEase() { return _sDefaultEase; }
  static void SetDefaultEase(Ease ease) { _sDefaultEase = ease; }
  // Shakes draw from this generator; tests seed it for repeatable paths.
  static std::mt19937& Random();
  static void SetRandomSeed(uint32_t seed);

  // One step of every running tween (the frame loop calls this).
  static void Update();
  static void Reset();

 private:
  static void Register(Tween* tween);
  static Ease _sDefaultEase;
};

}  // namespace engine
