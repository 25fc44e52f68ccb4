/*
 * Plays level after level in one session until the title returns, the level limit is reached or
 * something goes against the expected flow. PlayLevels does the playing; Run wraps it so that the
 * quit is raised first and the stored index is read from the preference file afterwards. Two kinds
 * of trouble are kept apart: a refusal or a signal returns false with an error, while a broken
 * flow is noted in the result's failure and still returns true. Main maps these to its exit codes.
 */
#include "runner/PlayThrough.h"

#include <cmath>
#include <iostream>
#include <optional>

#include "engine/core/Application.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/screens/ScreenOverlayLevelComplete.h"
#include "gameplay/tutorial/FtueController.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "runner/RunnerProcess.h"
#include "runner/RunnerSession.h"

using GameDefines::GlobalDefines;
using VeltoEngine::SaveData::SaveDataFacade;

namespace {
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// -1 stands for no stored index, which keeps it apart from 0, the first level.
int StoredLevelIndex() { return SaveDataFacade::GetInt(GlobalDefines::SK_LEVEL_INDEX, -1); }

// The level index the preference file holds, read afresh from the file
// once the quit has written what it could: nothing when the file holds
// none or cannot be read, whatever the game kept in memory.
std::optional<int> LevelIndexOnFile() {
  engine::PreferenceStore::Close();
  // The key is tested first, so that a missing entry comes back as nothing and not as the default
  // of -1.
  if (!engine::PreferenceStore::HasKey(GlobalDefines::SK_LEVEL_INDEX)) return std::nullopt;
  return engine::PreferenceStore::GetInt(GlobalDefines::SK_LEVEL_INDEX, -1);
}

int SequencerIndex() { return LevelController::_pExists() ? LevelController::_pInstance()->_pCurrentLevelIndex() : -1; }

// Polled once per frame after a level. The overlay is tested for null first, since it may not
// exist yet; once this holds, PlayLevels can dereference the overlay and its button without
// further checks.
bool ContinueOffered() {
  const ScreenOverlayLevelComplete* overlay = ScreenOverlayLevelComplete::_pInstance();
  return overlay && overlay->_pIsShowing() && overlay->_continueButton &&
         overlay->_continueButton->isActiveAndEnabled();
}

bool TutorialActive() { return FtueController::_pExists() && FtueController::_pInstance()->_pActiveModule(); }

// The reference solution of a level: the tutorial's one on a first play of level 1.
std::filesystem::path SolutionFile(int levelIndex, bool tutorial) {
  return std::filesystem::path(engine::Paths::ContentPath()) / "levels" /
         (GlobalDefines::LevelSceneName(levelIndex) + (tutorial ? ".tutorial.solution.json" : ".solution.json"));
}

// Raises the quit notifications when the run ends, whichever way: the save
// data is written as the application's quit writes it.
struct QuitAtEnd {
  ~QuitAtEnd() { engine::Application::NotifyQuit(); }
};
}  // namespace

// Hands its two fields to the outcome's own ToLine as extra fields, so both commands print the
// same line up to that point.
std::string PlayThrough::LevelResult::ToLine() const {
  return outcome.ToLine(std::string("\"tutorial\": ") + (tutorialRan ? "true" : "false") +
                        ", \"saved_level_index\": " + std::to_string(savedLevelIndex));
}

// The stored index is null when the file gave none, and "stopped_by" appears only for a run that a
// signal ended.
std::string PlayThrough::Result::ToLine() const {
  return "end: {\"scene\": " + Quoted(endScene) + ", \"levels_played\": " + std::to_string(levels.size()) +
         ", \"saved_level_index\": " + (savedLevelIndex ? std::to_string(*savedLevelIndex) : "null") +
         (stoppedBy.empty() ? "" : ", \"stopped_by\": " + Quoted(stoppedBy)) + "}";
}

