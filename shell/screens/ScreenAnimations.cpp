/*
 * Plays one named clip for a screen's show and one for its exit on the clip player of the same
 * object, and answers whether it is still running. A begin call records SHOW or EXIT and starts
 * the clip; the tweening queries combine that record with the player's own playing flag, so a clip
 * that runs out ends the tween without a callback. Awake has to come first, because it finds the
 * player and adds the clip assets that are later played by name.
 */
#include "shell/screens/ScreenAnimations.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_TYPE(ScreenAnimations) {
  t.Field("_showScreenAnimID", &ScreenAnimations::_showScreenAnimID);
  t.Field("_exitScreenAnimID", &ScreenAnimations::_exitScreenAnimID);
  t.Field("_showScreenAnimClip", &ScreenAnimations::_showScreenAnimClip);
  t.Field("_exitScreenAnimClip", &ScreenAnimations::_exitScreenAnimClip);
  t.Field("_isShowScreenAnimBlocking", &ScreenAnimations::_isShowScreenAnimBlocking);
  t.Field("_isExitScreenAnimBlocking", &ScreenAnimations::_isExitScreenAnimBlocking);
}
ENGINE_REGISTER_ENUM(ScreenAnimations::EAnimState, {{"NULL", ScreenAnimations::EAnimState::NULL_},
                                                   {"SHOW", ScreenAnimations::EAnimState::SHOW},
                                                   {"EXIT", ScreenAnimations::EAnimState::EXIT}});

void ScreenAnimations::Awake() {
  _animation = GetComponent<engine::Animation>();
  if (!_animation) return;
  // A clip that started by itself would run while _animState is NULL_, and neither tweening query
  // would report it.
  _animation->SetPlayAutomatically(false);
  for (const std::string* name : {&_showScreenAnimClip, &_exitScreenAnimClip}) {
    // A clip the player already holds under this name is kept; the asset is loaded only when the
    // name is missing.
    if (name->empty() || _animation->GetClip(*name)) continue;
    if (auto clip = engine::AnimationClip::Load(*name)) _animation->AddClip(clip, *name);
    else engine::Log::Error(std::string(LOG_TAG) + gameObject()->GetName() + ": no clip asset named '" + *name + "'");
  }
}

bool ScreenAnimations::_pIsAutoTweenIn() const { return !_showScreenAnimID.empty() || !_showScreenAnimClip.empty(); }
bool ScreenAnimations::_pIsAutoTweenOut() const { return !_exitScreenAnimID.empty() || !_exitScreenAnimClip.empty(); }

bool ScreenAnimations::IsPlaying() const { return _animation && _animation->isPlaying(); }
bool ScreenAnimations::_pIsTweeningIn() const { return _animState == EAnimState::SHOW && IsPlaying(); }
bool ScreenAnimations::_pIsTweeningOut() const { return _animState == EAnimState::EXIT && IsPlaying(); }

void ScreenAnimations::Play(const std::string& clip, const std::string& id) {
  if (!_animation) return;
  const std::string& name = clip.empty() ? id : clip;
  if (!_animation->Play(name))
    engine::Log::Error(std::string(LOG_TAG) + gameObject()->GetName() + ": no clip '" + name + "' to play");
}

void ScreenAnimations::BeginAutoTweenIn() {
  // SHOW stays recorded after the clip has ended; _pIsTweeningIn then turns false through the
  // player alone.
  _animState = EAnimState::SHOW;
  Play(_showScreenAnimClip, _showScreenAnimID);
}

void ScreenAnimations::BeginAutoTweenOut() {
  _animState = EAnimState::EXIT;
  Play(_exitScreenAnimClip, _exitScreenAnimID);
}

void ScreenAnimations::ForceEndTween() {
  _animState = EAnimState::NULL_;
  if (_animation) _animation->Stop();
}
