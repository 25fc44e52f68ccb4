#pragma once

// The fixed-size window the rendering benchmarks draw in, without vsync so
// that frames are not paced by the display.

#include "engine/window/Display.h"

namespace bench {

inline bool OpenBenchWindow(const char* title, int width, int height) {
  engine::DisplayOptions options;
  options.title = title;
  options.width = width;
  options.height = height;
  options.resizable = false;
  options.vsync = false;
  return engine::Display::Open(options);
}

}  // namespace bench
