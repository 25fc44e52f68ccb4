/*
 * Keeps a list of named clip states for one object and plays them. Play enables one state and
 * rewinds the others; while the component is enabled, AnimationSystem calls Tick, which advances
 * the enabled states, fires the events they passed and then has Sample write the pose. State times
 * run on unwrapped, and are turned into clip time only when a pose or event needs it. Events can
 * run code that changes this list or destroys the player, which shapes the loop in Tick.
 */
#include "engine/animation/Animation.h"

#include <algorithm>

#include "engine/animation/AnimationSampling.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

// Content names a player's clips by asset name (content/assets/NAME.anim.json);
// "clip" is the default one, which Play() and automatic playing start.
ENGINE_REGISTER_TYPE(engine::Animation) {
  t.Property("playAutomatically", &Animation::playAutomatically, &Animation::SetPlayAutomatically);
  t.Property(
      "clip", [](const Animation& a) { return a.clip() ? a.clip()->name : std::string(); },
      [](Animation& a, std::string name) {
        if (name.empty()) {  // no default clip (a copy of a player without one)
          a.SetClip(nullptr);
          return;
        }
        std::shared_ptr<const AnimationClip> clip = AnimationClip::Load(name);
        if (!clip) {
          Log::Error("[Animation] clip: no clip asset named '" + name + "'");
          return;
        }
        // Reached only with a loaded clip, so a wrong name leaves the previous default in place.
        a.SetClip(clip);
      });
  t.Property(
      "clips",
      [](const Animation& a) {
        std::vector<std::string> names;
        for (const AnimationState& s : a._states) names.push_back(s.name);
        return names;
      },
      [](Animation& a, std::vector<std::string> names) {
        // Writing the list only adds or replaces: states whose names are not in it stay, and a
        // name that fails to load does not hold up the rest.
        for (const std::string& name : names) {
          std::shared_ptr<const AnimationClip> clip = AnimationClip::Load(name);
          if (!clip) {
            Log::Error("[Animation] clips: no clip asset named '" + name + "'");
            continue;
          }
          // The state is keyed by the asset name, even when the file gives the clip a different
          // name of its own.
          a.AddClip(clip, name);
        }
      });
}

namespace engine {

void Animation::SetClip(std::shared_ptr<const AnimationClip> clip) {
  _defaultClip = clip;
  if (clip && !GetState(clip->name)) AddClip(clip);
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
  if (!clip) return;
  if (name.empty()) name = clip->name;
  // Replacing the clip in place keeps the state's time, speed, mode and enabled flag, so a state
  // that is playing carries on with the new clip.
  if (AnimationState* s = GetState(name)) {
    s->clip = std::move(clip);
    return;
  }
  AnimationState state;
  state.name = std::move(name);
  state.clip = std::move(clip);
  // Growing the vector can move the states, so a pointer from GetState must not be kept across
  // adding or removing clips.
  _states.push_back(std::move(state));
}

void Animation::RemoveClip(const std::string& name) {
  std::erase_if(_states, [&](const AnimationState& s) { return s.name == name; });
}

std::shared_ptr<const AnimationClip> Animation::GetClip(const std::string& name) const {
  for (const AnimationState& s : _states)
    if (s.name == name) return s.clip;
  return nullptr;
}

AnimationState* Animation::GetState(const std::string& name) {
  for (AnimationState& s : _states)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animation::Play() {
  return _defaultClip && Play(_defaultClip->name);
}

bool Animation::Play(const std::string& name) {
  AnimationState* target = GetState(name);
  if (!target) {
    Log::Warning("[Animation] Play: no clip named '" + name + "' on '" + GetName() + "'");
    return false;
  }
  for (AnimationState& s : _states) {
    if (&s == target) continue;
    s.enabled = false;
    s.time = 0;
  }
  // The event range excludes its start, so going from -1 to 0 takes in an event at exactly 0. A
  // target already playing skips this block, so repeated calls do not fire its opening events
  // again.
  if (!target->enabled) {
    target->enabled = true;
    target->time = 0;
    // Events at time 0 run with the first frame.
    FireClipEvents(gameObject(), *target->clip, ModeOf(*target), -1.0f, 0.0f);
  }
  Sample();
  return true;
}

void Animation::Stop() {
  for (AnimationState& s : _states) {
    s.enabled = false;
    s.time = 0;
  }
}

void Animation::Stop(const std::string& name) {
  if (AnimationState* s = GetState(name)) {
    s->enabled = false;
    s->time = 0;
  }
}

bool Animation::isPlaying() const {
  return std::any_of(_states.begin(), _states.end(), [](const AnimationState& s) { return s.enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
  for (const AnimationState& s : _states)
    if (s.name == name) return s.enabled;
  return false;
}

// The first setting that is not Default wins: state, then player, then clip, and Once if all are
// Default. With the state at Default, the player at PingPong and the clip at Loop, the result is
// PingPong.
WrapMode Animation::ModeOf(const AnimationState& state) const {
  if (state.wrapMode != WrapMode::Default) return state.wrapMode;
  if (_wrapMode != WrapMode::Default) return _wrapMode;
  if (state.clip && state.clip->wrapMode != WrapMode::Default) return state.clip->wrapMode;
  return WrapMode::Once;
}

void Animation::Sample() {
  // Each enabled state goes in with weight 1. Play leaves one enabled, but code can enable more
  // through GetState; ApplyClips then averages, so values 2 and 4 for one property give 3.
  std::vector<WeightedClip> pose;
  for (const AnimationState& s : _states)
    if (s.enabled && s.clip) pose.push_back({s.clip.get(), WrapClipTime(s.time, s.length(), ModeOf(s)), 1});
  ApplyClips(gameObject(), pose);
}

void Animation::Tick(float deltaTime) {
  const Ref<Animation> self(this);
  bool any = false;
  // Goes by index because an event may add or remove clips, which would break iterators; for the
  // same reason the state is not touched again after its events fire.
  for (size_t i = 0; i < _states.size(); ++i) {
    AnimationState& s = _states[i];
    if (!s.enabled || !s.clip) continue;
    any = true;
    const float before = s.time;
    s.time += deltaTime * s.speed;
    const std::shared_ptr<const AnimationClip> clip = s.clip;  // events may replace it
    const WrapMode mode = ModeOf(s);
    FireClipEvents(gameObject(), *clip, mode, before, s.time);
    // An event may have destroyed this player, so no member can be read until this check has
    // passed.
    if (!self) return;
    if (i >= _states.size()) break;
  }
  if (!any) return;
  Sample();
  // Clips that play once stop after showing their last frame.
  for (AnimationState& s : _states) {
    // With a length of 1 and a time of 1.02, the pose above was clamped to 1, and the state is
    // switched off only now. Doing this before Sample would drop the last frame.
    if (s.enabled && ModeOf(s) == WrapMode::Once && s.time >= s.length()) {
      s.enabled = false;
      s.time = 0;
    }
  }
}

void Animation::Start() {
  if (_playAutomatically && _defaultClip) Play();
}

void Animation::OnEnable() { AnimationSystem::Add(this); }

void Animation::OnDisable() { AnimationSystem::Remove(this); }

}  // namespace engine
