/*
 * Returns the engine to its start-up state in one ordered pass: scene objects are destroyed first,
 * while the services their hooks may call still hold their state, and those services are cleared
 * afterwards.
 */
#include "engine/core/EngineReset.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Invoker.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"

namespace engine {

void ResetEngine() {
  for (Scene* scene : SceneManager::LoadedScenes()) {
    // A copy, since destroying a root may change the scene's own list.
    const std::vector<GameObject*> roots = scene->GetRootGameObjects();
    for (GameObject* root : roots) Lifecycle::Get().DestroyNow(root);
  }
  RoutineScheduler::Get().Reset();
  Invoker::Get().Reset();
  Lifecycle::Get().Reset();
  ObjectTable::Get().Clear();
  SceneManager::Reset();
  Runtime::Get().Reset();
  Application::Reset();
  StaticReset::RunAll();
  Initialisers::ResetRunState();
  Time::Reset();
  Log::ResetForTests();
}

}  // namespace engine
