/*
 * Checks the levels in the build's scene list without playing them, and prints one line per broken
 * rule. The list's numbering and the scene files on disk are compared first; then the title scene
 * is loaded for its per-level tables, and after that each level is loaded in turn and held against
 * its own rules and those tables. Every step appends to one shared findings vector and carries on
 * where it can, so a single run reports as much as possible. The title scene has to be read before
 * the level loop, because each level's table check uses the values taken from it.
 */
#include "runner/LevelRulesCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "engine/content/Content.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelSceneCheck.h"
#include "gameplay/rating/LevelRatingSystem.h"
#include "runner/GameDriver.h"

using GameDefines::GlobalDefines;

namespace {
constexpr const char* BUILD_LIST = "scenes/build.json";
constexpr const char* SCENE_FILE_END = ".scene.json";

// The level number of a scene called "ZerkLevel<n>", n from 1 written
// without leading zeros; nothing for any other name.
std::optional<int> LevelNumberOf(const std::string& name) {
  const std::string& prefix = GlobalDefines::SCENE_LEVEL_PREFIX;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string digits = name.substr(prefix.size());
  // The size test above leaves at least one character here, so digits[0] exists. Six digits at
  // most keep std::stoi within int: "ZerkLevel12" gives 12, while "ZerkLevel07", "ZerkLevel0" and
  // "ZerkLevel3b" give nothing.
  if (digits.size() > 6 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(digits);
}

// The levels of the list in its order, and a finding for each one that is
// out of place: the list must run ZerkLevel1, ZerkLevel2, ... with no gap.
std::vector<std::string> ListedLevels(std::vector<LevelRulesCheck::Finding>& findings) {
  std::vector<std::string> levels;
  for (const std::string& name : engine::SceneManager::BuildScenes()) {
    if (name.rfind(GlobalDefines::SCENE_LEVEL_PREFIX, 0) != 0) continue;
    const std::optional<int> number = LevelNumberOf(name);
    // The number of levels collected so far is the zero-based index of the name that belongs here.
    // With ZerkLevel1, ZerkLevel3, ZerkLevel4, the second entry is reported against ZerkLevel2 and
    // the third against ZerkLevel3, so one gap marks every level after it.
    const std::string expected = GlobalDefines::LevelSceneName(static_cast<int>(levels.size()));
    if (!number) {
      findings.push_back({BUILD_LIST, "'" + name + "' is not a level name (" + GlobalDefines::SCENE_LEVEL_PREFIX +
                                          " and a number from 1)"});
    } else if (name != expected) {
      findings.push_back({BUILD_LIST, "'" + name + "' stands where " + expected +
                                          " belongs: the levels must be numbered from 1 without a gap"});
    }
    // A misplaced or badly named level is kept too, so that its scene is still checked and the
    // expected number moves on.
    levels.push_back(name);
  }
  return levels;
}

// Level scene files in the content's scene folder that the list leaves out:
// a level the player would never reach.
void CheckUnlistedSceneFiles(const std::vector<std::string>& listed, std::vector<LevelRulesCheck::Finding>& findings) {
  std::error_code ec;
  const std::filesystem::path folder = engine::Content::Root() / "scenes";
  std::vector<std::string> unlisted;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // The size test also protects the subtraction, which would wrap round for a name shorter than
    // the ending; a file named just ".scene.json" is skipped.
    if (file.size() <= std::string(SCENE_FILE_END).size() ||
        file.compare(file.size() - std::string(SCENE_FILE_END).size(), std::string::npos, SCENE_FILE_END) != 0)
      continue;
    const std::string name = file.substr(0, file.size() - std::string(SCENE_FILE_END).size());
    if (name.rfind(GlobalDefines::SCENE_LEVEL_PREFIX, 0) != 0) continue;
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) unlisted.push_back(name);
  }
  // Directory iteration has no defined order; sorting keeps the report the same from run to run.
  std::sort(unlisted.begin(), unlisted.end());
  for (const std::string& name : unlisted)
    findings.push_back({name, "the scene file " + (folder / (name + SCENE_FILE_END)).string() +
                                  " is not in the build's scene list"});
}

// What the level sequencer of the title scene holds per level.
struct SequencerTables {
  bool found = false;
  size_t ratingRows = 0;
  std::vector<float> pickupPauses;  // indexed by the 1-based level number
};

// When the title scene or its controller is missing, this adds one finding and leaves `found`
// false, which silences the row checks for every level. A missing rating system leaves `found`
// true with zero rows, so each level is then reported as well.
SequencerTables ReadSequencerTables(std::vector<LevelRulesCheck::Finding>& findings) {
  SequencerTables tables;
  const std::string& title = GlobalDefines::SCENE_FRONT_END;
  if (engine::SceneManager::BuildIndexOf(title) < 0 || !engine::SceneManager::LoadScene(title)) {
    findings.push_back({title, "the title scene does not load, so no level's rating row or pickup pause can be read"});
    return tables;
  }
  const LevelController* controller = engine::FindObjectOfType<LevelController>();
  if (!controller) {
    findings.push_back({title, "no LevelController, so no level has a rating row or a pickup pause"});
    return tables;
  }
  tables.found = true;
  if (LevelRatingSystem* rating = controller->_ratingSystem.Get()) {
    // The row count is read only after this call has loaded the level data.
    rating->LoadLevelData();
    tables.ratingRows = rating->_levelRatingRangesData.size();
  } else {
    findings.push_back({title, "the LevelController has no rating system"});
  }
  // Copied by value, so the tables stay usable once the levels are loaded in place of the title
  // scene.
  tables.pickupPauses = controller->_levelPickupCooldownMultiplier;
  return tables;
}

