// Peak memory of the application playing the three-forklift level: headless
// on its own, and in a window against a minimal SDL2/OpenGL program's peak
// measured in the same run.
#include <SDL.h>
#include <epoxy/gl.h>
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

// The baseline: a window with an OpenGL 3.3 core context cleared and shown
// for as many frames as the level takes.
int MinimalGlProgram() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                        SDL_WINDOW_OPENGL);
  if (!window) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 1;
  for (int frame = 0; frame < 900; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    glClearColor(0.2f, 0.2f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

void Goal(const char* name, double value, const char* bound, bool met) {
  if (value < 0)
    std::printf("goal %s: not measured (goal %s) missed\n", name, bound);
  else
    std::printf("goal %s: %.1f (goal %s) %s\n", name, value, bound, met ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--minimal-gl") == 0) return MinimalGlProgram();
  if (bench::ListGoalsIfAsked(argc, argv, {"level_memory_headless_mb", "level_memory_window_over_minimal_mb"})) return 0;
  const std::string solution = engine::Paths::ContentPath() + "/levels/ZerkLevel3.solution.json";
  const double headless = PeakMegabytes({APP, "--headless", "--level", "3", "--solution", solution});
  std::printf("peak memory, headless level 3: %.1f MB\n", headless);
  Goal("level_memory_headless_mb", headless, "< 64", headless >= 0 && headless < 64);

  double over = -1;
  if (std::getenv("DISPLAY")) {
    const double windowed = PeakMegabytes({APP, "--window", "--level", "3", "--solution", solution});
    const double minimal = PeakMegabytes({argv[0], "--minimal-gl"});
    std::printf("peak memory, windowed level 3: %.1f MB; minimal SDL2/OpenGL program: %.1f MB\n", windowed, minimal);
    if (windowed >= 0 && minimal >= 0) over = windowed - minimal;
  } else {
    std::printf("peak memory in a window: no display (run under tools/with-xvfb.sh)\n");
  }
  Goal("level_memory_window_over_minimal_mb", over, "<= 40", over >= 0 && over <= 40);
  return 0;
}
