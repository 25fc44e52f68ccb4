/*
 * Drives a screen's show and exit through one bool parameter of the animator and tells the screen
 * whether the resulting blend is still going on. A begin call records SHOW or EXIT and sets the
 * parameter; the tweening queries need both that record and a running transition. The animation
 * events and the state behaviour clear the record only when it matches their own direction, so a
 * late signal from a show cannot end an exit begun since. A forced end clears it in either
 * direction.
 */
#include "shell/screens/ScreenAnimator.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_TYPE(ScreenAnimator) {
  t.Field("_isAutoTweenIn", &ScreenAnimator::_isAutoTweenIn);
  t.Field("_isAutoTweenOut", &ScreenAnimator::_isAutoTweenOut);
  t.Field("_isAutoTweenInBlocking", &ScreenAnimator::_isAutoTweenInBlocking);
  t.Field("_isAutoTweenOutBlocking", &ScreenAnimator::_isAutoTweenOutBlocking);
  t.Method("ANIM_EVENT_EndTweenIn", &ScreenAnimator::ANIM_EVENT_EndTweenIn);
  t.Method("ANIM_EVENT_EndTweenOut", &ScreenAnimator::ANIM_EVENT_EndTweenOut);
}
ENGINE_REGISTER_ENUM(ScreenAnimator::EAnimState, {{"NULL", ScreenAnimator::EAnimState::NULL_},
                                                 {"SHOW", ScreenAnimator::EAnimState::SHOW},
                                                 {"EXIT", ScreenAnimator::EAnimState::EXIT}});

ENGINE_REGISTER_TYPE(ScreenAnimatorStateBehaviour) {
  t.Field("_animationType", &ScreenAnimatorStateBehaviour::_animationType);
}
ENGINE_REGISTER_ENUM(ScreenAnimatorStateBehaviour::EAnimationType,
                     {{"NULL", ScreenAnimatorStateBehaviour::EAnimationType::NULL_},
                      {"TWEEN_IN", ScreenAnimatorStateBehaviour::EAnimationType::TWEEN_IN},
                      {"TWEEN_OUT", ScreenAnimatorStateBehaviour::EAnimationType::TWEEN_OUT}});

// Without an animator the begin calls still record their state, but IsAnimating stays false, so
// the screen completes at its next Update.
void ScreenAnimator::Awake() { _animator = GetComponent<engine::Animator>(); }

bool ScreenAnimator::IsAnimating() const {
  // Read at that moment: outside a transition of layer 0 the animator counts
  // as finished, even right after a begin it has not evaluated yet.
  return _animator && _animator->IsInTransition(0);
}

bool ScreenAnimator::_pIsTweeningIn() const { return _animState == EAnimState::SHOW && IsAnimating(); }
bool ScreenAnimator::_pIsTweeningOut() const { return _animState == EAnimState::EXIT && IsAnimating(); }

void ScreenAnimator::BeginAutoTweenIn() {
  _animState = EAnimState::SHOW;
  // ForceEndTween clears the state but leaves this parameter as it was set.
  if (_animator) _animator->SetBool(SHOW_PARAMETER, true);
}

void ScreenAnimator::BeginAutoTweenOut() {
  _animState = EAnimState::EXIT;
  if (_animator) _animator->SetBool(SHOW_PARAMETER, false);
}

void ScreenAnimator::ANIM_EVENT_EndTweenIn() {
  if (_animState == EAnimState::SHOW) _animState = EAnimState::NULL_;
}

void ScreenAnimator::ANIM_EVENT_EndTweenOut() {
  if (_animState == EAnimState::EXIT) _animState = EAnimState::NULL_;
}

void ScreenAnimatorStateBehaviour::Configure(const nlohmann::json& fields) {
  // The type may come as a name or as an integer. A missing field, an unknown name or another JSON
  // type leaves the current type in place.
  auto it = fields.find("_animationType");
  if (it == fields.end()) return;
  if (it->is_string()) {
    const std::string name = it->get<std::string>();
    if (name == "TWEEN_IN") _animationType = EAnimationType::TWEEN_IN;
    else if (name == "TWEEN_OUT") _animationType = EAnimationType::TWEEN_OUT;
    else if (name == "NULL") _animationType = EAnimationType::NULL_;
    else engine::Log::Error(std::string(LOG_TAG) + "unknown _animationType '" + name + "'");
  } else if (it->is_number_integer()) {
    const int v = it->get<int>();
    // The range check keeps the cast within the three enumerators: 2 becomes TWEEN_OUT, while 3
    // changes nothing.
    if (v >= 0 && v <= 2) _animationType = static_cast<EAnimationType>(v);
  }
}

void ScreenAnimatorStateBehaviour::OnStateExit(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo,
                                               int layerIndex) {
  StateMachineBehaviour::OnStateExit(animator, stateInfo, layerIndex);
  ScreenAnimator* screenAnimator = animator ? animator->GetComponent<ScreenAnimator>() : nullptr;
  if (!screenAnimator) {
    engine::Log::Error("[ScreenAnimatorStateBehaviour] Expected ScreenAnimator component");
    return;
  }
  // When an exit makes the animator leave the show state, BeginAutoTweenOut has already recorded
  // EXIT. TWEEN_IN then finds no SHOW to match, and the exit stays recorded. A behaviour left at
  // NULL_ clears nothing.
  const ScreenAnimator::EAnimState state = screenAnimator->_pAnimState();
  if ((_animationType == EAnimationType::TWEEN_IN && state == ScreenAnimator::EAnimState::SHOW) ||
      (_animationType == EAnimationType::TWEEN_OUT && state == ScreenAnimator::EAnimState::EXIT))
    screenAnimator->_pAnimState(ScreenAnimator::EAnimState::NULL_);
}
