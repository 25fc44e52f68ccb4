#pragma once

#include <functional>

#include "shell/screens/ScreenBaseProject.h"

namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui

// The screen shown while a scene loads behind it. Each frame it shows the
// progress of the shared scene load (DefaultSceneLoader), or of the source
// set with SetProgressSource: a bar whose right anchor follows the progress
// and a label "Loading 45%". The shown progress never moves back during a
// show.
class LoadingScreen : public ScreenBaseProject<LoadingScreen> {
  ENGINE_TYPE(LoadingScreen, ScreenBaseProject<LoadingScreen>)

 public:
  using DProgress = std::function<float()>;
  static void SetProgressSource(DProgress source);

  // The progress shown now, 0..1.
  float _pShownProgress() const { return _shownProgress; }
  static std::string ProgressText(float progress);

  void Update() override;

 protected:
  void OnShowScreen() override;

 private:
  void Show(float progress);
  float SharedLoadProgress();

  engine::Ref<engine::ui::RectTransform> _progressFill;
  engine::Ref<engine::ui::Text> _progressLabel;
  float _shownProgress = 0;
  bool _sawLoading = false;
};
