/*
 * Moves one alpha value between 0 and 1 each frame and copies it to the canvas group, if there is
 * one. OnShowScreen rewinds that state, and Update picks the direction from _exit and ends the
 * flow once.
 */
#include "shell/screens/ScreenBaseProject.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"

const engine::TypeInfo& ScreenBaseProject<void>::StaticType() {
  static engine::TypeInfo* info = engine::detail::DefineType<ScreenBaseProject<void>>("ScreenBaseProject");
  return *info;
}

void ScreenBaseProject<void>::DescribeType(engine::TypeBuilder<ScreenBaseProject<void>>& t) {
  t.Field("_nameForAnalytics", &ScreenBaseProject::_nameForAnalytics);
  t.Field("_screenFadeCanvasGroup", &ScreenBaseProject::_screenFadeCanvasGroup);
  t.Field("_fadeInSpeed", &ScreenBaseProject::_fadeInSpeed);
  t.Field("_fadeOutSpeed", &ScreenBaseProject::_fadeOutSpeed);
}

namespace {
// Forces the type to be defined during static initialisation.
[[maybe_unused]] const bool sRegistered = (ScreenBaseProject<void>::StaticType(), true);
}

void ScreenBaseProject<void>::Awake() { ScreenBase::Awake(); }

void ScreenBaseProject<void>::OnShowScreen() {
  ScreenBase::OnShowScreen();
  _screenAlpha = 0;
  _exit = false;
  // Clearing both flags lets the same screen be shown again.
  _exitFinished = false;
  if (_screenFadeCanvasGroup) _screenFadeCanvasGroup->SetAlpha(0);
}

void ScreenBaseProject<void>::Update() {
  ScreenBase::Update();
  const float dt = engine::Time::deltaTime();
  float alpha;
  // The speeds are durations: at 2, a 0.1 second frame moves alpha by 0.05. Zero jumps straight to
  // the end and avoids the division.
  if (_exit) alpha = _fadeOutSpeed == 0 ? 0.0f : _screenAlpha - dt / _fadeOutSpeed;
  else alpha = _fadeInSpeed == 0 ? 1.0f : _screenAlpha + dt / _fadeInSpeed;
  _screenAlpha = std::clamp(alpha, 0.0f, 1.0f);
  // Without a canvas group there is nothing to fade, so the flow ends on the first update after
  // _exit is set.
  if (_exit && !_exitFinished && (!_screenFadeCanvasGroup || _screenAlpha == 0)) {
    _exitFinished = true;
    EndFlow();
  }
  if (_screenFadeCanvasGroup) _screenFadeCanvasGroup->SetAlpha(_screenAlpha);
}
