/*
 * Puts a process-wide frame around a run. Begin sets up the log echo, signal handlers, data folder
 * and sound setting before any session starts, and the destructor takes things down in reverse
 * dependence. The static helpers read numeric options and translate a quit request into an error
 * text and an exit code.
 */
#include "runner/RunnerProcess.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/window/Display.h"

bool RunnerProcess::ReadNumber(int argc, char** argv, int& i, const char* name, double& out, std::string& error) {
  if (i + 1 >= argc) {
    error = std::string(name) + " needs a value";
    return false;
  }
  char* end = nullptr;
  out = std::strtod(argv[++i], &end);
  // The end pointer has to reach the end of the text: "12abc" stops at 'a' and is refused. "inf"
  // and "nan" parse but are not finite.
  if (!end || *end != '\0' || !std::isfinite(out)) {
    error = std::string(name) + " needs a number, not '" + argv[i] + "'";
    return false;
  }
  return true;
}

bool RunnerProcess::StopRequested(std::string& error) {
  if (!engine::Application::quitRequested()) return false;
  error = "stopped by " + engine::Application::quitReason() + " before the run ended";
  return true;
}

// With the usual signal numbers this gives 129, 130 or 143; a reason other than the first two
// counts as SIGTERM.
int RunnerProcess::StoppedExitCode() {
  const std::string reason = engine::Application::quitReason();
  if (reason == "SIGHUP") return 128 + SIGHUP;
  if (reason == "SIGINT") return 128 + SIGINT;
  return 128 + SIGTERM;
}

bool RunnerProcess::Begin(const std::filesystem::path& dataFolder, bool headless, std::string& error) {
  engine::Log::SetEchoToStderr(std::getenv("WAREHOUSE_RUNNER_LOG") != nullptr);
  // A signal asks the run to stop; it then ends as a quitting game does,
  // saved and with its temporary folder removed.
  engine::Application::InstallSignalHandlers();
  std::error_code ec;
  _temporary = dataFolder.empty();
  // The process id in the name keeps runs at the same time apart.
  _dataFolder = _temporary ? std::filesystem::temp_directory_path(ec) / ("warehouse-runner-" + std::to_string(::getpid()))
                           : dataFolder;
  if (!ec) std::filesystem::create_directories(_dataFolder, ec);
  if (ec) {
    error = "cannot make a data folder at " + _dataFolder.string() + ": " + ec.message();
    // Cleared so that the destructor removes nothing after a failed start.
    _temporary = false;
    return false;
  }
  engine::Paths::SetPersistentDataPath(_dataFolder.string());
  // A headless run plays no sound through the machine's device, unless asked to.
  if (headless) setenv("WAREHOUSE_AUDIO_OUTPUT", "silent", 0);
  return true;
}

RunnerProcess::~RunnerProcess() {
  // The quit comes first, while the engine and the folder it saves to still exist; the folder goes
  // last.
  engine::Application::NotifyQuit();
  engine::Display::Close();
  engine::ResetEngine();
  std::error_code ec;
  if (_temporary) std::filesystem::remove_all(_dataFolder, ec);
}