std::optional<PlayThrough::Options> PlayThrough::ParseArguments(int argc, char** argv, std::string& error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double value = 0;
    if (arg == "--play-through") continue;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--window") {
      options.headless = false;
    } else if (arg == "--data-folder") {
      // An empty name is refused because an empty dataFolder means a temporary folder: the caller
      // would believe the progress was kept while it was removed at the end.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = "--data-folder needs a folder";
        return std::nullopt;
      }
      options.dataFolder = argv[++i];
    } else if (arg == "--levels") {
      if (!RunnerProcess::ReadNumber(argc, argv, i, "--levels", value, error)) return std::nullopt;
      // Zero is refused here; in the options it stands for no limit, which is what leaving the
      // argument out gives.
      if (value < 1 || value > 999 || value != std::floor(value)) {
        error = "--levels needs a whole number of levels from 1";
        return std::nullopt;
      }
      options.maxLevels = static_cast<int>(value);
    } else if (arg == "--time-limit") {
      if (!RunnerProcess::ReadNumber(argc, argv, i, "--time-limit", value, error)) return std::nullopt;
      if (value <= 0 || value > 3600) {
        error = "--time-limit needs seconds from 0 to 3600";
        return std::nullopt;
      }
      // The limit is handed to each level in turn, so it bounds one level's play and not the whole
      // run.
      options.timeLimitSeconds = value;
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  return options;
}

bool PlayThrough::Run(const Options& options, Result& result, std::string& error,
                      const std::function<void(const LevelResult&)>& onLevel) {
  // Clears whatever an earlier run left, as the levels are appended and an old failure would be
  // taken for this run's.
  result = Result{};
  bool played = false;
  {
    // The inner block sets the order: PlayLevels returns and its session is destroyed, then this
    // guard raises the quit, and only then is the file read below.
    const QuitAtEnd quitAtEnd;
    played = PlayLevels(options, result, error, onLevel);
  }
  // The quit has written the save data, or failed to.
  result.savedLevelIndex = LevelIndexOnFile();
  // A stopped PlayLevels returns before it sets the end scene, so the scene is filled in here,
  // together with the signal's name that Main looks for.
  if (!played && RunnerProcess::StopRequested(error)) {
    result.endScene = RunnerSession::ActiveSceneName();
    result.stoppedBy = engine::Application::quitReason();
  }
  return played;
}

