#pragma once

#include <span>
#include <string_view>

#include "engine/animation/AnimationClip.h"

namespace engine {

class GameObject;

// One clip's contribution to a pose.
struct WeightedClip {
  const AnimationClip* clip = nullptr;
  float time = 0;  // clip time (already wrapped)
  float weight = 1;
};

// Writes the blend of the clips' curves onto `root` and the objects below
// it. A property that only some clips animate keeps the rest of its weight
// from its present value.
void ApplyClips(GameObject* root, std::span<const WeightedClip> clips);

// Runs the events of `clip` passed while its play time went from `from`
// (exclusive; negative before the first frame) to `to` (inclusive).
void FireClipEvents(GameObject* root, const AnimationClip& clip, WrapMode mode, float from, float to);

// Calls the registered method `functionName` on every component of
// `object` whose type has it; logs an error when none has. Returns how
// many were called.
int SendAnimationEvent(GameObject* object, std::string_view functionName);

}  // namespace engine
