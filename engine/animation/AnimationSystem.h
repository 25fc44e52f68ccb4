#pragma once

namespace engine {

class Animation;
class Animator;

// Runs the enabled clip players and animators once per frame, in the
// animation stage after the tweens.
class AnimationSystem {
 public:
  static void Add(Animation* player);
  static void Remove(Animation* player);
  static void Add(Animator* animator);
  static void Remove(Animator* animator);
  static void Update();
  static void Reset();
};

}  // namespace engine
