#pragma once

// Runs a program as a child process to its end and reads its peak resident
// memory from the kernel's accounting of the finished child.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace bench {

// Where the child's output goes: its standard output, or that and its
// standard error, into `outputPath` (created or emptied).
enum class ChildOutput { STDOUT_ONLY, STDOUT_AND_STDERR };

// Runs `command` (its first element the program's path) to its end; its
// peak resident memory in MB, or a negative number when it could not start
// or did not exit with 0.
inline double RunForPeakMegabytes(const std::vector<std::string>& command, const std::string& outputPath,
                                  ChildOutput output) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      if (output == ChildOutput::STDOUT_AND_STDERR) dup2(out, STDERR_FILENO);
    }
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench
