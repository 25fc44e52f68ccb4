// Peak memory of the application playing the three-forklift level headless.
// Its peak in a window, against a minimal SDL2/OpenGL program drawing the
// same meshes, is measured with the window's frame times (window_frame.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchGoal.h"
#include "bench/support/ChildPeakMemory.h"
#include "engine/platform/Paths.h"

namespace {

#ifdef WAREHOUSE_APP
const char* const APP = WAREHOUSE_APP;
#else
const char* const APP = "warehouse";
#endif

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
  const double headless = bench::RunForPeakMegabytes({APP, "--headless", "--level", "3", "--solution", solution},
                                                     "/dev/null", bench::ChildOutput::STDOUT_ONLY);
  std::printf("peak memory, headless level 3: %.1f MB\n", headless);
  Goal("level_memory_headless_mb", headless, "< 64", headless >= 0 && headless < 64);
  return 0;
}
