#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "foundation/startup/InitialisationTypes.h"

namespace engine {
class AssetBundle;
class AsyncOperation;
}

// Loads the one scene named in its fields: replacing the loaded scenes or
// added to them, in the background across frames or at once. It can stand in
// a scene as a start-up job (through a start-up proxy) and keeps the
// process-wide list of the scenes loaders have loaded.
//
// A new attempt while a load is in flight tells the earlier completion false
// at once; the earlier routine is not stopped, and it reports the newest
// pending completion when it ends. A missing bundle file leaves the
// completion pending (the next attempt reports it with false).
//
// A loader asked for a bundle reads the scene from the bundle file
// "Android/" + name + ".assetbundle" in the packaged content folder, else
// from the bundle server when one is set (keeping the download as that file
// in the data folder), else from that file in the data folder, through the
// registered bundle source, and then loads it in the background. A scene of
// the build that ships without its scene file loads from its bundle the
// same way.
class SceneLoader : public engine::Behaviour, public InitialisationProxyBase::ITarget {
  ENGINE_TYPE(SceneLoader, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[SceneLoader] ";
  static constexpr int DELAY_FRAMES = 2;
  static constexpr double CLEAR_RESOURCES_WAIT_SECS = 0.1;
  using DOnLoadComplete = std::function<void(bool success)>;

  // Tries to load levelName. True: a load started and the completion will be
  // told when it ends. False: nothing is being loaded (the completion has
  // been told already, except when the name was refused before and when no
  // bundle file was found, which leaves it pending).
  bool AttemptLoadLevel(DOnLoadComplete onComplete);

  // A background load operation exists and is not done; its progress (0..1).
  bool isLoading() const;
  float _pLoadingProgress() const;

  static const std::vector<std::string>& _sLoadedSceneNames();
  static std::optional<std::string> _pLastLoadedSceneName();
  static bool _pIsLoadingScene();
  static bool IsSceneLoaded(const std::string& name);
  static bool IsSceneLoadedLast(const std::string& name);
  // The trace hook: writes nothing in normal running.
  static void Log(const std::string& message, const engine::Object* context);
  static std::string GetPlatformFolder() { return "Android"; }
  // The base URL bundles are fetched from when the packaged content holds
  // none (http or https); empty for none. Bundle URLs are the base + "/" +
  // the platform folder + "/" + name + ".assetbundle".
  static void SetBundleServerUrl(const std::string& baseUrl);
  static const std::string& _pBundleServerUrl();
  void UpdateLoadingFeedback() {}

  // Start-up job.
  InitialisationState _pInitialisationState() const override { return _initialisationState; }
  void _pInitialisationState(InitialisationState state) override { _initialisationState = state; }
  void OnStartInitialising() override;
  InitialisationState OnUpdateInitialising() override { return _initialisationState; }

  void Awake() override;

  // Fields set in the scene for a placed loader, or by DefaultSceneLoader.
  std::string levelName;
  bool assetbundle = false;
  bool forceLoadIfAlreadyLoaded = false;
  bool loadAdditively = false;
  bool loadAsync = true;
  bool _isClearResourcesOnLoadComplete = false;
  bool _dontDestroyOnLoad = true;

 private:
  engine::Routine LoadInBackground();
  bool LoadNow();
  // The scene is loaded and its content could be read (logged when not).
  static bool IsReadableSceneLoaded(const std::string& name);
  // False (logged, naming the scene) when the scene cannot be loaded.
  bool CheckLoadable() const;
  bool HasSceneFile() const;
  bool HasBundle() const;
  void PostLoad(bool success);
  void ReportCompletion(bool success);
  std::string BundlePath(const std::string& folder) const;
  bool StartBundleLoad();
  void OnBundleFetched(std::shared_ptr<const engine::AssetBundle> bundle, const std::string& url);

  std::shared_ptr<engine::AsyncOperation> levelLoader;
  int _delayFrames = DELAY_FRAMES;
  InitialisationState _initialisationState = InitialisationState::WAITING_TO_START;
  DOnLoadComplete _onLoadCompleteAction;
  engine::RoutineHandle _routine;
  uint64_t _bundleAttempt = 0;
};
