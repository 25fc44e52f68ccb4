/*
 * Loads a scene from its scene file or from an asset bundle and records which scenes are loaded.
 * AttemptLoadLevel chooses the way: a bundle is fetched and checked first, then set as the scene's
 * content and loaded by the same background routine as a file, while a synchronous file load runs
 * in LoadNow. Both LoadInBackground and LoadNow end in PostLoad, which updates the list of loaded
 * scenes and reports to the pending completion. That list, the loading flag and the server address
 * are shared by all loaders in the process; the completion, the progress and the attempt counter
 * belong to one loader.
 */
#include "shell/scenes/SceneLoader.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/AssetBundle.h"
#include "engine/content/Content.h"
#include "engine/content/LoadedAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "foundation/io/FileHelper.h"
#include "shell/scenes/SceneBundleSource.h"

ENGINE_REGISTER_TYPE(SceneLoader) {
  t.Field("levelName", &SceneLoader::levelName);
  t.Field("assetbundle", &SceneLoader::assetbundle);
  t.Field("forceLoadIfAlreadyLoaded", &SceneLoader::forceLoadIfAlreadyLoaded);
  t.Field("loadAdditively", &SceneLoader::loadAdditively);
  t.Field("loadAsync", &SceneLoader::loadAsync);
  t.Field("_isClearResourcesOnLoadComplete", &SceneLoader::_isClearResourcesOnLoadComplete);
  t.Field("_dontDestroyOnLoad", &SceneLoader::_dontDestroyOnLoad);
}

namespace {
struct LoaderState {
  std::vector<std::string> loaded;
  bool isLoading = false;
  std::string bundleServerUrl;
};
LoaderState& State() {
  static LoaderState state;
  return state;
}
ENGINE_STATIC_RESET("SceneLoader", [] { State() = LoaderState{}; });
}  // namespace

const std::vector<std::string>& SceneLoader::_sLoadedSceneNames() { return State().loaded; }

std::optional<std::string> SceneLoader::_pLastLoadedSceneName() {
  if (State().loaded.empty()) return std::nullopt;
  return State().loaded.back();
}

bool SceneLoader::_pIsLoadingScene() { return State().isLoading; }

