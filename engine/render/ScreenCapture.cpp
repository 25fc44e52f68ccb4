/*
 * Queues screenshot paths until ProcessPending reads the screen once and writes that picture to
 * each of them. Every request handled there ends in a captured event with its path and result,
 * whether or not a file was written. Requests still queued at a Reset are dropped without an
 * event.
 */
#include "engine/render/ScreenCapture.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
struct State {
  std::vector<std::string> pending;
  Event<const std::string&, bool> captured;
};
State& S() {
  static State state;
  return state;
}
}  // namespace

ENGINE_STATIC_RESET("ScreenCapture", [] { ScreenCapture::Reset(); });

void ScreenCapture::ProcessPending() {
  State& s = S();
  if (s.pending.empty()) return;
  std::vector<std::string> due;
  // The swap empties the queue before any handler runs, so a CaptureScreenshot call made from a
  // captured handler joins the next round and leaves the list being walked unchanged.
  due.swap(s.pending);
  const bool headless = RenderSystem::isHeadless();
  const Image image = headless ? Image{} : ScreenCapture::CaptureScreenshotAsImage();
  for (const std::string& path : due) {
    bool ok = false;
    if (headless) {
      Log::Warning("[ScreenCapture] No screen to capture when headless: " + path);
    } else {
      ok = ImageFile::SavePng(image, path);
      if (ok) Log::Info("[ScreenCapture] Wrote " + path);
    }
    s.captured.Raise(path, ok);
  }
}

void ScreenCapture::CaptureScreenshot(const std::string& path) { S().pending.push_back(path); }

Image ScreenCapture::CaptureScreenshotAsImage() {
  return RenderSystem::Backend().ReadPixels(nullptr, RectInt{0, 0, Screen::width(), Screen::height()});
}

Event<const std::string&, bool>& ScreenCapture::captured() { return S().captured; }
int ScreenCapture::pendingCount() { return static_cast<int>(S().pending.size()); }

void ScreenCapture::Reset() {
  State& s = S();
  s.pending.clear();
  s.captured.Clear();
}

}  // namespace engine
