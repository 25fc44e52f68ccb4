#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Scene.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

// An asynchronous engine operation (scene load, resource load) that
// routines can await.
class AsyncOperation {
 public:
  bool IsDone() const { return _isDone; }
  bool isDone() const { return _isDone; }
  float progress() const { return _progress; }
  // While false, a finished load waits at 0.9 progress before activating.
  bool allowSceneActivation = true;
  Event<AsyncOperation*> completed;

  void SetProgress(float progress) { _progress = progress; }
  void Complete();

 private:
  bool _isDone = false;
  float _progress = 0;
};

// Fills a new scene with the objects of the named scene; false when it cannot.
using SceneBuilder = std::function<bool(Scene& scene, const std::string& name)>;

// Loads and unloads scenes by name or build index, single or additive,
// blocking or asynchronous.
class SceneManager {
 public:
  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  // The scene of the objects kept across single loads.
  static Scene* KeepScene();
  static Scene* CreateScene(const std::string& name);
  static std::vector<Scene*> LoadedScenes();  // the keep scene last
  static int sceneCount();
  static Scene* GetSceneAt(int index);
  static Scene* GetSceneByName(const std::string& name);

  // The build's scene list (names in order); a scene loads by name or index.
  static void SetBuildScenes(std::vector<std::string> names);
  static const std::vector<std::string>& BuildScenes();
  static int BuildIndexOf(const std::string& name);
  static void SetSceneBuilder(SceneBuilder builder);

  // Loads at once; nullptr (with a logged error) for an unknown scene.
  static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads over the next frames; the operation completes after activation.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
  static bool UnloadScene(Scene* scene);

  static Event<Scene*, LoadSceneMode>& sceneLoaded();
  static Event<Scene*>& sceneUnloaded();
  static Event<Scene*, Scene*>& activeSceneChanged();

  // Advances asynchronous loads; called once per frame by the frame loop.
  static void Tick();
  static void Reset();

 private:
  static Scene* LoadNow(const std::string& name, LoadSceneMode mode);
  static void DestroySceneObjects(Scene* scene);
};

}  // namespace engine
