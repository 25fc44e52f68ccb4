/*
 * Runs a program under fork and exec and gathers its output in one string. The pipe is read only
 * while WaitForOutput or Wait is running, so output() grows during those calls and not in between.
 * Once _exited is set the process has been reaped, and neither Signal nor the destructor touches
 * its pid again.
 */
#include "engine/testing/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace engine::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  _pid = fork();
  if (_pid < 0) throw std::runtime_error("fork failed");
  if (_pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    // putenv keeps the pointer rather than a copy; the strings stay alive here until execv
    // replaces the process.
    for (const std::string& kv : env) putenv(const_cast<char*>(kv.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
    // from the parent, and Wait then reports 127.
    _exit(127);
  }
  // The parent must drop its write end, or the pipe would never reach end of file.
  close(fds[1]);
  _fd = fds[0];
}

ChildProcess::~ChildProcess() {
  if (!_exited && _pid > 0) {
    kill(_pid, SIGKILL);
    waitpid(_pid, &_status, 0);
  }
  if (_fd >= 0) close(_fd);
}

// Waits up to timeoutMs for data and appends at most 4096 bytes, so longer output takes several
// calls.
void ChildProcess::ReadAvailable(int timeoutMs) {
  pollfd p{_fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(_fd, buffer, sizeof buffer);
  if (n > 0) _output.append(buffer, static_cast<size_t>(n));
}

bool ChildProcess::WaitForOutput(const std::string& text, double timeoutSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (_output.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    ReadAvailable(20);
  }
  return true;
}

void ChildProcess::Signal(int signal) {
  if (!_exited && _pid > 0) kill(_pid, signal);
}

int ChildProcess::Wait(double timeoutSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!_exited) {
    const pid_t r = waitpid(_pid, &_status, WNOHANG);
    if (r == _pid) {
      _exited = true;
      break;
    }
    if (std::chrono::steady_clock::now() > end) {
      kill(_pid, SIGKILL);
      waitpid(_pid, &_status, 0);
      _exited = true;
      break;
    }
    // Reading while waiting keeps a talkative child from blocking on a full pipe and never
    // exiting.
    ReadAvailable(10);
  }
  // Drain what is left in the pipe.
  for (int i = 0; i < 100; ++i) {
    const size_t before = _output.size();
    ReadAvailable(0);
    if (_output.size() == before) break;
  }
  if (WIFEXITED(_status)) return WEXITSTATUS(_status);
  // A child ended by SIGKILL, as after the timeout above, gives 128 + 9 = 137.
  if (WIFSIGNALED(_status)) return 128 + WTERMSIG(_status);
  return -1;
}

}  // namespace engine::testing
