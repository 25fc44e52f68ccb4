/*
 * Holds the one shared set of level services and works out the level's index when no sequencer
 * supplies it. A static reset returns the set to its defaults, in which only the level-complete
 * event is wired.
 */
#include "gameplay/level/LevelServices.h"

#include <cstdlib>
#include <string>

#include "engine/core/StaticReset.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/GlobalDefines.h"
#include "services/analytics/AnalyticsFacade.h"

namespace {

// The answers the framework itself gives; the rest are installed by the
// game's parts when they exist.
LevelServices Defaults() {
  LevelServices services;
  services.sendLevelCompleteEvent = &VeltoEngine::Analytics::ProjectAnalyticsFacade::OnLevelComplete;
  return services;
}

LevelServices sServices = Defaults();

}  // namespace

ENGINE_STATIC_RESET("LevelServices", [] { sServices = Defaults(); });

LevelServices& LevelServices::Get() { return sServices; }

int LevelServices::CurrentLevelIndex() const {
  if (currentLevelIndex) return currentLevelIndex();
  const std::string& prefix = GameDefines::GlobalDefines::SCENE_LEVEL_PREFIX;
  for (engine::Scene* scene : engine::SceneManager::LoadedScenes()) {
    const std::string& name = scene->name();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
      // atoi yields 0 when no digits follow the prefix, so the test below passes over such scenes.
      // A 3 after the prefix gives index 2.
      const int number = std::atoi(name.c_str() + prefix.size());
      if (number > 0) return number - 1;
    }
  }
  return 0;
}
