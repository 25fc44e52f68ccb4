/*
 * Loads build scenes by name through one SceneLoader that is created on demand and kept across
 * scene changes. LoadLevel checks the name, writes the call's options onto that loader and starts
 * the attempt; ClearScene and ReloadLevel call it with some options fixed. Because the loader is
 * shared, LoadLevel sets the options anew each time, or those of the previous call would still
 * apply.
 */
#include "shell/scenes/DefaultSceneLoader.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/scene/SceneManager.h"
#include "shell/scenes/SceneLoader.h"
#include "shell/screens/ScreenLoader.h"
#include "shell/startup/InitialisationFacade.h"

namespace {
engine::Ref<SceneLoader>& Instance() {
  static engine::Ref<SceneLoader> instance;
  return instance;
}
ENGINE_STATIC_RESET("DefaultSceneLoader", [] { Instance().Reset(); });

// The build's scene names: file names without folder or extension.
std::vector<std::string> ScenesInBuildSettings() {
  std::vector<std::string> names;
  // Only the last extension is removed: "levels/Intro.scene" gives "Intro".
  for (const std::string& path : engine::SceneManager::BuildScenes())
    names.push_back(std::filesystem::path(path).stem().string());
  return names;
}
}  // namespace

bool DefaultSceneLoader::IsInBuildSettings(const std::string& sceneName) {
  const std::vector<std::string> names = ScenesInBuildSettings();
  return std::find(names.begin(), names.end(), sceneName) != names.end();
}

SceneLoader* DefaultSceneLoader::_pInstance() { return Instance().Get(); }

SceneLoader* DefaultSceneLoader::CheckCreateInstance() {
  if (!Instance()) {
    engine::GameObject* go = engine::GameObject::Create("DefaultSceneLoader");
    // A load that is not additive replaces the current scene, and without this the loader would go
    // with it.
    engine::DontDestroyOnLoad(go);
    Instance() = go->AddComponent<SceneLoader>();
  }
  return Instance().Get();
}

bool DefaultSceneLoader::LoadLevel(const std::string& sceneName, bool isAsync, bool isAdditive, bool isReload,
                                   DCallback onComplete, bool isWaitForSceneInit, bool isIgnoreScreenFlowInit) {
  if (sceneName.empty()) {
    engine::Log::Error("[DefaultSceneLoader] LoadLevel() - sceneName is null or empty");
    return false;
  }
  if (!IsInBuildSettings(sceneName)) {
    engine::Log::Error("[DefaultSceneLoader] LoadLevel() - Scene \"" + sceneName + "\" is not in build settings");
    return false;
  }
  SceneLoader* loader = CheckCreateInstance();
  loader->levelName = sceneName;
  loader->assetbundle = false;
  loader->forceLoadIfAlreadyLoaded = isReload;
  loader->loadAdditively = isAdditive;
  loader->loadAsync = isAsync;
  if (isIgnoreScreenFlowInit) ScreenFlowInit::DisableAll(loader);

  engine::Ref<SceneLoader> requester = loader;
  auto finish = [requester, isIgnoreScreenFlowInit, onComplete] {
    if (isIgnoreScreenFlowInit) ScreenFlowInit::ReenableAll(requester.Get());
    if (onComplete) onComplete();
  };
  return loader->AttemptLoadLevel([finish, isWaitForSceneInit](bool success) {
    // The facade is looked up only once the load has ended. The wait applies to a successful load
    // whose facade is still unfinished; otherwise finish runs at once, so a failed load does not
    // wait for an initialisation.
    if (!isWaitForSceneInit || !success || !InitialisationFacade::_pExists() ||
        InitialisationFacade::_pInstance()->_pHasFinished()) {
      finish();
      return;
    }
    InitialisationFacade::_pInstance()->_pOnFinished().Add(finish);
  });
}

bool DefaultSceneLoader::ClearScene(bool isAsync, DCallback onComplete) {
  // With isReload false, an empty scene already in the loaded list is not loaded again, yet
  // onComplete still runs.
  return LoadLevel(EMPTY_SCENE_NAME, isAsync, false, false, std::move(onComplete), false, false);
}

bool DefaultSceneLoader::ReloadLevel(DCallback onComplete, bool isWaitForSceneInit, bool isIgnoreScreenFlowInit) {
  // While no scene is recorded as loaded the name is empty, and LoadLevel refuses it with an error
  // and without calling onComplete.
  return LoadLevel(SceneLoader::_pLastLoadedSceneName().value_or(std::string()), true, false, true,
                   std::move(onComplete), isWaitForSceneInit, isIgnoreScreenFlowInit);
}
