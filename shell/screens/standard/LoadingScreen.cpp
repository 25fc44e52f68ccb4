/*
 * Polls a progress value every frame and draws it as a bar and a label. Update takes the value
 * from the static source if one is set, otherwise from the shared scene load, and Show merges it
 * into the highest value seen since OnShowScreen.
 */
#include "shell/screens/standard/LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StaticReset.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/scenes/DefaultSceneLoader.h"
#include "shell/scenes/SceneLoader.h"

ENGINE_REGISTER_TYPE(LoadingScreen) {
  t.Field("_progressFill", &LoadingScreen::_progressFill);
  t.Field("_progressLabel", &LoadingScreen::_progressLabel);
}

namespace {
LoadingScreen::DProgress& Source() {
  static LoadingScreen::DProgress source;
  return source;
}
// Drops the source on a static reset, so a function set earlier is not called afterwards.
ENGINE_STATIC_RESET("LoadingScreen.progressSource", [] { Source() = nullptr; });

}  // namespace

float LoadingScreen::SharedLoadProgress() {
  // A load that ran during this show and has ended is complete.
  if (!SceneLoader::_pIsLoadingScene()) return _sawLoading ? 1.0f : 0.0f;
  _sawLoading = true;
  SceneLoader* loader = DefaultSceneLoader::_pInstance();
  return loader ? loader->_pLoadingProgress() : 0.0f;
}

void LoadingScreen::SetProgressSource(DProgress source) { Source() = std::move(source); }

std::string LoadingScreen::ProgressText(float progress) {
  // Rounds down, so 0.456 gives 45% and 0.999 still gives 99%; 100% appears only at full progress.
  const int percent = static_cast<int>(std::floor(std::clamp(progress, 0.0f, 1.0f) * 100.0f));
  return "Loading " + std::to_string(percent) + "%";
}

void LoadingScreen::OnShowScreen() {
  ScreenBaseProject::OnShowScreen();
  // Must be cleared before Show(0), which would otherwise keep the maximum of the previous show.
  _shownProgress = 0;
  _sawLoading = false;
  Show(0);
}

void LoadingScreen::Update() {
  ScreenBaseProject::Update();
  Show(Source() ? Source()() : SharedLoadProgress());
}

void LoadingScreen::Show(float progress) {
  // The bar never moves back during one show (a finished load reads 0 again).
  if (std::isfinite(progress)) _shownProgress = std::max(_shownProgress, std::clamp(progress, 0.0f, 1.0f));
  if (_progressFill) _progressFill->SetAnchorMax({_shownProgress, _progressFill->anchorMax().y});
  if (_progressLabel) _progressLabel->SetText(ProgressText(_shownProgress));
}
