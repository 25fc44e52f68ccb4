#include "gameplay/level/LevelController.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/singletons/Facades.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/path/PathFeedback.h"
#include "gameplay/rating/LevelRatingSystem.h"
#include "shell/screens/FadeInUpandOut.h"
#include "gameplay/screens/ScreenLoading.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "shell/scenes/DefaultSceneLoader.h"
#include "shell/scenes/SceneLoader.h"
#include "shell/screens/ScreenFacade.h"

using GameDefines::GlobalDefines;
using VeltoEngine::SaveData::SaveDataFacade;

ENGINE_REGISTER_TYPE(LevelController) {
  t.Field("_ratingSystem", &LevelController::_ratingSystem);
  t.Field("_feedbackSymbol", &LevelController::_feedbackSymbol);
  t.Field("_levelPickupCooldownMultiplier", &LevelController::_levelPickupCooldownMultiplier);
}

void LevelController::OnSingletonAwake() {
  if (SaveDataFacade::HasKey(GlobalDefines::SK_LEVEL_INDEX))
    _currentLevelIndex = SaveDataFacade::GetInt(GlobalDefines::SK_LEVEL_INDEX, 0);
  GameController::_OnMoveForkLift().Add<&LevelController::CalcLevelScoreRating>(this);
  GameController::_OnLevelComplete().Add<&LevelController::CalcRatingFrac>(this);
  GameController::_OnGameOver().Add<&LevelController::ReduceScoreRating>(this);
  engine::SceneManager::sceneLoaded().Add<&LevelController::FindLinePaths>(this);
  InstallLevelServices();
  PathFeedback::Install([] {
    if (LevelController::_pExists()) LevelController::_pInstance()->ShowPositiveFeedbackIfDeserved();
  });
}

// The handlers and level services set at awake end with this object.
void LevelController::OnSingletonDestroy() { PathFeedback::Install({}); }

// The level's objects ask the sequencer for the level number and the pickup
// pause through the level services; a level refused at load leaves through it.
void LevelController::InstallLevelServices() {
  LevelServices& services = LevelServices::Get();
  services.leaveRefusedLevel.Set(this, [] {
    if (LevelController::_pExists()) LevelController::_pInstance()->LeaveRefusedLevel();
  });
  services.currentLevelIndex.Set(this, [] {
    return LevelController::_pExists() ? LevelController::_pInstance()->_pCurrentLevelIndex() : 0;
  });
  services.pickupCooldownSeconds.Set(this, [] {
    return LevelController::_pExists() ? LevelController::_pInstance()->GetMultiplerForCurrentLevel()
                                       : LevelServices::DEFAULT_PICKUP_COOLDOWN;
  });
}

void LevelController::FindLinePaths(engine::Scene* /*scene*/, engine::LoadSceneMode /*mode*/) {
  _levelLinePaths.clear();
  _lastNumStars = 0;
  for (LineDrawer* drawer : engine::FindObjectsOfType<LineDrawer>()) _levelLinePaths.emplace_back(drawer);
  engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + " FindLinePaths:" + std::to_string(_levelLinePaths.size()));
}

void LevelController::LoadLevel() {
  std::string sceneName = GlobalDefines::LevelSceneName(_currentLevelIndex);
  if (!DefaultSceneLoader::IsInBuildSettings(sceneName)) {
    // After the last level: back to the title, and the next start plays the first level.
    sceneName = GlobalDefines::SCENE_FRONT_END;
    _currentLevelIndex = 0;
    Save();
  }
  LoadSceneBehindLoadingScreen(sceneName);
}

void LevelController::LoadHome() { LoadSceneBehindLoadingScreen(GlobalDefines::SCENE_FRONT_END); }

void LevelController::IncrementLevelIndex() {
  // The index never wraps past the largest level number a scene list can hold.
  if (_currentLevelIndex < INT32_MAX - 1) _currentLevelIndex += 1;
  Save();
}

// The index is the player's progress: it is made durable at once, by saving
// the global group (one flush of its backend), rather than at the next app
// close, which a crash or a kill never reaches. An unchanged index has
// nothing to flush and costs nothing.
void LevelController::Save() {
  if (!SaveDataFacade::SetInt(GlobalDefines::SK_LEVEL_INDEX, _currentLevelIndex)) return;
  if (const std::shared_ptr<VeltoEngine::SaveData::SaveDataGroup> global = SaveDataFacade::_pGlobalGroup())
    global->Save(nullptr);
}

float LevelController::GetMultiplerForCurrentLevel() const {
  const int64_t entry = static_cast<int64_t>(_currentLevelIndex) + 1;
  if (entry < 0 || entry >= static_cast<int64_t>(_levelPickupCooldownMultiplier.size())) {
    engine::Log::Warning(std::string(DEBUG_LOG_PREFIX) + "GetMultiplerForCurrentLevel: no pickup cooldown for level " +
                         std::to_string(entry) + "; using " + std::to_string(LevelServices::DEFAULT_PICKUP_COOLDOWN));
    return LevelServices::DEFAULT_PICKUP_COOLDOWN;
  }
  return _levelPickupCooldownMultiplier[static_cast<size_t>(entry)];
}

void LevelController::ShowLoadingScreen(DCallback onComplete) {
  ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  ScreenLoading* loading = ScreenLoading::_pInstance();
  if (facade && loading) {
    if (facade->ShowScreen(loading, true, true, onComplete)) return;
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "ShowLoadingScreen: the loading screen was refused");
  } else {
    engine::Log::Warning(std::string(DEBUG_LOG_PREFIX) + "ShowLoadingScreen: no " +
                         (facade ? "loading screen" : "screen manager") + "; loading without it");
  }
  // The load must not wait for a screen that will never complete.
  if (onComplete) onComplete();
}

void LevelController::LoadSceneBehindLoadingScreen(const std::string& sceneName) {
  engine::Ref<LevelController> self = this;
  ShowLoadingScreen([self, sceneName] {
    if (!self) return;
    auto ended = std::make_shared<bool>(false);
    const bool started = DefaultSceneLoader::LoadLevel(sceneName, true, false, true, [self, sceneName, ended] {
      *ended = true;
      if (self) self->OnSceneLoadEnded(sceneName);
    });
    // A refused name never calls back: treat it as a failed load.
    if (!started && !*ended) self->OnSceneLoadEnded(sceneName);
  });
}

// Nothing may leave the player on the loading screen: a level that did not
// load sends them to the title; a title that did not load goes back to the
// screen shown before the loading screen.
void LevelController::OnSceneLoadEnded(const std::string& sceneName) {
  if (SceneLoader::IsSceneLoadedLast(sceneName) && engine::SceneManager::GetSceneByName(sceneName)) return;
  engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "Scene \"" + sceneName + "\" did not load");
  if (sceneName != GlobalDefines::SCENE_FRONT_END) {
    LoadHome();
    return;
  }
  if (ScreenFacade* facade = Facades<ScreenFacade>::Instance()) facade->ShowPreviousScreen();
}

void LevelController::LeaveRefusedLevel() {
  engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "Level scene " +
                     GameDefines::GlobalDefines::LevelSceneName(_currentLevelIndex) + " was refused; returning to the title");
  LoadHome();
}
