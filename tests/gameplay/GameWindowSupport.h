#pragma once

// A real 1280x720 window for the game-flow tests that look at the picture
// (skipped without a display), with screenshot capture and pixel counts.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../engine/RenderGlSupport.h"
#include "GameFlowSupport.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/window/Display.h"

namespace gameflow {

// Screen pixels, y up from the bottom (the captured image's rows).
struct PixelRect {
  int left, bottom, right, top;
  int Area() const { return std::max(0, right - left) * std::max(0, top - bottom); }
};

class GameWindowTest : public GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    engine::DisplayOptions options;
    options.mode = engine::EDisplayMode::WINDOW;
    options.width = 1280;
    options.height = 720;
    options.vsync = false;
    if (!engine::Display::Open(options)) GTEST_SKIP() << "no display: " << engine::Display::statusLine();
    engine::testing::PinGlDriverLibraries();
  }
  void TearDown() override {
    engine::Display::Close();
    GameFlowTest::TearDown();
  }

  // The next drawn frame, written to screenshots/NAME beside the tests and read back.
  engine::Image Capture(const std::string& name) {
    const auto folder = std::filesystem::path(WAREHOUSE_TEST_HELPERS_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    std::filesystem::remove(path);
    bool written = false;
    const engine::EventToken token =
        engine::ScreenCapture::captured().Add([&](const std::string&, bool ok) { written = written || ok; });
    engine::ScreenCapture::CaptureScreenshot(path);
    StepFrames(1);
    for (int i = 0; i < 3 && !written; ++i) StepFrames(1);
    engine::ScreenCapture::captured().Remove(token);
    EXPECT_TRUE(written) << path;
    return engine::ImageFile::Load(path);
  }

  static PixelRect Clip(const engine::Image& image, PixelRect r) {
    r.left = std::clamp(r.left, 0, image.width);
    r.right = std::clamp(r.right, 0, image.width);
    r.bottom = std::clamp(r.bottom, 0, image.height);
    r.top = std::clamp(r.top, 0, image.height);
    return r;
  }
  static PixelRect Around(float x, float y, int halfWidth, int halfHeight) {
    return {static_cast<int>(x) - halfWidth, static_cast<int>(y) - halfHeight, static_cast<int>(x) + halfWidth,
            static_cast<int>(y) + halfHeight};
  }

  // Pixels in the rectangle for which the test holds (r, g, b in 0..255).
  static int Count(const engine::Image& image, PixelRect r, const std::function<bool(int, int, int)>& test) {
    r = Clip(image, r);
    int count = 0;
    for (int y = r.bottom; y < r.top; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint8_t* p = image.At(x, y);
        if (test(p[0], p[1], p[2])) ++count;
      }
    return count;
  }
  static int CountNear(const engine::Image& image, const PixelRect& r, const engine::Color& c, int tolerance) {
    const int cr = static_cast<int>(c.r * 255), cg = static_cast<int>(c.g * 255), cb = static_cast<int>(c.b * 255);
    return Count(image, r, [&](int pr, int pg, int pb) {
      return std::abs(pr - cr) <= tolerance && std::abs(pg - cg) <= tolerance && std::abs(pb - cb) <= tolerance;
    });
  }
  // Pixels that differ between two pictures by more than `threshold` in some channel.
  static int CountChanged(const engine::Image& a, const engine::Image& b, PixelRect r, int threshold) {
    r = Clip(a, r);
    int count = 0;
    for (int y = r.bottom; y < r.top; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint8_t* p = a.At(x, y);
        const uint8_t* q = b.At(x, y);
        if (std::abs(p[0] - q[0]) > threshold || std::abs(p[1] - q[1]) > threshold || std::abs(p[2] - q[2]) > threshold)
          ++count;
      }
    return count;
  }
};

}  // namespace gameflow
