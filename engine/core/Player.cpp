/*
 * Carries a program run from its command line to its exit code. Parsed options go to the run,
 * which goes through the registered startup steps, the initialiser phases around the first scene
 * load, the frame loop, the quit notifications and the shutdown steps, then resets the engine.
 * Steps and the frame pacer sit in function-local statics shared by registration and the run.
 * Register steps before their list is walked: adding one from inside a running step can reallocate
 * the vector under the loop.
 */
#include "engine/core/Player.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/content/Content.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
constexpr const char* LOG_TAG = "[Player] ";

struct Step {
  std::string name;
  int order;
  std::function<void(const PlayerOptions&)> run;
};
// Built on first use, so a step registered during static initialisation finds a constructed list.
std::vector<Step>& StartupSteps() {
  static std::vector<Step> steps;
  return steps;
}
std::vector<Step>& ShutdownSteps() {
  static std::vector<Step> steps;
  return steps;
}
std::function<void()>& Pacer() {
  static std::function<void()> pacer;
  return pacer;
}

// Lower order runs first and names break ties: (10, "b"), (0, "z"), (10, "a") run as z, a, b.
// Steps equal in both keep their registration order.
void SortSteps(std::vector<Step>& steps) {
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.order != b.order ? a.order < b.order : a.name < b.name; });
}

// Sleeps so frames do not run faster than the target rate (60 when unset).
void SleepToTargetRate(std::chrono::steady_clock::time_point frameStart) {
  // A target of zero or less counts as unset. At 60 the frame is about 16.7 ms from its start, so
  // 10 ms of work leaves about 6.7 ms of sleep; a frame that overran does not sleep.
  const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
  const auto frame = std::chrono::duration<double>(1.0 / fps);
  const auto end = frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
  std::this_thread::sleep_until(end);
}
}  // namespace

void Player::AddStartupStep(std::string name, std::function<void(const PlayerOptions&)> step, int order) {
  StartupSteps().push_back({std::move(name), order, std::move(step)});
  SortSteps(StartupSteps());
}

void Player::AddShutdownStep(std::string name, std::function<void()> step, int order) {
  // Wrapped to drop the options, so both lists can share one step type and one sort.
  ShutdownSteps().push_back({std::move(name), order, [step = std::move(step)](const PlayerOptions&) { step(); }});
  SortSteps(ShutdownSteps());
}

// An empty function brings back the sleep to the target rate.
void Player::SetFramePacer(std::function<void()> pacer) { Pacer() = std::move(pacer); }

PlayerOptions Player::ParseArguments(int argc, char** argv) {
  PlayerOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      options.headless = true;
    } else if (std::strcmp(argv[i], "--frames") == 0) {
      // The next argument is taken as the value whatever it looks like: "--frames --headless"
      // consumes "--headless" and refuses it. With nothing after it, the empty text is refused
      // too.
      const char* text = i + 1 < argc ? argv[++i] : "";
      const char* end = text + std::strlen(text);
      int frames = -1;
      const auto [stop, error] = std::from_chars(text, end, frames);
      // "12x" stops before the end, a number too big for int sets the error, and "-5" parses but
      // is negative. 0 is valid and runs no frames.
      if (error != std::errc() || stop != end || *text == '\0' || frames < 0) {
        Log::Error(std::string(LOG_TAG) + "ParseArguments: --frames needs a whole number from 0, not '" + text + "'");
        options.invalid = true;
      } else {
        options.maxFrames = frames;
      }
    } else if (std::strcmp(argv[i], "--scene") == 0) {
      const char* name = i + 1 < argc ? argv[++i] : "";
      if (!Content::IsSafeName(name)) {
        Log::Error(std::string(LOG_TAG) + "ParseArguments: --scene needs a scene name, not '" + name + "'");
        options.invalid = true;
      } else {
        options.firstScene = name;
      }
    } else {
      Log::Warning(std::string(LOG_TAG) + "ParseArguments: ignored unknown argument '" + argv[i] + "'");
    }
  }
  return options;
}

int Player::Run(const PlayerOptions& options) {
  if (options.invalid) {
    Log::Error(std::string(LOG_TAG) + "Run: refused command-line options; not starting");
    return 2;
  }
  Application::InstallSignalHandlers();
  Log::Info(std::string(LOG_TAG) + "Starting");
  // The packaged content, unless the host program installed scenes of its own.
  if (SceneManager::BuildScenes().empty()) Content::Initialise();
  for (const Step& step : StartupSteps()) step.run(options);

  Initialisers::RunPhase(InitPhase::SubsystemRegistration);
  Initialisers::RunPhase(InitPhase::AfterAssembliesLoaded);
  Initialisers::RunPhase(InitPhase::BeforeSceneLoad);
  if (!options.firstScene.empty()) {
    // A scene outside the build's list joins it at the end, so that it loads by name.
    if (SceneManager::BuildIndexOf(options.firstScene) < 0) {
      // Appending leaves the build indices of the existing scenes unchanged.
      std::vector<std::string> scenes = SceneManager::BuildScenes();
      scenes.push_back(options.firstScene);
      SceneManager::SetBuildScenes(std::move(scenes));
    }
    if (Scene* scene = SceneManager::LoadScene(options.firstScene)) {
      Log::Info(std::string(LOG_TAG) + "Loaded scene '" + scene->name() + "'");
    } else {
      Log::Error(std::string(LOG_TAG) + "Run: cannot load the scene '" + options.firstScene + "'");
    }
  } else if (SceneManager::BuildScenes().empty()) {
    Log::Error(std::string(LOG_TAG) + "Run: the build's scene list is empty; nothing to load");
  } else if (Scene* scene = SceneManager::LoadScene(0)) {
    Log::Info(std::string(LOG_TAG) + "Loaded scene '" + scene->name() + "'");
  }
  Initialisers::RunPhase(InitPhase::AfterSceneLoad);

  int frames = 0;
  // Taken after loading, so the reported time covers the frames and the shutdown steps but not
  // startup.
  const double startSeconds = Time::realtimeSinceStartup();
  // A negative limit means no limit. Both conditions are tested between frames, so a quit request
  // lets the current frame finish.
  while (!Application::quitRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
    const auto frameStart = std::chrono::steady_clock::now();
    Runtime::Get().RunFrame();
    ++frames;
    if (Pacer())
      Pacer()();
    else
      SleepToTargetRate(frameStart);
  }
  // Copied before shutdown begins; a quit request in the last allowed frame wins over the frame
  // limit.
  const std::string reason = Application::quitRequested() ? Application::quitReason() : "frame limit reached";

  // The quit notifications run once, while every object still exists.
  Application::NotifyQuit();
  for (const Step& step : ShutdownSteps()) step.run(options);
  const double seconds = Time::realtimeSinceStartup() - startSeconds;
  // A long reason is cut to fit the buffer, terminator included.
  char summary[160];
  std::snprintf(summary, sizeof summary, "Quit after %d frames in %.1f s (%s)", frames, seconds, reason.c_str());
  Log::Info(std::string(LOG_TAG) + summary);
  ResetEngine();
  return 0;
}

}  // namespace engine
