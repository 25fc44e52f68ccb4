#pragma once

#include <filesystem>
#include <string>

// What a runner process sets up around its run and takes down after it: the
// log echo that WAREHOUSE_RUNNER_LOG asks for, the persistent data folder,
// the silent sound device of a headless run, and the handlers that turn
// SIGTERM, SIGHUP and SIGINT into a quit request the run's loops look at.
// Its end quits the application as the game quits (the save data is
// written), closes the window, tears the engine down and removes a
// temporary data folder.
class RunnerProcess {
 public:
  // Reads the number after argv[i] (the option `name`), moving i onto it;
  // false with `error` when it is missing or not a finite number.
  static bool ReadNumber(int argc, char** argv, int& i, const char* name, double& out, std::string& error);

  // A quit asked for by a signal: true with `error` saying which, so that
  // the run stops where it is.
  static bool StopRequested(std::string& error);
  // The exit code of a run stopped by a signal: 128 + its number, as a
  // shell reports a process that signal ended.
  static int StoppedExitCode();

  RunnerProcess() = default;
  ~RunnerProcess();
  RunnerProcess(const RunnerProcess&) = delete;
  RunnerProcess& operator=(const RunnerProcess&) = delete;

  // Keeps the save data in `dataFolder` (made when missing, kept after the
  // run), or, when it is empty, in a folder of the run's own that is removed
  // at the end, so that the player's progress is neither read nor changed
  // and every run starts alike. False with `error` when no folder can be made.
  bool Begin(const std::filesystem::path& dataFolder, bool headless, std::string& error);

  const std::filesystem::path& dataFolder() const { return _dataFolder; }

 private:
  std::filesystem::path _dataFolder;
  bool _temporary = false;
};