bool PlayThrough::PlayLevels(const Options& options, Result& result, std::string& error,
                             const std::function<void(const LevelResult&)>& onLevel) {
  RunnerSession session(options.headless);
  session.Boot();
  if (!session.WaitForTitle(error)) return false;
  if (!session.PressTitleStart()) {
    error = "the title's start button could not be pressed";
    return false;
  }
  GameDriver& driver = session.driver();
  // One pass plays one level. A pass starts with the level's scene on its way in, brought by the
  // title's start button or by the previous continue button.
  for (;;) {
    const int index = SequencerIndex();
    if (!session.WaitForObjectives(GlobalDefines::LevelSceneName(index), error)) return false;

    LevelResult level;
    // Read before the level is played, because playing the tutorial can mark it as completed. It
    // picks the solution file here and is compared below with what was seen to run.
    const bool tutorialDue = index == 0 && !FtueController::IsModuleCompleted(FtueModuleBase::EModuleType::DRAW_LINE);
    level.solution = SolutionFile(index, tutorialDue);
    std::string parseError;
    const std::optional<Solution> solution = Solution::Load(level.solution, parseError);
    if (!solution) {
      error = "solution " + level.solution.string() + ": " + parseError;
      return false;
    }
    LevelRunner::Options levelOptions;
    levelOptions.level = index + 1;
    levelOptions.solution = level.solution;
    levelOptions.headless = options.headless;
    levelOptions.timeLimitSeconds = options.timeLimitSeconds;
    // One frame with an active tutorial is enough to set the flag for good. The lambda holds a
    // reference to this pass's level, so these options must not outlive the pass.
    levelOptions.onFrame = [&level](int, double) { level.tutorialRan = level.tutorialRan || TutorialActive(); };
    if (!session.PlayShownLevel(*solution, levelOptions, level.outcome, error)) return false;
    level.matched = level.outcome.Matches(solution->expect);
    // The checks form a chain, so the first fault is the one reported, and frames are stepped
    // towards the continue button only when the level ended as expected.
    if (!level.matched)
      result.failure = "level " + std::to_string(index + 1) + " ended " + level.outcome.state + ", not as " +
                       level.solution.string() + " expects";
    else if (level.tutorialRan != tutorialDue)
      result.failure = std::string("the drawing tutorial ") + (tutorialDue ? "did not run" : "ran") + " on level " +
                       std::to_string(index + 1);
    else if (!session.StepUntilOrStopped(ContinueOffered, LevelRunner::START_FRAME_LIMIT, error))
      result.failure = "the level-complete overlay of level " + std::to_string(index + 1) + " offered no continue";
    // A signal during the wait above also sets a failure text; testing the error first makes it
    // count as a stopped run.
    if (!error.empty()) return false;
    // The failed level is still recorded and reported, with its saved index left at -1 since
    // continue was not pressed.
    if (!result.failure.empty()) {
      result.levels.push_back(level);
      if (onLevel) onLevel(level);
      break;
    }

    driver.Press(ScreenOverlayLevelComplete::_pInstance()->_continueButton.Get());
    level.savedLevelIndex = StoredLevelIndex();
    // Recorded before the indices are compared, so a mismatch below still shows in the level's own
    // line.
    result.levels.push_back(level);
    if (onLevel) onLevel(level);
    // Continue stores the next index, or 0 after the last level, whose
    // continue leads to the title.
    const int next = SequencerIndex();
    // The stored index and the sequencer's must agree and must move on by one or wrap: after index
    // 2 both have to be 3, or both 0.
    if (level.savedLevelIndex != next || (next != index + 1 && next != 0)) {
      result.failure = "after level " + std::to_string(index + 1) + " the stored level index is " +
                       std::to_string(level.savedLevelIndex) + " and the sequencer's " + std::to_string(next);
      break;
    }
    if (next == 0) {
      if (!session.StepUntilOrStopped(RunnerSession::TitleShowing, LevelRunner::START_FRAME_LIMIT, error)) {
        // An error means a signal ended the wait; without one the frame limit ran out, which is a
        // fault of the flow.
        if (!error.empty()) return false;
        result.failure = "the title did not show after the last level";
      }
      break;
    }
    // The size already includes the level just played, so a limit of 1 stops here in the first
    // pass. The next level is waited for first, so that the end scene names it.
    if (options.maxLevels > 0 && static_cast<int>(result.levels.size()) >= options.maxLevels) {
      if (!session.WaitForObjectives(GlobalDefines::LevelSceneName(next), error)) return false;
      break;
    }
  }
  result.endScene = RunnerSession::ActiveSceneName();
  return true;
}

int PlayThrough::Main(int argc, char** argv) {
  std::string error;
  const std::optional<Options> options = ParseArguments(argc, argv, error);
  if (!options) {
    std::cerr << DEBUG_LOG_PREFIX << error << "\n";
    return 2;
  }
  // Has to outlive Run, because its destructor removes the temporary folder from which Run still
  // reads the stored index.
  RunnerProcess process;
  if (!process.Begin(options->dataFolder, options->headless, error)) {
    std::cerr << DEBUG_LOG_PREFIX << error << "\n";
    return 2;
  }
  Result result;
  // Each line is printed and flushed as its level ends, so the output of a long run can be
  // followed and survives an early stop.
  const bool played =
      Run(*options, result, error, [](const LevelResult& level) { std::cout << level.ToLine() << std::endl; });
  // Tested before the plain refusal, since a stopped run has not played to its end either. It
  // still prints the end line.
  if (!result.stoppedBy.empty()) {
    std::cout << result.ToLine() << std::endl;
    std::cerr << DEBUG_LOG_PREFIX << error << "\n";
    return RunnerProcess::StoppedExitCode();
  }
  if (!played) {
    std::cerr << DEBUG_LOG_PREFIX << error << "\n";
    return 2;
  }
  std::cout << result.ToLine() << std::endl;
  if (!result.failure.empty()) {
    std::cerr << DEBUG_LOG_PREFIX << result.failure << "\n";
    return 1;
  }
  return 0;
}