// `index` is the level's zero-based place in the list, not the number in its name. Rating rows
// count from 0 and pauses from 1: index 4 needs at least five rating rows but six pause entries,
// and with five entries the message says the pauses end at level 4.
void CheckSequencerRows(const SequencerTables& tables, int index, const std::string& name,
                        std::vector<LevelRulesCheck::Finding>& findings) {
  if (!tables.found) return;
  const std::string& title = GlobalDefines::SCENE_FRONT_END;
  if (static_cast<size_t>(index) >= tables.ratingRows)
    findings.push_back({name, "no rating row: the rating table of " + title + " holds " +
                                  std::to_string(tables.ratingRows) + " levels"});
  const size_t entry = static_cast<size_t>(index) + 1;
  if (entry >= tables.pickupPauses.size())
    findings.push_back({name, "no pickup pause: _levelPickupCooldownMultiplier of " + title + " ends at level " +
                                  std::to_string(tables.pickupPauses.empty() ? 0 : tables.pickupPauses.size() - 1)});
  else if (!std::isfinite(tables.pickupPauses[entry]) || tables.pickupPauses[entry] < 0)
    findings.push_back({name, "the pickup pause " + std::to_string(tables.pickupPauses[entry]) + " of " + title +
                                  " is not a number of seconds from 0"});
}

// Loads the level on its own; every error or warning the load logs is a
// content fault of the level.
void CheckLevel(const std::string& name, std::vector<LevelRulesCheck::Finding>& findings) {
  // Must exist before LoadScene runs, or the messages of the load would be missed. Entries are
  // read even when the load fails, so the causes come before the "does not load" finding.
  engine::LogCapture capture;
  const bool loaded = engine::SceneManager::LoadScene(name) != nullptr;
  for (const engine::LogCapture::Entry& entry : capture.Entries())
    if (entry.type != engine::LogType::Log) findings.push_back({name, "content: " + entry.message});
  if (!loaded) {
    findings.push_back({name, "the scene does not load"});
    return;
  }
  const GameController* controller = engine::FindObjectOfType<GameController>();
  if (!controller) {
    findings.push_back({name, "no GameController"});
    return;
  }
  for (std::string& rule : LevelSceneCheck::Check(*controller)) findings.push_back({name, std::move(rule)});
  for (std::string& rule : LevelSceneCheck::CheckAuthoring(*controller)) findings.push_back({name, std::move(rule)});
}
}  // namespace

// `levelsChecked` receives the number of listed levels, including those that fail to load.
std::vector<LevelRulesCheck::Finding> LevelRulesCheck::CheckBuildLevels(int& levelsChecked) {
  std::vector<Finding> findings;
  const std::vector<std::string> levels = ListedLevels(findings);
  CheckUnlistedSceneFiles(levels, findings);
  const SequencerTables tables = ReadSequencerTables(findings);
  levelsChecked = static_cast<int>(levels.size());
  for (size_t index = 0; index < levels.size(); ++index) {
    CheckLevel(levels[index], findings);
    CheckSequencerRows(tables, static_cast<int>(index), levels[index], findings);
  }
  return findings;
}

// Returns 0 only when at least one level is listed and nothing was found, 1 for findings or an
// empty list, and 2 when the data folder cannot be made.
int LevelRulesCheck::Main() {
  engine::Log::SetEchoToStderr(std::getenv("WAREHOUSE_RUNNER_LOG") != nullptr);
  // Loading a level reads no save data, but the engine wants a data folder;
  // the check uses one of its own.
  std::error_code ec;
  // The process id keeps checks running at the same time out of each other's folders.
  const std::filesystem::path dataFolder =
      std::filesystem::temp_directory_path(ec) / ("warehouse-check-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dataFolder, ec);
  if (ec) {
    std::cerr << DEBUG_LOG_PREFIX << "cannot make a data folder at " << dataFolder.string() << ": " << ec.message()
              << "\n";
    return 2;
  }
  engine::Paths::SetPersistentDataPath(dataFolder.string());
  // The final 0 means a value already set in the environment is kept.
  setenv("WAREHOUSE_AUDIO_OUTPUT", "silent", 0);
  GameDriver::RunInitialisers();
  int levels = 0;
  const std::vector<Finding> findings = CheckBuildLevels(levels);
  for (const Finding& finding : findings) std::cout << finding.level << ": " << finding.rule << "\n";
  if (levels == 0) std::cout << "no levels in the build's scene list\n";
  if (findings.empty() && levels > 0) std::cout << levels << " levels keep the authoring rules\n";
  std::cout.flush();
  // The engine is reset before its data folder is deleted. A failed delete only sets `ec` and does
  // not change the exit code.
  engine::ResetEngine();
  std::filesystem::remove_all(dataFolder, ec);
  return findings.empty() && levels > 0 ? 0 : 1;
}
