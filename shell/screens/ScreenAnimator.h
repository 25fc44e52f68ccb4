#pragma once

#include <cstdint>

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Behaviour.h"
#include "shell/screens/IScreenTweener.h"

namespace engine {
class Animator;
}

// A screen animator that drives the bool parameter "SHOW" of the animator
// state machine on its object: true to show, false to exit. It counts as
// animating while its state is SHOW or EXIT and the animator's first layer
// blends between states at that moment; an animator not in a transition at
// the screen's next per-frame check counts as finished.
// The animation events ANIM_EVENT_EndTweenIn / ANIM_EVENT_EndTweenOut at the
// end of the clips, and ScreenAnimatorStateBehaviour on the states, clear
// the state.
class ScreenAnimator : public engine::Behaviour, public IScreenTweener {
  ENGINE_TYPE(ScreenAnimator, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[ScreenAnimator] ";
  static constexpr const char* SHOW_PARAMETER = "SHOW";
  enum class EAnimState { NULL_ = 0, SHOW = 1, EXIT = 2 };

  bool _pIsAutoTweenIn() const override { return _isAutoTweenIn; }
  bool _pIsAutoTweenOut() const override { return _isAutoTweenOut; }
  bool _pIsAutoTweenInBlocking() const override { return _isAutoTweenInBlocking; }
  bool _pIsAutoTweenOutBlocking() const override { return _isAutoTweenOutBlocking; }
  bool _pIsTweeningIn() const override;
  bool _pIsTweeningOut() const override;
  void BeginAutoTweenIn() override;
  void BeginAutoTweenOut() override;
  void ForceEndTween() override { _animState = EAnimState::NULL_; }

  void ANIM_EVENT_EndTweenIn();
  void ANIM_EVENT_EndTweenOut();

  EAnimState _pAnimState() const { return _animState; }
  void _pAnimState(EAnimState state) { _animState = state; }

  void Awake() override;

 private:
  bool IsAnimating() const;

  // Editor-set fields.
  bool _isAutoTweenIn = false;
  bool _isAutoTweenOut = false;
  bool _isAutoTweenInBlocking = false;
  bool _isAutoTweenOutBlocking = false;

  engine::Ref<engine::Animator> _animator;
  EAnimState _animState = EAnimState::NULL_;
};

// Placed on the show and exit states of a screen's animator: leaving the
// state clears the matching state of the object's ScreenAnimator.
class ScreenAnimatorStateBehaviour : public engine::StateMachineBehaviour {
  ENGINE_TYPE(ScreenAnimatorStateBehaviour, engine::StateMachineBehaviour)

 public:
  static constexpr const char* LOG_TAG = "[ScreenAnimatorStateBehaviour] ";
  enum class EAnimationType { NULL_ = 0, TWEEN_IN = 1, TWEEN_OUT = 2 };

  void OnStateExit(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
  void Configure(const nlohmann::json& fields) override;

  EAnimationType _animationType = EAnimationType::NULL_;
};
