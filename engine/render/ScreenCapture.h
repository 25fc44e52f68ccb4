#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/render/Image.h"

namespace engine {

// Screenshots of what the window shows.
class ScreenCapture {
 public:
  // Writes the next frame to `path` as a PNG once the scene and the
  // overlays drawn before RenderSystem::SCREENSHOT_ORDER are on it. Headless
  // runs have no picture: a warning, and `captured` reports failure.
  static void CaptureScreenshot(const std::string& path);
  // The screen as drawn so far in this frame; empty headless or outside the
  // Render stage's drawing.
  static Image CaptureScreenshotAsImage();
  // Raised for each request with its path and whether the file was written.
  static Event<const std::string&, bool>& captured();
  static int pendingCount();
  // The Render-stage step at RenderSystem::SCREENSHOT_ORDER: writes the
  // pictures asked for since the last one.
  static void ProcessPending();

  static void Reset();
};

}  // namespace engine
