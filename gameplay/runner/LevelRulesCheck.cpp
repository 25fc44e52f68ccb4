/*
 * Loads the build's levels one after another, collects what each one breaks and turns the result
 * into printed lines and an exit code. CheckBuildLevels does the loading and checking; Main gives
 * it a temporary data folder and a started engine, then clears both away. One broken level doesn't
 * stop the check of those after it.
 */
#include "gameplay/runner/LevelRulesCheck.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <unistd.h>

#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelSceneCheck.h"
#include "gameplay/runner/GameDriver.h"

std::vector<LevelRulesCheck::Finding> LevelRulesCheck::CheckBuildLevels(int& levelsChecked) {
  std::vector<Finding> findings;
  levelsChecked = 0;
  for (int index = 0;; ++index) {
    const std::string name = GameDefines::GlobalDefines::LevelSceneName(index);
    // The first name missing from the scene list ends the loop, so levels numbered after a gap are
    // not looked at.
    if (engine::SceneManager::BuildIndexOf(name) < 0) break;
    // Counted before loading, so a level that fails to load still counts as checked.
    ++levelsChecked;
    if (!engine::SceneManager::LoadScene(name)) {
      findings.push_back({name, "the scene does not load"});
      continue;
    }
    const GameController* controller = engine::FindObjectOfType<GameController>();
    if (!controller) {
      findings.push_back({name, "no GameController"});
      continue;
    }
    for (std::string& rule : LevelSceneCheck::Check(*controller)) findings.push_back({name, std::move(rule)});
  }
  return findings;
}

int LevelRulesCheck::Main() {
  engine::Log::SetEchoToStderr(std::getenv("WAREHOUSE_RUNNER_LOG") != nullptr);
  // Loading a level reads no save data, but the engine wants a data folder;
  // the check uses one of its own.
  std::error_code ec;
  const std::filesystem::path dataFolder =
      std::filesystem::temp_directory_path(ec) / ("warehouse-check-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dataFolder, ec);
  if (ec) {
    std::cerr << DEBUG_LOG_PREFIX << "cannot make a data folder at " << dataFolder.string() << ": " << ec.message()
              << "\n";
    // Exit code 2 means the check could not run, as opposed to 1 for a check that failed.
    return 2;
  }
  engine::Paths::SetPersistentDataPath(dataFolder.string());
  // The last argument of 0 keeps a value already set in the environment.
  setenv("WAREHOUSE_AUDIO_OUTPUT", "silent", 0);
  GameDriver::RunInitialisers();
  int levels = 0;
  const std::vector<Finding> findings = CheckBuildLevels(levels);
  for (const Finding& finding : findings) std::cout << finding.level << ": " << finding.rule << "\n";
  if (levels == 0) std::cout << "no levels in the build's scene list\n";
  if (findings.empty() && levels > 0) std::cout << levels << " levels keep the authoring rules\n";
  std::cout.flush();
  // The engine is reset while its data folder still exists; the folder goes afterwards.
  engine::ResetEngine();
  std::filesystem::remove_all(dataFolder, ec);
  // A build without levels fails too, so an empty scene list can't pass for a good one.
  return findings.empty() && levels > 0 ? 0 : 1;
}
