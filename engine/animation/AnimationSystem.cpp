/*
 * Keeps the lists of players and animators to advance, and ticks them when Update is called.
 * Players go first on scaled time, then animators on the time their update mode selects. The lists
 * hold Refs and do not own their entries.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
struct SystemState {
  std::vector<Ref<Animation>> players;
  std::vector<Ref<Animator>> animators;
};

SystemState& State() {
  static SystemState state;
  return state;
}

template <typename T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
  // A second entry for the same item would tick it twice in one update and make it run at double
  // speed.
  if (std::find(list.begin(), list.end(), Ref<T>(item)) == list.end()) list.emplace_back(item);
}

template <typename T>
void RemoveFrom(std::vector<Ref<T>>& list, T* item) {
  std::erase(list, Ref<T>(item));
}
}  // namespace

void AnimationSystem::Add(Animation* player) { AddOnce(State().players, player); }
void AnimationSystem::Remove(Animation* player) { RemoveFrom(State().players, player); }
void AnimationSystem::Add(Animator* animator) { AddOnce(State().animators, animator); }
void AnimationSystem::Remove(Animator* animator) { RemoveFrom(State().animators, animator); }

void AnimationSystem::Update() {
  SystemState& s = State();
  const float scaled = Time::deltaTime();
  const float unscaled = Time::unscaledDeltaTime();
  // Copies: events may enable, disable or destroy players.
  const std::vector<Ref<Animation>> players = s.players;
  // An earlier Tick may have destroyed or disabled a later entry, so each is checked just before
  // its turn. A player added during this loop waits for the next update.
  for (const Ref<Animation>& p : players)
    if (Animation* a = p.Get(); a && a->isActiveAndEnabled()) a->Tick(scaled);
  // Copied after the players have run, so an animator enabled by a player's event still ticks in
  // this update.
  const std::vector<Ref<Animator>> animators = s.animators;
  for (const Ref<Animator>& r : animators)
    if (Animator* a = r.Get(); a && a->isActiveAndEnabled())
      a->Tick(a->updateMode() == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
  std::erase_if(s.players, [](const Ref<Animation>& r) { return !r; });
  std::erase_if(s.animators, [](const Ref<Animator>& r) { return !r; });
}

void AnimationSystem::Reset() {
  SystemState& s = State();
  s.players.clear();
  s.animators.clear();
}

ENGINE_STATIC_RESET("engine.AnimationSystem", [] { AnimationSystem::Reset(); });

}  // namespace engine
