#pragma once

#include <functional>
#include <string>
#include <vector>

class SceneLoader;

// The one front door that loads a scene of the build by name, through one
// shared loader on a persistent object ("DefaultSceneLoader"). Names are
// checked against the build's scene list (case-sensitively) first.
class DefaultSceneLoader {
 public:
  static constexpr const char* LOG_TAG = "[DefaultSceneLoader]";
  static constexpr const char* EMPTY_SCENE_NAME = "Empty";
  using DCallback = std::function<void()>;

  // True when a load was started; false when the name was refused (logged;
  // onComplete is then never called) or when no load was needed or it could
  // not start (onComplete has run). onComplete is told nothing of success:
  // a failed load is logged with the scene's name.
  static bool LoadLevel(const std::string& sceneName, bool isAsync = true, bool isAdditive = false,
                        bool isReload = true, DCallback onComplete = {}, bool isWaitForSceneInit = false,
                        bool isIgnoreScreenFlowInit = false);
  static bool ClearScene(bool isAsync, DCallback onComplete = {});
  static bool ReloadLevel(DCallback onComplete = {}, bool isWaitForSceneInit = false,
                          bool isIgnoreScreenFlowInit = false);

  static bool IsInBuildSettings(const std::string& sceneName);
  // The shared loader, made when missing or destroyed.
  static SceneLoader* CheckCreateInstance();
  // The shared loader if it exists (the loading screen reads its progress).
  static SceneLoader* _pInstance();
};
