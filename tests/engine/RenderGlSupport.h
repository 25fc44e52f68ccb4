#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <functional>

#include "engine/core/Runtime.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/testing/EngineTest.h"
#include "engine/window/Display.h"

namespace engine::testing {

// Keeps the OpenGL driver's libraries loaded until the process ends. The
// driver keeps some allocations for the life of the process; once unloaded
// their stacks no longer name a library and the leak checker cannot match
// them against tests/lsan.supp.
inline void PinGlDriverLibraries() {
  static bool pinned = false;
  if (pinned) return;
  pinned = true;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libGLX_mesa") || std::strstr(name, "libLLVM")))
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// Opens a real window for tests that draw with OpenGL, or skips the test
// when there is no display (run them under tools/with-xvfb.sh).
class GlWindowTest : public EngineTest {
 protected:
  static constexpr int WIDTH = 320;
  static constexpr int HEIGHT = 240;

  void SetUp() override {
    EngineTest::SetUp();
    DisplayOptions options;
    options.title = "test";
    options.width = WIDTH;
    options.height = HEIGHT;
    options.resizable = false;
    options.vsync = false;
    if (!Display::Open(options))
      GTEST_SKIP() << "no display for OpenGL (" << Display::statusLine() << "); run under tools/with-xvfb.sh";
    PinGlDriverLibraries();
  }
  void TearDown() override {
    Display::Close();
    EngineTest::TearDown();
  }

  // Runs one frame and returns the screen as drawn, before it is shown.
  Image RenderFrame() {
    Image image;
    const StageHookToken grab = Runtime::Get().AddStageHook(
        FrameStage::Render, "test.grab", [&] { image = ScreenCapture::CaptureScreenshotAsImage(); },
        RenderSystem::SCREENSHOT_ORDER + 1);
    StepFrame();
    Runtime::Get().RemoveStageHook(grab);
    return image;
  }
};

// Centre of the pixels that pass `match`, and how many there are.
struct PixelBlob {
  float x = 0, y = 0;
  int count = 0;
};

inline PixelBlob FindPixels(const Image& image, const std::function<bool(const uint8_t*)>& match) {
  PixelBlob blob;
  double sx = 0, sy = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (match(image.At(x, y))) {
        sx += x + 0.5;
        sy += y + 0.5;
        ++blob.count;
      }
  if (blob.count > 0) {
    blob.x = static_cast<float>(sx / blob.count);
    blob.y = static_cast<float>(sy / blob.count);
  }
  return blob;
}

// Channel tests for pure marker colours.
inline bool IsRed(const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
inline bool IsGreen(const uint8_t* p) { return p[0] < 60 && p[1] > 200 && p[2] < 60; }
inline bool IsBlue(const uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] > 200; }
inline bool IsWhite(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

}  // namespace engine::testing
