/*
 * Owns the loaded scenes and runs their loading and unloading through one shared state. LoadScene
 * does its work at once in LoadNow, while the async calls queue a request that a later Tick
 * carries out before completing its operation. Scene pointers handed out stay valid until that
 * scene is unloaded, replaced by a Single load or dropped by Reset.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
constexpr const char* LOG_TAG = "[SceneManager] ";

struct PendingLoad {
  std::string name;
  LoadSceneMode mode;
  std::shared_ptr<AsyncOperation> operation;
  uint64_t requestedFrame;
  bool unload = false;
  // The scene is remembered by handle because it may be gone when the request runs. Handles are
  // not reused, so an old one cannot match a newer scene.
  int unloadHandle = -1;
};

struct State {
  std::vector<std::unique_ptr<Scene>> scenes;  // loaded scenes in load order
  // Held apart from the list above, so a Single load leaves it alone. sceneCount and GetSceneAt do
  // not see it, while LoadedScenes adds it last. Its handle is 0, which no other scene gets
  // because nextHandle starts at 1.
  std::unique_ptr<Scene> keep;
  Scene* active = nullptr;
  int nextHandle = 1;
  std::vector<std::string> buildScenes;
  SceneBuilder builder;
  std::vector<PendingLoad> pending;
  Event<Scene*, LoadSceneMode> loaded;
  Event<Scene*> unloaded;
  Event<Scene*, Scene*> activeChanged;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void SceneManager::DestroySceneObjects(Scene* scene) {
  // A copy is walked, because destroying a root can take it out of the scene's own list.
  const std::vector<GameObject*> roots = scene->GetRootGameObjects();
  for (GameObject* root : roots) Lifecycle::Get().DestroyNow(root);
}

Scene* SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
  State& s = S();
  const int buildIndex = SceneManager::BuildIndexOf(name);
  if (buildIndex < 0) {
    Log::Error(std::string(LOG_TAG) + "LoadScene: Scene '" + Log::Excerpt(name) +
               "' couldn't be loaded because it is not in the build's scene list");
    return nullptr;
  }
  if (mode == LoadSceneMode::Single) {
    std::vector<std::unique_ptr<Scene>> old;
    // The old scenes leave the shared list before teardown, so code run by the destruction or the
    // event cannot change the list being walked. They are freed when this block ends, which keeps
    // the pointer given to each unloaded handler valid during the call.
    old.swap(s.scenes);
    s.active = nullptr;
    for (auto& scene : old) {
      DestroySceneObjects(scene.get());
      scene->_isLoaded = false;
      s.unloaded.Raise(scene.get());
    }
  }
  auto scene = std::make_unique<Scene>(s.nextHandle++, name, buildIndex);
  scene->_path = "scenes/" + name + ".scene.json";
  Scene* raw = scene.get();
  s.scenes.push_back(std::move(scene));
  Scene* previous = s.active;
  // The scene is listed and, for a Single load, active before the builder runs, so code run while
  // building can already find it. An additive load becomes active only when no scene is.
  if (mode == LoadSceneMode::Single || !s.active) s.active = raw;
  // A builder that returns false does not undo the load: the scene stays, the loaded event is
  // still raised and the caller gets the pointer. Without a builder the scene stays as created.
  if (s.builder && !s.builder(*raw, name))
    Log::Error(std::string(LOG_TAG) + "LoadScene: Scene '" + Log::Excerpt(name) + "' loaded with errors");
  if (s.active != previous) s.activeChanged.Raise(previous, s.active);
  s.loaded.Raise(raw, mode);
  return raw;
}

void AsyncOperation::Complete() {
  if (_isDone) return;
  // The finished state is set before the event, so handlers see isDone and full progress, and a
  // nested Complete returns early.
  _isDone = true;
  _progress = 1.0f;
  completed.RaiseOnce(this);
}

Scene* SceneManager::GetActiveScene() {
  State& s = S();
  if (!s.active) {
    // Callers get a scene even when none is loaded: an "Untitled" one with build index -1 is made
    // on the spot. Otherwise the scene at the front of the list becomes active. Neither case
    // raises activeChanged.
    if (s.scenes.empty()) s.scenes.push_back(std::make_unique<Scene>(s.nextHandle++, "Untitled", -1));
    s.active = s.scenes.front().get();
  }
  return s.active;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  State& s = S();
  auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [scene](auto& p) { return p.get() == scene; });
  if (it == s.scenes.end()) return false;
  Scene* previous = s.active;
  s.active = scene;
  if (previous != scene) s.activeChanged.Raise(previous, scene);
  return true;
}

Scene* SceneManager::KeepScene() {
  State& s = S();
  if (!s.keep) s.keep = std::make_unique<Scene>(0, "DontDestroyOnLoad", -1);
  return s.keep.get();
}

Scene* SceneManager::CreateScene(const std::string& name) {
  State& s = S();
  s.scenes.push_back(std::make_unique<Scene>(s.nextHandle++, name, -1));
  // Takes over only when there is no active scene, and without raising activeChanged.
  if (!s.active) s.active = s.scenes.back().get();
  return s.scenes.back().get();
}

std::vector<Scene*> SceneManager::LoadedScenes() {
  std::vector<Scene*> out;
  for (auto& scene : S().scenes) out.push_back(scene.get());
  if (S().keep) out.push_back(S().keep.get());
  return out;
}

int SceneManager::sceneCount() { return static_cast<int>(S().scenes.size()); }

Scene* SceneManager::GetSceneAt(int index) {
  auto& scenes = S().scenes;
  if (index < 0 || index >= static_cast<int>(scenes.size())) return nullptr;
  return scenes[static_cast<size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
  for (auto& scene : S().scenes)
    if (scene->name() == name) return scene.get();
  return nullptr;
}

void SceneManager::SetBuildScenes(std::vector<std::string> names) { S().buildScenes = std::move(names); }
const std::vector<std::string>& SceneManager::BuildScenes() { return S().buildScenes; }

int SceneManager::BuildIndexOf(const std::string& name) {
  auto& list = S().buildScenes;
  auto it = std::find(list.begin(), list.end(), name);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void SceneManager::SetSceneBuilder(SceneBuilder builder) { S().builder = std::move(builder); }

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { return LoadNow(name, mode); }

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  auto& list = S().buildScenes;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
    Log::Error(std::string(LOG_TAG) + "LoadScene: Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it is not in the build's scene list");
    return nullptr;
  }
  return LoadNow(list[static_cast<size_t>(buildIndex)], mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (BuildIndexOf(name) < 0) {
    Log::Error(std::string(LOG_TAG) + "LoadSceneAsync: Scene '" + Log::Excerpt(name) +
               "' couldn't be loaded because it is not in the build's scene list");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  // The name was checked above, but LoadNow looks it up again when the request runs, since the
  // build list can be replaced in between.
  S().pending.push_back({name, mode, op, Time::frameCount()});
  return op;
}

bool SceneManager::UnloadScene(Scene* scene) {
  State& s = S();
  auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [scene](auto& p) { return p.get() == scene; });
  // Refusing to unload the last scene also means that front() below has a scene to return.
  if (it == s.scenes.end() || s.scenes.size() == 1) {
    Log::Error(std::string(LOG_TAG) + "UnloadScene: the scene is not loaded or is the last loaded scene");
    return false;
  }
  // Ownership moves to a local before the entry is erased, so the scene outlives its place in the
  // list. It stays valid through the destruction of its objects and both events, and is freed on
  // return.
  std::unique_ptr<Scene> owned = std::move(*it);
  s.scenes.erase(it);
  DestroySceneObjects(owned.get());
  owned->_isLoaded = false;
  if (s.active == owned.get()) {
    s.active = s.scenes.front().get();
    s.activeChanged.Raise(owned.get(), s.active);
  }
  s.unloaded.Raise(owned.get());
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  if (!scene) return nullptr;
  auto op = std::make_shared<AsyncOperation>();
  // The mode only fills the field, as Tick does not read it for an unload.
  PendingLoad p{scene->name(), LoadSceneMode::Additive, op, Time::frameCount()};
  p.unload = true;
  p.unloadHandle = scene->handle();
  S().pending.push_back(p);
  return op;
}

void SceneManager::Tick() {
  State& s = S();
  // One operation a frame, in request order, each at the earliest one frame
  // after its request.
  if (s.pending.empty()) return;
  PendingLoad& front = s.pending.front();
  // A request made in frame 10 runs in frame 11 at the earliest.
  if (front.requestedFrame >= Time::frameCount()) return;
  if (!front.unload) {
    front.operation->SetProgress(0.9f);
    // A load whose activation is held back waits at 0.9 and stays at the front, so the requests
    // behind it, unloads included, wait too.
    if (!front.operation->allowSceneActivation) return;
  }
  // Copied and removed before the work starts: callbacks may queue further requests, which can
  // reallocate the vector and leave `front` dangling.
  PendingLoad p = front;
  s.pending.erase(s.pending.begin());
  if (p.unload) {
    // When no scene has the handle any more, nothing is unloaded and the operation still
    // completes.
    for (auto& scene : s.scenes)
      if (scene->handle() == p.unloadHandle) {
        UnloadScene(scene.get());
        // UnloadScene erases from the list this loop walks, so the loop must not go on after it.
        break;
      }
  } else {
    LoadNow(p.name, p.mode);
  }
  p.operation->Complete();
}

Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() { return S().loaded; }
Event<Scene*>& SceneManager::sceneUnloaded() { return S().unloaded; }
Event<Scene*, Scene*>& SceneManager::activeSceneChanged() { return S().activeChanged; }

// Queued operations are dropped without being completed, and no unloaded event is raised for the
// scenes let go here. nextHandle keeps counting, so handles from before the reset do not come
// back.
void SceneManager::Reset() {
  State& s = S();
  s.scenes.clear();
  s.keep.reset();
  s.active = nullptr;
  s.pending.clear();
  s.loaded.Clear();
  s.unloaded.Clear();
  s.activeChanged.Clear();
  s.builder = nullptr;
  s.buildScenes.clear();
}

}  // namespace engine
