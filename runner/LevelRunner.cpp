/*
 * Plays one level from the command line and turns how it ended into an exit code. Main parses the
 * arguments, sets up the process, has Play run the level, prints the outcome line and compares it
 * with what the solution file expects. Play refuses a bad file or level number first, then leads
 * one session through boot, title, objectives and play. The steps depend on each other: the saved
 * level index has to be in place before the title is left, since the title's start button loads
 * the level it names.
 */
#include "runner/LevelRunner.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "engine/scene/SceneManager.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/tutorial/FtueController.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "runner/RunnerProcess.h"
#include "runner/RunnerSession.h"

namespace {
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
}  // namespace

// Builds the JSON by hand in a fixed field order. Stars and cause are written as null when unset,
// so a game over still has a "stars" field and a reader finds the same keys in each line.
std::string LevelRunner::Outcome::ToLine(const std::string& extraFields) const {
  std::string line = "outcome: {\"level\": " + std::to_string(level) + ", \"state\": " + Quoted(state) +
                     ", \"stars\": " + (stars ? std::to_string(*stars) : "null") +
                     ", \"cause\": " + (cause ? Quoted(LevelEndCauseText(*cause)) : "null") + ", \"delivered\": [";
  // The comma goes before each entry but the first, so an empty list gives "[]" with no stray
  // comma.
  for (size_t i = 0; i < delivered.size(); ++i) {
    if (i > 0) line += ", ";
    line += "{\"colour\": " + std::to_string(delivered[i].colour) + ", \"count\": " +
            std::to_string(delivered[i].count) + ", \"required\": " + std::to_string(delivered[i].required) + "}";
  }
  line += "], \"frames\": " + std::to_string(frames);
  // The extra fields go in unchecked, so the caller has to pass well-formed pairs without a
  // leading or trailing comma.
  if (!extraFields.empty()) line += ", " + extraFields;
  return line + "}";
}

// The state has to agree; cause and stars count only when the expectation holds them. An
// expectation of LEVEL_COMPLETE alone accepts 1 star as well as 3, while one that also asks for 3
// stars rejects an outcome of 2 or of none.
bool LevelRunner::Outcome::Matches(const Solution::Expect& expect) const {
  if (state != expect.state) return false;
  if (expect.cause && cause != expect.cause) return false;
  if (expect.stars && stars != expect.stars) return false;
  return true;
}

std::optional<LevelRunner::Options> LevelRunner::ParseArguments(int argc, char** argv, std::string& error) {
  Options options;
  bool hasLevel = false;
  // Takes the loop's index by reference, so that reading a value also moves the loop past it and
  // the value is not taken for an option.
  auto number = [&](int& i, const char* name, double& out) {
    return RunnerProcess::ReadNumber(argc, argv, i, name, out, error);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double value = 0;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--window") {
      options.headless = false;
    } else if (arg == "--fast") {
      options.fast = EFastHold::FROM_SET_OFF;
    } else if (arg == "--level") {
      if (!number(i, "--level", value)) return std::nullopt;
      // Whole numbers from 1 to 999 pass: 2.5 is refused because its floor is 2. The cast to int
      // below is therefore exact.
      if (value < 1 || value > 999 || value != std::floor(value)) {
        error = "--level needs a level number from 1";
        return std::nullopt;
      }
      options.level = static_cast<int>(value);
      hasLevel = true;
    } else if (arg == "--solution" && i + 1 < argc) {
      // The test for a following argument is part of the condition, so this option given last
      // falls through to the unknown-argument branch.
      options.solution = argv[++i];
    } else if (arg == "--time-limit") {
      if (!number(i, "--time-limit", value)) return std::nullopt;
      if (value <= 0 || value > 3600) {
        error = "--time-limit needs seconds from 0 to 3600";
        return std::nullopt;
      }
      options.timeLimitSeconds = value;
    } else if (arg == "--screenshot" && i + 1 < argc) {
      options.screenshot = argv[++i];
    } else if (arg == "--title-screenshot" && i + 1 < argc) {
      options.titleScreenshot = argv[++i];
    } else if (arg == "--end-screenshot" && i + 1 < argc) {
      options.endScreenshot = argv[++i];
    } else if (arg == "--tutorial-screenshot" && i + 1 < argc) {
      options.tutorialScreenshot = argv[++i];
    } else if (arg == "--screenshot-after") {
      if (!number(i, "--screenshot-after", value)) return std::nullopt;
      // Out-of-range seconds are clamped here, not refused: -5 becomes 0 and 5000 becomes 3600.
      options.screenshotAfterSeconds = std::max(0.0, std::min(value, 3600.0));
    } else {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
  }
  if (!hasLevel || options.solution.empty()) {
    error = "usage: warehouse --headless --level N --solution FILE [--fast]";
    return std::nullopt;
  }
  return options;
}

