#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "shell/screens/IScreenTweener.h"

namespace engine {
class Animation;
}

// A screen animator that plays named clips of the clip player on its object:
// the show clip when the screen shows, the exit clip when it exits. A clip
// asset named in _showScreenAnimClip / _exitScreenAnimClip is added to the
// player and wins over the plain clip id. Without a clip player it never
// counts as animating.
class ScreenAnimations : public engine::Behaviour, public IScreenTweener {
  ENGINE_TYPE(ScreenAnimations, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[ScreenAnimations] ";
  enum class EAnimState { NULL_ = 0, SHOW = 1, EXIT = 2 };

  bool _pIsAutoTweenIn() const override;
  bool _pIsAutoTweenOut() const override;
  bool _pIsAutoTweenInBlocking() const override { return _isShowScreenAnimBlocking; }
  bool _pIsAutoTweenOutBlocking() const override { return _isExitScreenAnimBlocking; }
  bool _pIsTweeningIn() const override;
  bool _pIsTweeningOut() const override;
  void BeginAutoTweenIn() override;
  void BeginAutoTweenOut() override;
  void ForceEndTween() override;

  EAnimState _pAnimState() const { return _animState; }

  void Awake() override;

 private:
  bool IsPlaying() const;
  void Play(const std::string& clip, const std::string& id);

  // Editor-set fields.
  std::string _showScreenAnimID;
  std::string _exitScreenAnimID;
  std::string _showScreenAnimClip;
  std::string _exitScreenAnimClip;
  bool _isShowScreenAnimBlocking = true;
  bool _isExitScreenAnimBlocking = true;

  engine::Ref<engine::Animation> _animation;
  EAnimState _animState = EAnimState::NULL_;
};
