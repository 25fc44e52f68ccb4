#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Behaviour.h"

namespace engine {

// The playing state of one clip in an Animation.
struct AnimationState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float time = 0;   // seconds since it started (not wrapped)
  float speed = 1;
  WrapMode wrapMode = WrapMode::Default;
  bool enabled = false;  // playing

  float length() const { return clip ? clip->length() : 0; }
  float normalizedTime() const { return length() > 0 ? time / length() : 0; }
};

// Plays clips by name on its object, one at a time.
class Animation : public Behaviour {
  ENGINE_TYPE(Animation, Behaviour)

 public:
  // The clip Play() plays; also added under its name.
  const std::shared_ptr<const AnimationClip>& clip() const { return _defaultClip; }
  void SetClip(std::shared_ptr<const AnimationClip> clip);
  // Adds (or replaces) a clip under `name` (the clip's own name when empty).
  void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = "");
  void RemoveClip(const std::string& name);
  std::shared_ptr<const AnimationClip> GetClip(const std::string& name) const;
  int GetClipCount() const { return static_cast<int>(_states.size()); }

  // Whether the default clip plays by itself when the component starts.
  bool playAutomatically() const { return _playAutomatically; }
  void SetPlayAutomatically(bool on) { _playAutomatically = on; }
  // The mode for clips whose state leaves it at Default.
  WrapMode wrapMode() const { return _wrapMode; }
  void SetWrapMode(WrapMode mode) { _wrapMode = mode; }

  // Plays the default clip, or the named one, stopping the others. A clip
  // that is already playing carries on. False when there is no such clip.
  bool Play();
  bool Play(const std::string& name);
  // Stops every clip (or the named one) and rewinds it.
  void Stop();
  void Stop(const std::string& name);
  bool isPlaying() const;
  bool IsPlaying(const std::string& name) const;
  AnimationState* GetState(const std::string& name);
  // Shows the pose of the playing clips now, without advancing.
  void Sample();

  // One frame: advance, pose, run events, stop clips that ended.
  void Tick(float deltaTime);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  WrapMode ModeOf(const AnimationState& state) const;
  std::vector<AnimationState> _states;
  std::shared_ptr<const AnimationClip> _defaultClip;
  bool _playAutomatically = true;
  WrapMode _wrapMode = WrapMode::Default;
};

}  // namespace engine