bool SceneLoader::IsSceneLoaded(const std::string& name) {
  const auto& list = State().loaded;
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool SceneLoader::IsSceneLoadedLast(const std::string& name) {
  return !State().loaded.empty() && State().loaded.back() == name;
}

void SceneLoader::SetBundleServerUrl(const std::string& baseUrl) {
  // Slashes at the end are dropped because StartBundleLoad joins the parts with its own; an
  // address of slashes alone becomes empty and counts as no server.
  std::string url = baseUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  State().bundleServerUrl = std::move(url);
}

const std::string& SceneLoader::_pBundleServerUrl() { return State().bundleServerUrl; }

void SceneLoader::Log(const std::string& /*message*/, const engine::Object* /*context*/) {}

void SceneLoader::Awake() {
  if (_dontDestroyOnLoad) engine::DontDestroyOnLoad(gameObject());
}

bool SceneLoader::isLoading() const { return levelLoader && !levelLoader->IsDone(); }

float SceneLoader::_pLoadingProgress() const { return levelLoader ? levelLoader->progress() : 0.0f; }

void SceneLoader::ReportCompletion(bool success) {
  // The callback is moved out and the field cleared before the call, so that it runs once and may
  // itself start another attempt, whose new completion then stays stored. The explicit null is
  // needed because a moved-from std::function has no certain value.
  DOnLoadComplete done = std::move(_onLoadCompleteAction);
  _onLoadCompleteAction = nullptr;
  if (done) done(success);
}

bool SceneLoader::HasSceneFile() const {
  const auto file = engine::Content::FilePath("scenes", levelName, ".scene.json");
  std::error_code ec;
  return file && std::filesystem::is_regular_file(*file, ec);
}

bool SceneLoader::HasBundle() const {
  // With a server set this only means that a bundle may exist; the fetch has yet to find out.
  if (!_pBundleServerUrl().empty()) return true;
  std::error_code ec;
  return std::filesystem::is_regular_file(BundlePath(engine::Paths::ContentPath()), ec) ||
         std::filesystem::is_regular_file(BundlePath(engine::Paths::PersistentDataPath()), ec);
}

bool SceneLoader::CheckLoadable() const {
  if (engine::SceneManager::BuildIndexOf(levelName) < 0) {
    engine::Log::Error(std::string(LOG_TAG) + "Scene \"" + levelName + "\" is not in the build's scene list");
    return false;
  }
  if (!HasSceneFile()) {
    engine::Log::Error(std::string(LOG_TAG) + "Scene \"" + levelName + "\" could not be loaded: no scene file");
    return false;
  }
  return true;
}

bool SceneLoader::AttemptLoadLevel(DOnLoadComplete onComplete) {
  Log("Attempting to load level [" + levelName + "]", this);
  _delayFrames = DELAY_FRAMES;
  // A bundle still being fetched for an earlier attempt is not loaded.
  ++_bundleAttempt;
  // An earlier routine still in flight runs on; it reports to the newest
  // pending completion when it ends.
  ReportCompletion(false);
  // Stored only after the earlier completion was reported; the other way round the old one would
  // be lost and the new one told false at once.
  _onLoadCompleteAction = std::move(onComplete);

  if (IsSceneLoaded(levelName) && !forceLoadIfAlreadyLoaded) {
    Log("Level loading not required.", this);
    ReportCompletion(true);
    return false;
  }
  if (assetbundle) return StartBundleLoad();
  // The fallback needs all four conditions: a build scene, a safe name, no scene file and a
  // possible bundle. Otherwise CheckLoadable decides and logs the reason for a refusal.
  if (engine::SceneManager::BuildIndexOf(levelName) >= 0 && engine::Content::IsSafeName(levelName) &&
      !HasSceneFile() && HasBundle()) {
    Log("No scene file; loading the scene from its bundle.", this);
    return StartBundleLoad();
  }
  if (!CheckLoadable()) {
    ReportCompletion(false);
    return false;
  }
  Log("Loading level.", this);
  if (loadAsync) {
    _routine = StartRoutine(LoadInBackground());
    return true;
  }
  return LoadNow();
}

engine::Routine SceneLoader::LoadInBackground() {
  State().isLoading = true;
  while (_delayFrames > 0) {
    --_delayFrames;
    co_await engine::EndOfFrame{};
  }
  // A local copy, since levelName may change while this coroutine is suspended; the readability
  // check and the bundle release below then still concern the scene asked for here.
  const std::string name = levelName;
  Log((loadAdditively ? "Loading scene additively: " : "Loading scene now: ") + name, this);
  levelLoader = engine::SceneManager::LoadSceneAsync(
      name, loadAdditively ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single);
  if (levelLoader) co_await levelLoader;
  if (levelLoader && _isClearResourcesOnLoadComplete) {
    Log("Unloading unused assets", this);
    // The release is done when the call returns.
    engine::LoadedAssets::UnloadUnused();
    co_await engine::Seconds{CLEAR_RESOURCES_WAIT_SECS};
  }
  const bool loaded = levelLoader && IsReadableSceneLoaded(name);
  // A bundle's scene is built by now; the bundle goes, the objects stay.
  engine::Content::ClearBundledScene(name);
  // Done before the completion runs: it may start the next load at once.
  levelLoader.reset();
  _routine = {};
  PostLoad(loaded);
}

std::string SceneLoader::BundlePath(const std::string& folder) const {
  return folder + "/" + GetPlatformFolder() + "/" + levelName + ".assetbundle";
}

bool SceneLoader::StartBundleLoad() {
  // Only scenes of the build load from bundles, which also keeps the name
  // from leading the bundle path out of its folder.
  if (engine::SceneManager::BuildIndexOf(levelName) < 0 || !engine::Content::IsSafeName(levelName) ||
      levelName.find('/') != std::string::npos) {
    engine::Log::Error(std::string(LOG_TAG) + "Scene \"" + levelName + "\" is not in the build's scene list");
    ReportCompletion(false);
    return false;
  }
  const std::string packaged = BundlePath(engine::Paths::ContentPath());
  const std::string persistent = BundlePath(engine::Paths::PersistentDataPath());
  const std::string& server = _pBundleServerUrl();
  std::error_code ec;
  const bool hasPackaged = std::filesystem::is_regular_file(packaged, ec);
  if (!hasPackaged && server.empty() && !std::filesystem::is_regular_file(persistent, ec)) {
    Log("Unable to find scene bundle at path [" + packaged + "]", this);
    Log("Could not load level bundle", this);
    engine::Log::Error(std::string(LOG_TAG) + "Scene \"" + levelName + "\" has no bundle file");
    // The completion stays pending: the next attempt reports it with false.
    return false;
  }
  ISceneBundleSource* source = ISceneBundleSource::Registered();
  if (!source) {
    engine::Log::Error(std::string(LOG_TAG) + "Scene \"" + levelName + "\" is asked for from a bundle file, but no bundle source is registered");
    ReportCompletion(false);
    return false;
  }
  // The packaged bundle comes first; with a server the data folder's file is
  // its cache, used while in date; without one that file is read as it is.
  const bool remote = !hasPackaged && !server.empty();
  // For level "Intro" with a server and no packaged file, path is "Intro.assetbundle" in the
  // platform folder of the data folder, serving as the cache, and url is the server address
  // followed by the same platform folder and file name.
  const std::string path = hasPackaged ? packaged : persistent;
  const std::string url = remote ? server + "/" + GetPlatformFolder() + "/" + levelName + ".assetbundle"
                                 : FileHelper::AddLocalFileUrlScheme(path);
  Log("Retrieving [" + url + "]", this);
  // Set before the fetch, which may answer within the call: a failure then clears the flag, and
  // setting it afterwards would leave it on.
  State().isLoading = true;
  const engine::Ref<SceneLoader> self = this;
  // The callback carries this attempt's number. If it holds 4 and a later AttemptLoadLevel moves
  // the counter to 5, the answer for 4 is ignored when it arrives.
  const uint64_t attempt = ++_bundleAttempt;
  auto onBundle = [self, attempt, url](std::shared_ptr<const engine::AssetBundle> bundle) {
    SceneLoader* loader = self.Get();
    // A later attempt or a destroyed loader makes this answer stale.
    if (!loader || loader->_bundleAttempt != attempt) return;
    loader->OnBundleFetched(std::move(bundle), url);
  };
  if (remote) {
    source->FetchRemote(url, path, "scenes/" + levelName + ".scene.json", std::move(onBundle));
  } else {
    source->Fetch(path, std::move(onBundle));
  }
  return true;
}

void SceneLoader::OnBundleFetched(std::shared_ptr<const engine::AssetBundle> bundle, const std::string& url) {
  const std::string sceneEntry = "scenes/" + levelName + ".scene.json";
  if (bundle && !bundle->Find(sceneEntry)) {
    engine::Log::Error(std::string(LOG_TAG) + "The bundle [" + url + "] holds no " + sceneEntry);
    bundle.reset();
  } else if (bundle && !engine::Content::IsReadableScene(*bundle->Find(sceneEntry), sceneEntry)) {
    // Checked before the current scene is replaced by an empty one.
    engine::Log::Error(std::string(LOG_TAG) + "The bundle [" + url + "] holds a scene that cannot be read");
    bundle.reset();
  }
  // A failed fetch and a refused bundle meet here. The loading flag is cleared before the
  // completion runs, as that may start another load.
  if (!bundle) {
    State().isLoading = false;
    Log("Unable to download: " + url, this);
    engine::Log::Error(std::string(LOG_TAG) + "Scene \"" + levelName + "\" could not be read from its bundle");
    ReportCompletion(false);
    return;
  }
  Log("SceneLoader: Level loaded from file. Loading scene", this);
  // This must come before the routine, which loads the scene by name and clears the bundled
  // content afterwards.
  engine::Content::SetBundledScene(levelName, std::move(bundle));
  // A bundle's scene is loaded in the background even when loadAsync is false.
  _routine = StartRoutine(LoadInBackground());
}

// A scene whose file could not be read is loaded empty; it is no level to
// stay on, so its load counts as failed.
bool SceneLoader::IsReadableSceneLoaded(const std::string& name) {
  const engine::Scene* scene = engine::SceneManager::GetSceneByName(name);
  if (scene && scene->isUnreadable())
    engine::Log::Error(std::string(LOG_TAG) + "Scene \"" + name + "\" could not be read");
  return scene && !scene->isUnreadable();
}

// Returns true once the load was carried out, even if it failed; only the completion is told of
// success, and it has run by the time this returns. Unlike LoadInBackground, this waits for no
// frames before the load and makes no pause after releasing unused assets.
bool SceneLoader::LoadNow() {
  State().isLoading = true;
  Log((loadAdditively ? "Loading scene additively: " : "Loading scene now: ") + levelName, this);
  engine::Scene* scene = engine::SceneManager::LoadScene(
      levelName, loadAdditively ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single);
  if (_isClearResourcesOnLoadComplete) {
    Log("Unloading unused assets", this);
    engine::LoadedAssets::UnloadUnused();
  }
  PostLoad(scene != nullptr && IsReadableSceneLoaded(levelName));
  return true;
}

// The flag and the list are settled before the completion runs, because it may read them or start
// the next load. A failed load leaves the list as it was.
void SceneLoader::PostLoad(bool success) {
  State().isLoading = false;
  if (!success) {
    engine::Log::Error(std::string(LOG_TAG) + "Scene \"" + levelName + "\" failed to load");
    ReportCompletion(false);
    return;
  }
  auto& list = State().loaded;
  if (loadAdditively) {
    // Loading A, then B and then A again additively gives B, A: a repeated name moves to the end,
    // so the list has no duplicates and its last entry is the newest.
    if (list.empty() || list.back() != levelName) {
      std::erase(list, levelName);
      list.push_back(levelName);
    }
  } else {
    list = {levelName};
  }
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  Log("Scene loading complete. Current level name [" + (active ? active->name() : std::string()) + "]", this);
  ReportCompletion(true);
}

void SceneLoader::OnStartInitialising() {
  // Set before the attempt, because the completion may run inside it and set FINISHED, which a
  // later assignment would overwrite. FINISHED is set after a failed load too.
  _initialisationState = InitialisationState::INITIALISING;
  engine::Ref<SceneLoader> self = this;
  const bool started = AttemptLoadLevel([self](bool) {
    if (self) self->_initialisationState = InitialisationState::FINISHED;
  });
  // When no load was started the step must still finish, or it would stay at INITIALISING. This
  // matters for a missing bundle file, which leaves the completion pending; where the completion
  // has already run, the same value is set again.
  if (!started) _initialisationState = InitialisationState::FINISHED;
}
