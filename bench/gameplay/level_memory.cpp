// Peak memory of the application playing the three-forklift level headless.
// Its peak in a window, against a minimal SDL2/OpenGL program drawing the
// same meshes, is measured with the window's frame times (window_frame.cpp).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchGoal.h"
#include "engine/platform/Paths.h"

namespace {

#ifdef WAREHOUSE_APP
const char* const APP = WAREHOUSE_APP;
#else
const char* const APP = "warehouse";
#endif

// Runs a program to its end; its peak resident memory in MB, or a negative
// number when it did not end well.
double PeakMegabytes(const std::vector<std::string>& command) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Goal(const char* name, double value, const char* bound, bool met) {
  if (value < 0)
    std::printf("goal %s: not measured (goal %s) missed\n", name, bound);
  else
    std::printf("goal %s: %.1f (goal %s) %s\n", name, value, bound, met ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"level_memory_headless_mb"})) return 0;
  const std::string solution = engine::Paths::ContentPath() + "/levels/ZerkLevel3.solution.json";
  const double headless = PeakMegabytes({APP, "--headless", "--level", "3", "--solution", solution});
  std::printf("peak memory, headless level 3: %.1f MB\n", headless);
  Goal("level_memory_headless_mb", headless, "< 64", headless >= 0 && headless < 64);
  return 0;
}
