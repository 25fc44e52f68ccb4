#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace engine::testing {

// A child program started by a test, with its standard output and error
// read through one pipe.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return _pid; }
  // Reads output until `text` appears or `timeoutSeconds` pass; true when seen.
  bool WaitForOutput(const std::string& text, double timeoutSeconds);
  void Signal(int signal);
  // Waits for the exit; returns the exit code, or 128 + signal when killed.
  int Wait(double timeoutSeconds = 30);
  const std::string& output() const { return _output; }

 private:
  void ReadAvailable(int timeoutMs);
  pid_t _pid = -1;
  int _fd = -1;
  bool _exited = false;
  int _status = 0;
  std::string _output;
};

// A test helper program, from the folder the build puts them in (defined for
// test executables, hence inline here).
inline std::string HelperProgram(const std::string& name) {
#ifdef WAREHOUSE_TEST_HELPERS_DIR
  return std::string(WAREHOUSE_TEST_HELPERS_DIR) + "/" + name;
#else
  return name;
#endif
}

}  // namespace engine::testing