bool LevelRunner::Play(const Options& options, Outcome& outcome, std::string& error) {
  const std::string file = options.solution.string();
  std::string parseError;
  // Parsed before the session exists, so a bad file is refused without starting the game.
  const std::optional<Solution> solution = Solution::Load(options.solution, parseError);
  if (!solution) {
    error = "solution " + file + ": " + parseError;
    return false;
  }

  RunnerSession session(options.headless);
  // Levels count from 1 on the command line and from 0 in the game: --level 3 asks for the scene
  // of index 2, which is also the index saved below.
  const std::string sceneName = GameDefines::GlobalDefines::LevelSceneName(options.level - 1);
  if (engine::SceneManager::BuildIndexOf(sceneName) < 0) {
    error = "level " + std::to_string(options.level) + ": no scene " + sceneName + " in the build's scene list";
    return false;
  }

  // The game from its start: the boot scene's jobs, then the title. The
  // saved level index picks the level, as it does for a returning player.
  session.Boot();
  // Has to follow Boot, whose frame loads the save data, and to come before the title wait, after
  // which the sequencer's index is compared with it.
  VeltoEngine::SaveData::SaveDataFacade::SetInt(GameDefines::GlobalDefines::SK_LEVEL_INDEX, options.level - 1);
  // A returning player has done the drawing tutorial; a file can ask to play through it.
  if (!solution->tutorial)
    VeltoEngine::SaveData::SaveDataFacade::SetBool(FtueController::CompletedKey(FtueModuleBase::EModuleType::DRAW_LINE),
                                                   true);
  if (!session.WaitForTitle(error)) return false;
  if (LevelController::_pInstance()->_pCurrentLevelIndex() != options.level - 1) {
    error = "the level sequencer did not take the saved level index " + std::to_string(options.level - 1);
    return false;
  }
  // Taken before the start button is pressed, while the title is still up. With no file named, the
  // && skips the settling frames too.
  const bool titleShot = !options.titleScreenshot.empty() &&
                         session.CaptureAfter(RunnerSession::TITLE_SETTLE_SECONDS, options.titleScreenshot);
  session.PressTitleStart();
  if (!session.WaitForObjectives(sceneName, error)) return false;
  if (!session.PlayShownLevel(*solution, options, outcome, error)) return false;
  // PlayShownLevel resets the whole outcome, so the title's result is kept in a local and stored
  // only now.
  outcome.titleScreenshotWritten = titleShot;
  if (!options.endScreenshot.empty())
    outcome.endScreenshotWritten = session.CaptureAfter(RunnerSession::END_SETTLE_SECONDS, options.endScreenshot);
  return true;
}

int LevelRunner::Main(int argc, char** argv) {
  std::string error;
  const std::optional<Options> options = ParseArguments(argc, argv, error);
  if (!options) {
    std::cerr << DEBUG_LOG_PREFIX << error << "\n";
    return 2;
  }
  // Declared ahead of the play, so its destructor runs at Main's return, when Play's session is
  // already gone.
  RunnerProcess process;
  if (!process.Begin({}, options->headless, error)) {
    std::cerr << DEBUG_LOG_PREFIX << error << "\n";
    return 2;
  }
  Outcome outcome;
  if (!Play(*options, outcome, error)) {
    std::cerr << DEBUG_LOG_PREFIX << error << "\n";
    // Stopped by a signal: the process's end quits the game (saving) and
    // removes its temporary folder.
    return RunnerProcess::StopRequested(error) ? RunnerProcess::StoppedExitCode() : 2;
  }
  std::cout << outcome.ToLine() << std::endl;
  std::string ignored;
  // Play keeps its parsed solution to itself, so the file is read again for its expectation. If it
  // no longer loads, the run counts as a mismatch.
  const std::optional<Solution> solution = Solution::Load(options->solution, ignored);
  int code = solution && outcome.Matches(solution->expect) ? 0 : 1;
  // Pairs each requested picture with its written flag. The paths are references into the options,
  // which live until Main returns.
  const struct {
    const std::filesystem::path& file;
    bool written;
  } pictures[] = {{options->screenshot, outcome.screenshotWritten},
                  {options->titleScreenshot, outcome.titleScreenshotWritten},
                  {options->endScreenshot, outcome.endScreenshotWritten},
                  {options->tutorialScreenshot, outcome.tutorialScreenshotWritten}};
  for (const auto& picture : pictures) {
    // A picture nobody asked for is no fault, but a requested one that was not written turns even
    // a matching outcome into exit code 1.
    if (picture.file.empty() || picture.written) continue;
    std::cerr << DEBUG_LOG_PREFIX << "no screenshot was written to " << picture.file.string() << "\n";
    code = 1;
  }
  return code;
}
